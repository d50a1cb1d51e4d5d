// Beat charts for the spacing tests: a chart written the way a reader sees
// it (points in time order with their positions), put into the current
// document of the stand-in Finale as 'otBC' records, and read back.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine_fixture.h"

struct ChartPoint {
  int32_t time = 0;
  int16_t position = 0;
  int16_t end = 0;      // 0: the next point's position (the width for the last), as Finale keeps it
  int16_t minimum = 0;  // the host's tightest position; 0 on a manual chart
  bool operator==(const ChartPoint&) const = default;
};

struct Chart {
  int32_t duration = 4096;
  int16_t width = 0;
  int16_t minimumWidth = 1;  // 1: a manual chart
  std::vector<ChartPoint> points;
  bool operator==(const Chart&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Chart& chart);

// The chart with every end 0 set as Finale keeps it: the next point's
// position, the width for the last.
Chart Filled(Chart chart);

// Points at the times, positions in proportion: time x perQuarter / 1024,
// starting at `lead`; a manual chart whose width is the last end.
Chart EvenChart(std::vector<int32_t> times, int perQuarter, int lead, int32_t duration = 4096);

// Writes the chart of `measure` (ends filled in where 0), replacing what was there.
void PutChart(int measure, const Chart& chart);
// The chart of `measure` as the records hold it (indexes 0, 1, 2 ... to the
// first missing).
Chart ChartOf(int measure);
// The measure's spec, and its positioning mode set to `mode` (2: by its beat chart).
EDTMeasureSpec2014 SpecOf(int measure);
void SetPositioningMode(int measure, int mode);
void SetMeasureWidth(int measure, int width);

// A run with the measure's spec and chart loaded as the beat-chart step loads them.
void LoadInto(TMiscKernel& run, int measure);

class SpacingTest : public EngineTest {
 protected:
  // `measures` measures of 4/4 on one staff of quarter notes; all of them
  // spaced by their charts unless a test changes it.
  void Score(int measures, const char* time = "4/4");
  int Run(int utility, int variant = 1);
};
