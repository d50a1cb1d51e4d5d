// Laisser Vibrer (utility 61, no options): every note not tied forward gets
// a let-ring notehead from the notehead font, chosen by the note's duration,
// the side its tie would curve to, whether it sits on a line or a space and
// whether the note is dotted.
#pragma once

#include "engine/tool_seat.h"

class TMiscKernel;

// The walk's hook for a note entry; always true.
bool LaisserVibrer(TMiscKernel& run, WalkStep& step);
// The seat of utility 61 ("QD Laisser &Vibrer").
ToolSeat LaisserVibrerSeat();
