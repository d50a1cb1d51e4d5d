// The places of the rests Smart Split Point's tidy takes away, taken by the
// moved notes that come to fill their time.
#include "tools/notes/filled_rests.h"

#include <algorithm>

namespace {

bool HoldsNotes(const EXENTRY& e) { return (e.flags & kEntryHasNotes) != 0; }
bool InVoice2(const EXENTRY& e) { return (e.flags & kEntryVoice2) != 0; }
int Entries(const EXTGF2005a& frame) { return std::max(0, static_cast<int>(frame.entryCount)); }

// The rest gone hands the entry that fills it after another rest what a note
// over it shows: the ends of the shapes standing on it, with their marks, and
// its articulations, after those the entry holds. The entry stands in the
// rest's staff and measure, so the measures each shape spans, and its
// assignments to them and center shapes, stay as they are.
void HandMarks(int32_t rest, uint32_t flags, uint16_t flags2, EXENTRY& filler, int staff, int measure,
               const EntryRecordKindsHeld& held) {
  EXENTRY gone{};
  gone.entryNumber = rest;
  gone.flags = flags;
  gone.flags2 = flags2;
  EntryRecords records;
  records.Read(gone, held);
  if (records.Empty()) return;
  EntryShare share;
  share.articulations = true;
  share.noteLessEnds.emplace();
  for (const EntryRecords::StandingEnd& end : records.StandingEnds()) share.noteLessEnds->push_back(end.shape);
  records.Announce(filler, share, {}, false);
  records.Write(filler, staff, measure, share, {});
  // What it took goes from the rest: its leaving finds no mark to take along.
  records.Erase(share, {});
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
      const int32_t position = e.position;
      if (HoldsNotes(e) || number <= 0) continue;
      rests.push_back({number, position, position + e.actualDuration, InVoice2(e), e.flags, e.flags2});
    }
  }
}

void FilledRests::Clear() {
  for (std::vector<Rest>& rests : rests_) rests.clear();
}

void FilledRests::GivePlaces(const LayerFrames& frames, int staff, int measure,
                             const EntryRecordKindsHeld& held) const {
  std::vector<int32_t>& numbers = numbers_;
  std::vector<int>& fillers = fillers_;
  for (size_t layer = 0; layer < frames.size(); ++layer) {
    EXTGF2005a* frame = frames[layer];
    if (frame == nullptr || rests_[layer].empty()) continue;
    numbers.clear();
    for (int i = 0; i < Entries(*frame); ++i) {
      const int32_t number = frame->entries[i].entryNumber;
      numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    for (const bool voice2 : {false, true}) {
      // The entries that may fill a rest, in the order of their time: the
      // rests of a voice follow each other as the entries do, so each walk
      // passes every entry once.
      fillers.clear();
      for (int i = 0; i < Entries(*frame); ++i) {
        const EXENTRY& e = frame->entries[i];
        if (e.entryNumber == 0 && HoldsNotes(e) && InVoice2(e) == voice2) fillers.push_back(i);
      }
      size_t next = 0;
      for (const Rest& rest : rests_[layer]) {
        if (rest.voice2 != voice2 || std::binary_search(numbers.begin(), numbers.end(), rest.number)) continue;
        // Passed: the entries that end before the rest's time begins.
        while (next < fillers.size()) {
          const EXENTRY& e = frame->entries[fillers[next]];
          if (e.position >= rest.position || e.position + e.actualDuration > rest.position) break;
          ++next;
        }
        if (next == fillers.size()) break;
        EXENTRY& filler = frame->entries[fillers[next]];
        if (filler.position != rest.position && filler.position >= rest.end) continue;
        if (filler.entryNumber == 0) {
          filler.entryNumber = rest.number;
          CopyAnnouncingFlags(rest.flags, rest.flags2, filler);
        } else {
          HandMarks(rest.number, rest.flags, rest.flags2, filler, staff, measure, held);
        }
      }
    }
  }
}
