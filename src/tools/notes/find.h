// Find (utility 32, "QD &Find..."): lists the measures that hold text
// expressions with a given text, repeated notes spelled differently, lyric
// syllables with a given text, or simply any entry.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows FindOptionRows();
// The seat of utility 32.
ToolSeat FindSeat();
