// Make/Remove space at end of measure (utility 3): compresses (or, with a
// negative percentage, expands) the points after the first toward the
// measure's start, so that the freed (or taken) space lies before the
// barline; the first point, the total width and the measure's width stay.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// Makes the chart manual and moves points 2..n to (100 - percent)% of their
// positions; true when the chart has two points or more.
bool CompressMeasure(TMiscKernel& run, int percent);
ToolOptionRows SpaceAtEndOptionRows();
ToolSeat SpaceAtEndSeat();
