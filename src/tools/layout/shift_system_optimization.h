// Shift System Optimization (utility 54): not built yet. Its seat already
// holds the question the dispatch asks when nothing is selected: whether to
// start at the beginning of the file.
#pragma once

#include "engine/tool_seat.h"

// The seat of utility 54.
ToolSeat ShiftSystemOptimizationSeat();
