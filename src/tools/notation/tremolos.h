// Tremolos (utility 23): two successive notes of equal length made into a
// measured tremolo, or tremolos made earlier changed or removed, by a hook
// of the measure walk. Built so far: the question asked before the walk
// when Human Playback would keep the playback notes from sounding.
#pragma once

#include "engine/tool_seat.h"

class TMiscKernel;

// The question before the walk: on a host of 2004 or later where Human
// Playback applies to tremolos, when "Create playback notes?" is ticked and
// neither "Delete existing tremolos?" nor "Override Human Playback?" is, the
// user is asked whether to go on (in English whatever the language). False
// when the answer is no.
bool ConfirmTremolosRun(TMiscKernel& run);
// The seat of utility 23 ("QD &Tremolos...").
ToolSeat TremolosSeat();
