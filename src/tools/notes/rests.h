// Rests (utility 66, "QD R&ests..."): minimises rests, halves notes by
// inserting rests, splits whole, half and quarter rests in triple metres and
// centres whole-measure rests.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The hook: minimise, split notes, split rests, centre, in that order; the
// first three end the entry's hooks when they act.
bool RestsHook(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows RestsOptionRows();
// The seat of utility 66.
ToolSeat RestsSeat();
