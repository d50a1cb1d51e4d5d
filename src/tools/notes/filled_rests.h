// The rests of a staff's frames as Smart Split Point loads a measure. The
// tidy after loading joins a rest to the note before it, and a note moved
// from the other staff may later come to fill the rest's time, in an entry
// cut off that note: starting where the rest started, inside it, or before
// it and lasting into it (one moved note may so fill several rests). The
// first such entry takes the rest's place as a rest a moved note fills where
// it stands does: it takes the rest's number, and so everything the document
// keeps under it (the smart shapes standing on the rest with their entry
// marks, its articulations ...), with the flags that announce them; the
// rest's leaving then takes none of it away. An entry holds one number: a
// rest after the first it fills hands it what a note over it shows, the smart
// shapes standing on it (their ends and entry marks) and its articulations
// (after those the entry holds, each articulation once), and the rest of what
// stood on that rest leaves with it: its syllables (the entry has one of each
// verse at most), its chord symbols and its size, beam and tuplet details,
// which belong to its place and its rhythm. A rest the tidy joined to the
// note before it, with no moved note coming into its time, leaves with what
// stood on it.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <vector>

#include "model/layer_frames.h"
#include "tools/common/entry_records.h"

class FilledRests {
 public:
  // Notes the rests of the frames as loaded, before anything changes them;
  // those noted before are forgotten.
  void Note(const LayerFrames& frames);
  void Clear();
  // Before the frames of `staff` in `measure` are saved: for each noted rest
  // the frame no longer holds, the first entry of its layer and voice without
  // a number as the run began that holds notes and sounds in the rest's time
  // fills it. Without a number yet, it takes the rest's number and the rest's
  // flags that announce records; with the number of a rest it filled before,
  // it takes the ends of the smart shapes standing on this rest, with their
  // entry marks, and the rest's articulations, with the flags that announce
  // them. `held` tells which kinds of record the document holds.
  void GivePlaces(const LayerFrames& frames, int staff, int measure, const EntryRecordKindsHeld& held) const;

 private:
  // GivePlaces' lists, kept from frame to frame: the frame's entry numbers,
  // ascending, and the entries that may fill a rest.
  mutable std::vector<int32_t> numbers_;
  mutable std::vector<int> fillers_;

  struct Rest {
    int32_t number = 0;
    int32_t position = 0;
    int32_t end = 0;  // where its time ends
    bool voice2 = false;
    uint32_t flags = 0;
    uint16_t flags2 = 0;
  };
  std::array<std::vector<Rest>, 4> rests_;  // by layer, in the frame's order
};
