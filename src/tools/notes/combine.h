// Combine Rhythms and Pitches (utility 36, "QD &Combine Rhythms and
// Pitches..."): walking two staves entry by entry, each note of the rhythm
// staff takes the notes of the next usable entry of the pitch staff. The
// result is written into the rhythm staff; the pitch staff stays as it is.
#pragma once

#include <vector>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// Combines the two staves chosen in `run.ListSelection` (or the region's,
// marking them there); true when the walk ran to its end.
bool CombineStuff(TMiscKernel& run);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows CombineOptionRows();
// The seat of utility 36.
ToolSeat CombineSeat();
