// Remove extraneous beat chart elements (utility 2): marks the points of a
// chart that lie on the straight line between their neighbours, in time,
// position and minimum position within a tolerance, so that the beat-chart
// step drops them when it saves and tries again on the saved chart.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// Marks the points 2..n of the run's loaded chart whose ratios differ by at
// most `tolerance` per mille; true when it marked one.
bool RemoveExtraneousBChandles(TMiscKernel& run, int tolerance);
ToolOptionRows RemoveExtraneousOptionRows();
ToolSeat RemoveExtraneousSeat();
