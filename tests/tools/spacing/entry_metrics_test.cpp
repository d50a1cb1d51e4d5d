// Where Finale's entry metrics place an entry across the page: from the
// measure's left x, at the place its time has in the measure (on the beat
// chart, as the run's CalcBCpos places it, in a measure spaced by its chart;
// in proportion to the width in any other), plus its horizontal offset.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/typed_records.h>

#include <vector>

#include "chart_fixture.h"
#include "host/fx_records.h"

namespace {

class HorizontalMetricsTest : public SpacingTest {
 protected:
  void SetUp() override {
    SpacingTest::SetUp();
    Score(2);  // two measures of four quarters, width 240, both spaced by their charts
  }
  struct Place {
    int32_t x;         // box 1 left, page units
    int32_t right;     // box 1 right
    int32_t noteLeft;  // the first note's left x
    int32_t noteWidth;
    int32_t measureLeft;
    int32_t measureWidth;
  };
  static Place PlaceOf(int measure, int index) {
    const std::vector<EXENTRY> cell = finale_standin::GetCell(1, static_cast<int16_t>(measure), 0);
    EEntryMetrics metrics{};
    EMeasureMetrics measureMetrics{};
    EXPECT_NE(FX_GetEntryMetrics(1, static_cast<int16_t>(measure), cell[static_cast<size_t>(index)].entryNumber,
                                 &metrics, &measureMetrics, 0, kVersionCurrent),
              0);
    return {metrics.box1[kBoxLeft], metrics.box1[kBoxRight], metrics.notes[0].left, metrics.notes[0].width,
            measureMetrics.left,    measureMetrics.width};
  }
};

TEST_F(HorizontalMetricsTest, AnEntryStandsWhereTheRunPlacesItsTimeOnTheChart) {
  // Measure 2: a chart with its first point on beat 2 and minimum positions.
  Chart chart;
  chart.duration = 4096;
  chart.width = 300;
  chart.minimumWidth = 200;
  chart.points = {{1024, 40, 0, 30}, {2048, 100, 0, 80}, {3072, 150, 0, 170}};
  PutChart(2, chart);
  SetMeasureWidth(2, 300);
  TFMisc run;
  LoadInto(run, 2);
  ASSERT_TRUE(run.Chart.BeatChartLoaded);
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    const Place place = PlaceOf(2, index);
    EXPECT_EQ(place.measureLeft, 240) << "after measure 1, no system laid out";
    EXPECT_EQ(place.measureWidth, 300);
    EXPECT_EQ(place.x, 240 + run.Chart.CalcBCpos(index * 1024));
    EXPECT_EQ(place.right, place.x + 24);
    EXPECT_EQ(place.noteLeft, place.x);
    EXPECT_EQ(place.noteWidth, 24);
  }
  EXPECT_EQ(PlaceOf(2, 2).x, 240 + 30 + 60) << "the tightest span of point 1 is wider than its own";
}

TEST_F(HorizontalMetricsTest, APlainMeasureIsProportionalAndMarginsAndScaleCount) {
  SetPositioningMode(1, 1);
  PutChart(1, EvenChart({0, 512}, 60, 12));  // a chart Finale does not space measure 1 by
  EDTStaffSystemSpec2005 system{};
  system.left = 30;
  system.startMeasure = 1;
  system.endMeasure = 3;
  testkit::PutRecordAs(kTagStaffSystemSpec, finale_standin::OtherKey(1), system);
  EDTPageSpec page{};
  page.firstSystem = 1;
  page.left = 70;
  testkit::PutRecordAs(kTagPageSpec, finale_standin::OtherKey(1), page);
  struct Row {
    int32_t scale;
    int index;
    int32_t x;
  } rows[] = {{10000, 0, 100}, {10000, 1, 160}, {10000, 3, 280}, {5000, 3, 140}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    finale_standin::SetMetricsScale(row.scale);
    const Place place = PlaceOf(1, row.index);
    EXPECT_EQ(place.measureLeft, 100);
    EXPECT_EQ(place.x, row.x);
    EXPECT_EQ(place.noteWidth, 24 * row.scale / 10000);
  }
  finale_standin::SetMetricsScale(10000);
  EXPECT_EQ(PlaceOf(2, 0).measureLeft, 340) << "the system's earlier measure counts";
}

}  // namespace
