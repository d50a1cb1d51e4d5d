// Find (utility 32, "QD &Find..."): lists the measures that hold text
// expressions with a given text, repeated notes spelled differently, lyric
// syllables with a given text, or simply any entry.
#pragma once

#include "engine/tool_seat.h"

class TMiscKernel;

// The seat of utility 32.
ToolSeat FindSeat();
