// The places of the rests Smart Split Point's tidy takes away, taken by the
// moved notes that come to stand there.
#include "tools/notes/filled_rests.h"

#include <algorithm>

#include "tools/common/entry_records.h"

namespace {

bool HoldsNotes(const EXENTRY& e) { return (e.flags & kEntryHasNotes) != 0; }
bool InVoice2(const EXENTRY& e) { return (e.flags & kEntryVoice2) != 0; }

bool HoldsNumber(const EXTGF2005a& frame, int32_t number) {
  for (int i = 0; i < frame.entryCount; ++i)
    if (frame.entries[i].entryNumber == number) return true;
  return false;
}

}  // namespace

void FilledRests::Note(const LayerFrames& frames) {
  for (size_t layer = 0; layer < frames.size(); ++layer) {
    std::vector<Rest>& rests = rests_[layer];
    rests.clear();
    const EXTGF2005a* frame = frames[layer];
    for (int i = 0; frame != nullptr && i < frame->entryCount; ++i) {
      const EXENTRY& e = frame->entries[i];
      // Fields of packed host records are copied out before use.
      const int32_t number = e.entryNumber;
      if (HoldsNotes(e) || number <= 0) continue;
      rests.push_back({number, e.position, InVoice2(e), e.flags, e.flags2});
    }
  }
}

void FilledRests::Clear() {
  for (std::vector<Rest>& rests : rests_) rests.clear();
}

void FilledRests::GivePlaces(const LayerFrames& frames) const {
  for (size_t layer = 0; layer < frames.size(); ++layer) {
    EXTGF2005a* frame = frames[layer];
    if (frame == nullptr) continue;
    for (const Rest& rest : rests_[layer]) {
      if (HoldsNumber(*frame, rest.number)) continue;
      EXENTRY* const end = frame->entries + std::max(0, static_cast<int>(frame->entryCount));
      EXENTRY* const taker = std::find_if(frame->entries, end, [&rest](const EXENTRY& e) {
        return e.entryNumber == 0 && HoldsNotes(e) && e.position == rest.position && InVoice2(e) == rest.voice2;
      });
      if (taker == end) continue;
      taker->entryNumber = rest.number;
      CopyAnnouncingFlags(rest.flags, rest.flags2, *taker);
    }
  }
}
