// What a run keeps of the beat charts it writes, shared by the beat-chart
// tools (the spacing and measure tools, which are not built yet and will own
// it then): the dispatch resets it at the start of each run, the tools' walks
// fill it, and Engine reports the handles removed and redraws a saved chart
// after the run (through the seat that redraws beat charts,
// ToolSeat::redrawsBeatChart). It lives in the run as a tool state
// (run.State<BeatChartRunState>()).
#pragma once

#include <cstdint>

#include "engine/misc_kernel.h"

struct BeatChartRunState : TToolState {
  int32_t removedHandles = 0;     // beat-chart handles removed; Engine reports them
  int32_t measuresProcessed = 0;  // measures done by the per-measure beat-chart step
  int32_t writes = 0;             // beat-chart rewrites of this run
  bool saved = false;             // a tool wrote the beat chart of `measure`
  int32_t measure = 0;
};
