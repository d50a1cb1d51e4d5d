// The melisma rules: a syllable whose word goes on over the notes after it
// (the next note carries no syllable of the same text) starts a melisma.
// Left-align melisma syllables (utility 13) and Move melisma syllables to the
// right (utility 5 variant 2) move it; New Spacing (utility 20) instead hides
// the lyrics flag of its entry and records that, to restore it later.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <string>

#include "tools/common/new_spacing_changes.h"
#include "tools/common/syllables.h"

// How a run moves melisma syllables, from the running utility's options.
struct TMelismaRules {
  int utility = 0;              // 5, 13 or 20
  int minimumWidth = 0;         // narrower syllables stay
  int displacement = 0;         // 13, 20: the left-aligned offset; 5: the proportionality factor in percent
  bool ignorePrevious = false;  // move syllables that already have an offset
  std::string tolerated;        // 13: a next syllable of these characters only (fewer than 4) keeps the melisma
  bool leftAlign = false;       // left-align (newer hosts) instead of the move by width
  // New Spacing only.
  std::string melismaEnds;      // a syllable ending in one of these is no melisma start
  bool softHyphenSkips = false; // a syllable of several characters that starts with a soft hyphen is passed over
  TLyricTexts* texts = nullptr; // the run's raw texts, read once (null: read at each syllable)
};

// The melisma rules at the entry at `index` of the frame: finds the entry's
// next note (in the frame, else the first of the same slot and layer in the
// next measure of `staffList`) and handles the entry's verses, sections and
// choruses. True when New Spacing handled the entry; when New Spacing cleared
// its lyrics flag, `change` names the entry and has its lyric byte set.
bool HandleSyllablesMain(const TMelismaRules& rules, uint16_t staffList, int slot, int layer,
                         const EXTGF2005a& frame, int index, EXENTRY& entry, TNSPchanges& change, bool melisma);
// The rules for one kind of the entry's lyrics, given its next entry.
void HandleSyllables(const TMelismaRules& rules, EXENTRY& entry, const EXENTRY& next, const LyricKind& kind,
                     TNSPchanges& change, bool melisma);
