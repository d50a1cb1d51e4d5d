// Parenthesized Trill Notes (utility 0): a grace note written before a note
// becomes the auxiliary note of a trill written after it. The main note stays
// in voice 1 and launches voice 2, which gets a hidden rest and then the
// former grace note as a small, parenthesized, silent trill note. Variant 2
// ("Fix Trill Notes") only moves the left parenthesis of trill notes made
// earlier after their accidental came or went.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The flag word of the hidden voice-2 rest between the main note and the
// trill note (tested for equality).
constexpr uint32_t kHiddenTrillRest = kEntryLegal | kEntryVoice2 | kEntryFloatingRest | kEntryHidden;

// Makes (variant 1) or mends (variant 2) the trill note that starts at the
// walk's entry. True when it changed the frame; then the index stands on the
// trill note, and in variant 1 the walk goes on with the frame saved and
// loaded again (or, when it did not load again, ends the layer).
bool MakeTrillNote(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows TrillNotesOptionRows();
// The seat of utility 0.
ToolSeat TrillNotesSeat();
