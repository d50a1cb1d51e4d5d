// The beat chart of one measure as a run holds it: the spacing tools load it
// (TMiscKernel::LoadBeatChart) and place its points (TMiscKernel::logBC); the
// slur tools read where a position in time stands in the measure.
#pragma once

#include <cstdint>
#include <vector>

struct TBeatChartPoint {
  int32_t edu = 0;       // the point's position in time, EDU from the measure's start
  int32_t position = 0;  // its horizontal position, EVPU from the measure's start (set by logBC)
};

struct TBeatChartWork {
  int measure = 0;                      // the measure LoadBeatChart was last asked for
  bool spaced = false;                  // the measure is spaced by its beat chart
  std::vector<TBeatChartPoint> points;  // points 1, 2, ... of the chart in time order; empty: no chart
};
