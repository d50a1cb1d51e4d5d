// Move long syllables on beat 1 to the right (utility 5 variant 1): a
// syllable under an entry at the start of its measure that is wider than
// the minimum moves right by its excess width. Variant 2, Move melisma
// syllables to the right, shares the utility's options and seat and runs the
// melisma rules (melisma_syllables.h).
#pragma once

#include <finale_plugin.h>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"
#include "tools/common/syllables.h"

// The options of utility 5 that the beat-one rule reads.
struct BeatOneOptions {
  int minimumWidth = 0;         // option 0
  int proportionality = 0;      // option 1, percent
  bool ignorePrevious = false;  // option 2
};

// The rule for the entry's syllables of one kind.
void HandleBeatOneLyrics(const BeatOneOptions& options, const EXENTRY& entry, const LyricKind& kind,
                         TLyricTexts* texts = nullptr);

// The seat of utility 5 and its rows.
ToolSeat MoveSyllablesSeat();
ToolOptionRows MoveSyllablesOptionRows();
