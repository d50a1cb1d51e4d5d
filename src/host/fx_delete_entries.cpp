#include "host/fx_delete_entries.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The spelling of one entry's notes before the deletion.
struct Spelling {
  int noteCount = 0;
  std::array<int16_t, kMaxNotesPerEntry> levels{};
  std::array<int16_t, kMaxNotesPerEntry> alterations{};
};

// Notes of an entry that can be read: its note count within 0..12.
int ReadableNotes(const EXENTRY& entry) { return std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry); }

}  // namespace

bool FX_DeleteEXENTRY_PreservingEnharmonics(EXTGF2005a* frame, int first, int count) {
  if (frame == nullptr) return false;
  // Nothing is left to keep when every entry goes.
  if (first == 0 && count >= frame->entryCount)
    return FX_DeleteEXENTRY(frame, static_cast<int16_t>(first), static_cast<int16_t>(count), kVersionCurrent) != 0;

  std::vector<Spelling> before(static_cast<size_t>(std::max<int>(frame->entryCount, 0)));
  for (size_t i = 0; i < before.size(); ++i) {
    const EXENTRY& entry = frame->entries[i];
    Spelling& spelling = before[i];
    spelling.noteCount = ReadableNotes(entry);
    for (int n = 0; n < spelling.noteCount; ++n) {
      spelling.levels[n] = entry.notes[n].displacement;
      spelling.alterations[n] = entry.notes[n].alteration;
    }
  }

  const bool deleted = FX_DeleteEXENTRY(frame, static_cast<int16_t>(first), static_cast<int16_t>(count),
                                        kVersionCurrent) != 0;

  // The entry array may have moved: read it from the frame again.
  for (int k = 0; k < frame->entryCount; ++k) {
    const int former = k < first ? k : k + count;
    if (former < 0 || static_cast<size_t>(former) >= before.size()) continue;
    const Spelling& spelling = before[static_cast<size_t>(former)];
    EXENTRY& entry = frame->entries[k];
    const int notes = std::min(ReadableNotes(entry), spelling.noteCount);
    for (int n = 0; n < notes; ++n) {
      if (entry.notes[n].displacement != spelling.levels[n]) {
        entry.notes[n].displacement = spelling.levels[n];
        entry.notes[n].alteration = spelling.alterations[n];
      }
    }
  }
  return deleted;
}
