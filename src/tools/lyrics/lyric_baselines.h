// Lyric baselines (pages 2 "Baselines 1" and 3 "B.l. 2" of Adjustments,
// Baselines, utility 56): the piece's baselines, the staves' own cleared,
// the systems' baselines at fixed offsets, centred between a staff's lowest
// items and the next staff's highest, or pushed down below low notes and
// ties (whose shapes are then adjusted).
#pragma once

#include <finale_plugin.h>

#include <array>
#include <string>

#include "forms/option_rows.h"

class TMiscKernel;

// The baselines of the run's page (2 or 3) over the run's region, for the
// kinds chosen on page 4 (verses, choruses, sections); always true.
bool LyricsBaselines(TMiscKernel& run, const std::array<bool, 3>& kinds);

// The baseline record's tag and index for lyric number n of a kind (0 verse,
// 1 chorus, 2 section) on a host of the year.
struct BaselinePlace {
  EXTAG tag;
  int index;
};
BaselinePlace BaselinePlaceOf(int kind, int n, int hostYear);

// A syllable that takes no room below the staff: empty, or found whole in
// `lessFor` (option 22).
bool IsInvisSyll(const std::string& syllable, const std::string& lessFor);

// The first non-empty syllable of the entry (verse, section, chorus); "" when
// it has no lyrics.
std::string GetEntrySyllable(const EXENTRY& entry);

// The rows of utility 56's pages 2 and 3 (page 4's kinds are the reset's).
ToolOptionRows LyricBaselinesOptionRows();
