// New Spacing's steps around its walk. The first step's start runs the
// preparatory tools on the region (melisma syllables, Shift Lyrics, long
// syllables on beat 1, punctuation after word extensions) and adds the
// temporary staff of the complementary rhythm; its end has Finale space the
// notes: on Finale 2004 and later by Finale's menu commands, with the second
// step following at once in the same command and undo step; on older hosts
// by the keys of Finale's menus, with the timer pressing Go again once
// Finale is done. The second step's end runs Proportionality when asked and
// removes the temporary staff. The step machine's state is NewSpacingState
// (walk.h), kept by the run between the steps.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"

// Before the undo block opens: false when the second step is due and
// another document is in front; it has warned, nothing opened or changed,
// and the run keeps waiting for its own document.
bool SecondStepInItsDocument(TMiscKernel& run);
// The start of the first or the second step, after BasicInit: sets the
// run's region.
bool StartNewSpacingStep(TMiscKernel& run, EREGION& region);
// The end of the step, after the mass edit.
void EndNewSpacingStep(TMiscKernel& run, bool failed);

// The utility and variant that run tool 205 (move melisma syllables to the
// right) on this host: Left-align melisma syllables from
// kMelismaLeftAlignHost on.
struct UtilityVariant {
  int utility = 0;
  int variant = 0;
  friend bool operator==(const UtilityVariant&, const UtilityVariant&) = default;
};
UtilityVariant MelismaSubRun(uint32_t finVersion);

// The option rows the steps read.
ToolOptionRows NewSpacingStepOptionRows();

// A key typed into Finale: a menu accelerator (Alt + character), a character,
// or a virtual key.
struct SpacingKey {
  enum class Kind { Menu, Character, Virtual };
  Kind kind = Kind::Character;
  uint8_t code = 0;
  friend bool operator==(const SpacingKey&, const SpacingKey&) = default;
};
// The keys that start Finale's note spacing through its menus, by Finale's
// menu language and version year, the numpad plus last.
std::vector<SpacingKey> NoteSpacingKeys(bool italian, bool french, bool german, int finaleVersion);
