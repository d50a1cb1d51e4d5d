// Tuplets (utility 79): merges neighbouring tuplets of the same kind into one
// and breaks beams at tuplet starts. It has no menu item; the engine's
// command entry runs it.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The hook at a tuplet's first entry; true when it changed the frame.
bool MergeTuplets(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows TupletsOptionRows();
// The seat of utility 79 ("QD &Tuplets...").
ToolSeat TupletsSeat();
