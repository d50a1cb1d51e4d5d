// A fixture for the smart-shape records and cache: the score model's fixture
// with Finale's main window known (the cache tells documents apart by its
// title), the cache emptied, and a score of two staves and eight measures with
// one whole note a measure, entries numbered 1..8 on staff 1 and 9..16 on
// staff 2.
#pragma once

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>

#include "host/host_globals.h"
#include "model/smart_shapes.h"
#include "model_fixture.h"

class SmartShapeTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Host.hMainWindow = finale_standin::MainWindow();
    SmS = TSmartShapes{};
  }
  void TearDown() override {
    SmS = TSmartShapes{};
    Host.hMainWindow = nullptr;
    ModelTest::TearDown();
  }

  static testkit::ScoreBuilder Score(int measures = 8) {
    std::string music;
    for (int m = 1; m <= measures; ++m) music += m == 1 ? "c5/w" : " | c5/w";
    testkit::ScoreBuilder b;
    b.Title("Shapes").Measures(measures).Staff("Flute").Layer(1, music).Staff("Oboe").Layer(1, music);
    return b;
  }
  // A measure-attached shape of a type on one staff.
  static scoredoc::SmartShape Shape(int number, int type, int staff, int startMeasure, int startPosition,
                                    int endMeasure, int endPosition, int startHeight = 0, int endHeight = 0) {
    return {.number = number, .type = type, .start = {staff, startMeasure, startPosition},
            .end = {staff, endMeasure, endPosition}, .startHeight = startHeight, .endHeight = endHeight};
  }
  // A shape attached to two entries of one staff (the measures are the entries').
  static scoredoc::SmartShape EntryShape(int number, int type, int staff, int startMeasure, int startEntry,
                                         int endMeasure, int endEntry) {
    return {.number = number, .type = type, .entryAttached = true, .start = {staff, startMeasure, startEntry},
            .end = {staff, endMeasure, endEntry}};
  }
};
