// Reset (utility 58): puts the hairpins of the selection back to a chosen
// opening width and to "horizontal over a system break", then walks the
// selection for the repairs of the measure and entry flags.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The run: the hairpins of the region through the smart-shape cache when
// option 0 or 1 is set, then the measure walk when option 2, 3 or 4 is. True
// when it ran to its end.
bool RunReset(TMiscKernel& run, int arg);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows ResetOptionRows();
// The seat of utility 58 ("QD &Reset...").
ToolSeat ResetSeat();
