// New Spacing (utility 20): the seat and its measure-major walk. The first
// step prepares the music for Finale's own note spacing and records every
// temporary change (glissandi marked as ties, hidden notes made visible,
// melisma lyrics hidden, overflowing notes squeezed into a tuplet, grace
// notes ignored or taken out), and writes a complementary rhythm into a
// temporary staff; Finale then spaces the notes; the second step puts back
// the grace notes it took out and undoes each recorded change. The steps
// around the walk (sub-runs, the temporary staff, Finale's commands, the Go
// caption and the typed keys of older hosts) are in steps.h.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/tool_seat.h"
#include "forms/option_rows.h"
#include "tools/spacing/new_spacing/hooks.h"

// ComplementaryPitch before a pitch was chosen for the complementary rhythm.
constexpr int32_t kNoComplementaryPitch = -1000;

// What New Spacing carries from its first step to its second; it lives in
// the run, which the options dialog keeps between the steps.
struct NewSpacingState : TToolState {
  bool step2 = false;             // SpacingStep2: the second step is due or running
  bool integrated = false;        // useintegratedNoteSpacing: Finale's spacing runs inside the command
  EREGION savedRegion{};          // SavedRegion: the region of the first step (with the temporary staff)
  std::string fileName;           // SpacingFileName: Finale's main window title at the first step
  int32_t complementaryPitch = kNoComplementaryPitch;  // ComplementaryPitch
  bool temporaryStaff = false;    // the first step added the temporary staff below the region
  int temporaryStaffNumber = 0;   // its staff number
  TNSPchangeList changes;         // what the first step changed, by entry, for the second

  // The measure the walk is at: the positions of the entries that sound or
  // carry lyrics, and the accidental estimate of its first beat.
  std::vector<int32_t> positions;
  int accidentalEstimate = 0;
};

// One note of the complementary rhythm: where it starts and how long it lasts.
struct ComplementaryNote {
  int32_t position = 0;
  int32_t duration = 0;
  friend bool operator==(const ComplementaryNote&, const ComplementaryNote&) = default;
};

// The complementary rhythm of a measure: `positions` (any order, repeats
// allowed) closed by the measure's duration; a position nearer than
// `minimumDistance` to the last note's start is passed over, and with
// `plainValuesOnly` a gap that is no plain or dotted note value is merged
// into the next one. A gap longer than an entry holds becomes several notes.
std::vector<ComplementaryNote> ComplementaryRhythm(std::vector<int32_t> positions, int32_t measureDuration,
                                                   int32_t minimumDistance, bool plainValuesOnly);

// The horizontal offset of the first complementary note's accidental, from
// options 20 (position) and 21 (move by) and the measure's accidental
// estimate (10 per accidental or down-stem second on the first beat).
int ComplementaryAccidentalOffset(int position, int moveBy, int estimate);

// The check of an entry's change record: a record that names an entry is
// kept when it names the entry the walk is at (true); one that names another
// is reported as an internal error and dropped.
bool KeepSpacingChange(TNSPchangeList& changes, const TNSPchanges& change, int32_t entryNumber);

// Whether option 6 asks for the complementary rhythm.
bool ComplementaryRhythmChosen(const TOptionValues& values);

// The seat of utility 20.
ToolSeat NewSpacingSeat();
// The option rows the seat and its walk read.
ToolOptionRows NewSpacingOptionRows();
