// Add/Remove space in measure (utility 4): not built yet. Its variants 2 and
// 3 ("QD Refresh Beat Chart Display") redraw the beat chart a run saved;
// Engine runs them after such a run through this seat.
#pragma once

#include "engine/tool_seat.h"

// The seat of utility 4.
ToolSeat SpaceInMeasureSeat();
