// Replace Pitches (utility 69): pitch-class replacements such as "G" into "G#"
// in every octave, by the pitch the user sees.
#pragma once

#include <string>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

// Letter index 0..6 (C..B) of a note name's first character; 0 for "".
int NameToTCD(const std::string& name);
// Sharps minus flats after the first character of a note name.
int NameToAlt(const std::string& name);

// The walk's hook: every note whose shown pitch class matches a "Change:" name
// takes the paired "into:" name in the nearest octave.
bool ReplacePitches(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows ReplacePitchesOptionRows();
// The seat of utility 69 ("QD Replace &Pitches...").
ToolSeat ReplacePitchesSeat();
