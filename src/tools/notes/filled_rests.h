// The rests of a staff's frames as Smart Split Point loads a measure. The
// tidy after loading joins a rest to the note before it, and a note moved
// from the other staff may later come to stand where the rest stood, in an
// entry cut off that note. That entry takes the rest's place as a rest a
// moved note fills where it stands does: it takes the rest's number, and so
// everything the document keeps under it (the smart shapes standing on the
// rest with their entry marks, its articulations ...), with the flags that
// announce them; the rest's leaving then takes none of it away.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <vector>

#include "model/layer_frames.h"

class FilledRests {
 public:
  // Notes the rests of the frames as loaded, before anything changes them;
  // those noted before are forgotten.
  void Note(const LayerFrames& frames);
  void Clear();
  // Before the frames are saved: each entry without a number yet that holds
  // notes and starts where a noted rest of its layer and voice stood that
  // the frame no longer holds takes that rest's number and the rest's flags
  // that announce records.
  void GivePlaces(const LayerFrames& frames) const;

 private:
  struct Rest {
    int32_t number = 0;
    int32_t position = 0;
    bool voice2 = false;
    uint32_t flags = 0;
    uint16_t flags2 = 0;
  };
  std::array<std::vector<Rest>, 4> rests_;  // by layer
};
