// Rests (utility 66, "QD R&ests..."): minimises rests, halves notes by
// inserting rests, splits whole, half and quarter rests in triple metres and
// centres whole-measure rests.
#pragma once

#include "engine/tool_seat.h"

class TMiscKernel;

// The hook: minimise, split notes, split rests, centre, in that order; the
// first three end the entry's hooks when they act.
bool RestsHook(TMiscKernel& run, WalkStep& step);
// The seat of utility 66.
ToolSeat RestsSeat();
