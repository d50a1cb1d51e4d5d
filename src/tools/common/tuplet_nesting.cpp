/*
 * Tracks which tuplets are open along an entry frame by counting down the notated duration each
 * still has to receive. Tuplets that start on an entry are loaded, sorted outermost first and
 * pushed on a stack per voice; placing the entry's duration then pops those it fills. An entry's
 * tuplets must therefore be opened before its duration is placed. The cursor, the check for an
 * added tuplet and the per-entry listing all follow this order.
 */
#include "tools/common/tuplet_nesting.h"

#include <algorithm>

#include "host/fx_records.h"

namespace {

constexpr int kMaxTuplets = 10;  // incis 0..9 of an entry

bool IsGrace(const EXENTRY& e) { return (e.flags & kEntryGraceNote) != 0; }
bool IsVoice2(const EXENTRY& e) { return (e.flags & kEntryVoice2) != 0; }

}  // namespace

bool IsTuplet(const EDTTuplet2005& t) {
  return t.count > 0 && t.unit > 0 && t.inTheTimeOf > 0 && t.referenceUnit > 0;
}

int64_t NotesOf(const EDTTuplet2005& t) { return int64_t{t.count} * t.unit; }

int64_t TimeOf(const EDTTuplet2005& t) { return int64_t{t.inTheTimeOf} * t.referenceUnit; }

std::vector<NestedTuplet> TupletsStartingOn(const EXENTRY& entry, int index) {
  std::vector<NestedTuplet> starting;
  if (IsGrace(entry) || (entry.flags & kEntryHasTuplets) == 0) return starting;
  for (int inci = 0; inci < kMaxTuplets; ++inci) {
    EDTTuplet2005 t{};
    if (!fx_loadtuplet(entry.entryNumber, static_cast<short>(inci), t)) break;
    if (IsTuplet(t)) starting.push_back({TupletName(index, inci), NotesOf(t), TimeOf(t)});
  }
  NestOutermostFirst(starting);
  return starting;
}

void NestOutermostFirst(std::vector<NestedTuplet>& tuplets) {
  if (tuplets.size() < 2) return;  // most entries: nothing to sort
  std::stable_sort(tuplets.begin(), tuplets.end(), [](const NestedTuplet& a, const NestedTuplet& b) {
    // Means a.time > b.time, strictly, as the sort requires; equal times keep their inci order
    // because the sort is stable.
    return !HoldsWhenStartingTogether(b.time, a.time);
  });
}

void OpenTuplets::Open(const std::vector<NestedTuplet>& starting) {
  for (const NestedTuplet& t : starting) open_.push_back({t.name, t.notes, t.time});
}

bool OpenTuplets::Place(int64_t duration) {
  bool fits = true;
  int64_t taken = duration;
  while (!open_.empty()) {
    Level& innermost = open_.back();
    // With 512 left in a triplet of notes 1536 and time 1024, a duration of 512 closes it and 1024
    // is then taken from the level around it. An overfilled level closes too, passing on only its
    // time, and the result stays false.
    innermost.remaining -= taken;
    if (innermost.remaining > 0) break;
    if (innermost.remaining < 0) fits = false;
    taken = innermost.time;
    open_.pop_back();
  }
  return fits;
}

void FrameTupletCursor::Restart() {
  next_ = 0;
  afterVoice1_ = true;
  voices_[0].Clear();
  voices_[1].Clear();
}

void FrameTupletCursor::Pass(const EXENTRY& e, int index) {
  const bool voice2 = IsVoice2(e);
  OpenTuplets& voice = voices_[voice2 ? 1 : 0];
  if (voice2 && afterVoice1_) voice.Clear();  // a new voice-2 run
  afterVoice1_ = !voice2;
  if (IsGrace(e)) return;
  voice.Open(TupletsStartingOn(e, index));
  voice.Place(e.duration);
}

const OpenTuplets& FrameTupletCursor::Before(const EXTGF2005a& frame, int index) {
  // Stops short of `index`, so that entry's own tuplets are not yet open in the result.
  for (; next_ < index && next_ < frame.entryCount; ++next_) Pass(frame.entries[next_], next_);
  const EXENTRY& e = frame.entries[index];
  const bool voice2 = IsVoice2(e);
  if (voice2 && afterVoice1_) voices_[1].Clear();  // it starts a voice-2 run
  return voices_[voice2 ? 1 : 0];
}

bool AddedTupletCloses(const OpenTuplets& around, const EXTGF2005a& frame, int first, int last, NestedTuplet added) {
  if (first < 0 || first >= frame.entryCount) return false;
  const EXENTRY& start = frame.entries[first];
  if (IsGrace(start)) return true;
  OpenTuplets open = around;
  std::vector<NestedTuplet> starting = TupletsStartingOn(start, first);
  // Saved names start at 1, so 0 finds the added tuplet again after sorting. Pushed last, it goes
  // inside saved ones of equal time.
  added.name = 0;
  starting.push_back(added);
  NestOutermostFirst(starting);
  const auto place = std::find_if(starting.begin(), starting.end(), [](const NestedTuplet& t) { return t.name == 0; });
  // The added tuplet is open while more than this many are.
  const size_t outside = open.Depth() + static_cast<size_t>(place - starting.begin());
  open.Open(starting);
  const bool voice2 = IsVoice2(start);
  for (int i = first; i <= last && i < frame.entryCount; ++i) {
    const EXENTRY& e = frame.entries[i];
    if (IsVoice2(e) != voice2) return false;
    if (IsGrace(e)) continue;
    if (i != first) open.Open(TupletsStartingOn(e, i));
    if (!open.Place(e.duration)) return false;
    // With one tuplet around and one longer one starting here, `outside` is 2: depth 3 means the
    // added tuplet is still open, depth 2 that it has closed.
    if (open.Depth() <= outside) return true;
  }
  return false;
}

std::vector<int> InnermostTuplets(const EXTGF2005a& frame) {
  std::vector<int> innermost(static_cast<size_t>(std::max<int>(frame.entryCount, 0)), 0);
  OpenTuplets voices[2];
  bool afterVoice1 = true;
  for (int i = 0; i < frame.entryCount; ++i) {
    const EXENTRY& e = frame.entries[i];
    const bool voice2 = IsVoice2(e);
    OpenTuplets& voice = voices[voice2 ? 1 : 0];
    if (voice2 && afterVoice1) voice.Clear();  // a new voice-2 run
    afterVoice1 = !voice2;
    voice.Open(TupletsStartingOn(e, i));
    // Read before placing, since the last note of a tuplet closes it but still belongs to it.
    innermost[static_cast<size_t>(i)] = voice.Innermost();
    if (!IsGrace(e)) voice.Place(e.duration);
  }
  return innermost;
}
