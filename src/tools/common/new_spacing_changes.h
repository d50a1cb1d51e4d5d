// The change record New Spacing keeps per entry it changes before Finale
// spaces the notes, so that its second run can restore the entry; the
// melisma rules fill one in when they hide a syllable's lyrics.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

// What the first run changed at one entry.
struct TNSPchanges {
  int32_t entryNumber = 0;
  uint8_t lyricCleared = 0;     // the lyric flag was cleared
  uint8_t hiddenCleared = 0;    // the hidden flag was cleared
  int32_t tupletIndex = 0;      // the temporary tuplet's index + 1; 0 = none
  uint8_t glissandoSet = 0;     // the first note's tie-start bit was set
  uint8_t graceSpacingSet = 0;  // the entry was set to be ignored by the spacing
  uint8_t removed = 0;          // the grace note left its frame (hosts before 2002)
  int32_t measure = 0;          // where the entry stands: measure, staff slot, layer 0..3
  int32_t slot = 0;
  int32_t layer = 0;
  int32_t index = 0;            // its index in the frame
  EXENTRY entry{};              // a removed entry as it was, flags and all
};
