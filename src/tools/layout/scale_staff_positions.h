// Scale Staff Positions (utility 14, "QD S&cale Staff Positions..."): edits
// the staff positions in the staff lists of optimized systems. From its
// first page (Align) it lines the staves of facing pages up at the same
// printed height; from its second (Scale) it stretches or compresses the
// distances between the staves of the region. Engine runs it, and the staff
// list manager runs it with option values of its own.
#pragma once

#include "engine/tool_seat.h"
#include "forms/dialog_field.h"
#include "forms/option_rows.h"

class TMiscKernel;

ToolOptionRows ScaleStaffPositionsOptionRows();
ToolSeat ScaleStaffPositionsSeat();
// Runs the page run.Mode names with these option values; false when there
// was nothing to do it on.
bool SpaceStaves(TMiscKernel& run, const TOptionValues& options);
