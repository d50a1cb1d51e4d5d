// Tremolos (utility 23): two successive notes of equal length become a
// measured two-note tremolo: short written values whose beams are the
// tremolo strokes, held to their length by a tuplet, beamed alone, with white
// noteheads and no stems where the length asks for them, beam positions in
// beam-extension details, and, on request, hidden playback notes. Tremolos
// made earlier are changed or removed.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The question before the walk: on a host of 2004 or later where Human
// Playback applies to tremolos, when "Create playback notes?" is ticked and
// neither "Delete existing tremolos?" nor "Override Human Playback?" is, the
// user is asked whether to go on (in English whatever the language). False
// when the answer is no.
bool ConfirmTremolosRun(TMiscKernel& run);
// Makes, changes or removes the tremolo of the pair a, b of the walk's frame
// (`after`: the entry after b, or null) on the step's staff, measure and
// layer. True when a and b changed.
bool Tremolos(TMiscKernel& run, const WalkStep& step, EXENTRY& a, EXENTRY& b, EXENTRY* after);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows TremolosOptionRows();
// The seat of utility 23 ("QD &Tremolos...").
ToolSeat TremolosSeat();
