#include "model/time_steps.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
#include <tuple>
#include <utility>

#include "host/layers_voices.h"

namespace {

constexpr int kLayers = 4;
constexpr int32_t kSoundingTolerance = 3;  // EDU: an entry sounds at a step it began just before

int EntryCount(const EXTGF2005a* frame) { return frame != nullptr ? std::max<int>(frame->entryCount, 0) : 0; }

// The entry a slot names; null when its frame or index is gone.
const EXENTRY* EntryOf(const TStepSlot& slot, const LayerFrames& frames) {
  const EXTGF2005a* frame = slot.layer < kLayers ? frames[slot.layer] : nullptr;
  if (frame == nullptr || slot.entryIndex < 0 || slot.entryIndex >= EntryCount(frame)) return nullptr;
  return &frame->entries[slot.entryIndex];
}

bool IsNote(const EXENTRY& e) { return (e.flags & kEntryHasNotes) != 0; }
bool IsGrace(const EXENTRY& e) { return (e.flags & kEntryGraceNote) != 0; }
int VoiceOf(const EXENTRY& e) { return (e.flags & kEntryVoice2) != 0 ? 1 : 0; }
bool IsUpper(const EXENTRY& e) { return (e.flags & kEntryStemUp) != 0; }

// The displacement of a slot's note (a rest's first note field).
int Displacement(const TStepSlot& slot, const EXENTRY& e) {
  const int index = IsNote(e) ? std::clamp<int>(slot.noteIndex, 0, kMaxNotesPerEntry - 1) : 0;
  return e.notes[index].displacement;
}

// A grace note before e in its voice moves e, and what starts with it, just
// after the grace note, in the fill's copy of the starts. Whether a start moved.
bool NudgeAfterGraceNote(const EXTGF2005a& frame, std::vector<int32_t>& starts, int i, int previousInVoice) {
  const EXENTRY& e = frame.entries[i];
  const EXENTRY& p = frame.entries[previousInVoice];
  const int32_t graceStart = starts[static_cast<size_t>(previousInVoice)];
  if (!IsGrace(p) || VoiceOf(p) != VoiceOf(e) || starts[static_cast<size_t>(i)] > graceStart) return false;
  bool moved = false;
  for (int k = i; k < EntryCount(&frame); ++k) {
    if (starts[static_cast<size_t>(k)] > graceStart) break;
    const EXENTRY& other = frame.entries[k];
    if (VoiceOf(other) != VoiceOf(e) && IsGrace(other)) continue;
    starts[static_cast<size_t>(k)] = graceStart + 1;
    moved = true;
  }
  return moved;
}

// A slot as one eight-byte value: its fields times their units (each unit
// the value of a slot whose field is 1 and the others 0).
constexpr uint64_t kEntryIndexUnit = std::bit_cast<uint64_t>(TStepSlot{1, 0, 0, 0});
constexpr uint64_t kVoiceUnit = std::bit_cast<uint64_t>(TStepSlot{0, 1, 0, 0});
constexpr uint64_t kLayerUnit = std::bit_cast<uint64_t>(TStepSlot{0, 0, 1, 0});
constexpr uint64_t kNoteIndexUnit = std::bit_cast<uint64_t>(TStepSlot{0, 0, 0, 1});

// The value of an entry's slot with note index 0.
uint64_t SlotValue(int index, int voice, int layer) {
  return static_cast<uint16_t>(index) * kEntryIndexUnit + static_cast<uint64_t>(voice) * kVoiceUnit +
         static_cast<uint64_t>(layer) * kLayerUnit;
}
void WriteSlot(TStepSlot& slot, uint64_t value) { std::memcpy(static_cast<void*>(&slot), &value, sizeof value); }

// Entry `index` of a layer and voice takes slots in step j for a strand
// whose first column is `baseSlot`: a step that holds fewer slots than the
// base repeats its last slot up to the base first; then the entry's notes
// from the top down, a rest as one slot, as many as the step still holds.
// Without `kKeepStrand` the strand and the step's note count are left alone.
template <bool kKeepStrand = true>
[[gnu::always_inline]] inline void PutEntry(TStepDesc& step, int j, int index, const EXENTRY& e, int layer,
                                            int voice, int baseSlot, TNInfoPart& part) {
  int count = step.slotCount;
  if (count > 0 && count < baseSlot) {
    const int padded = std::min(baseSlot, kSlotsPerStep);
    const TStepSlot last = step.slots[static_cast<size_t>(count - 1)];
    for (; count < padded; ++count) step.slots[static_cast<size_t>(count)] = last;
    step.slotCount = static_cast<uint8_t>(count);
  }
  const bool note = IsNote(e);
  const int notes = note ? std::clamp<int>(e.noteCount, 0, kMaxNotesPerEntry) : 1;
  const int placed = std::min(notes, kSlotsPerStep - count);
  if (placed <= 0) return;
  const uint64_t slot = SlotValue(index, voice, layer);
  TStepSlot* const out = step.slots.data() + count;
  for (int k = 0; k < placed; ++k)
    WriteSlot(out[k], note ? slot + static_cast<uint64_t>(notes - 1 - k) * kNoteIndexUnit : slot);
  count += placed;
  step.slotCount = static_cast<uint8_t>(count);
  if constexpr (kKeepStrand) {
    part.lastStep = std::max(part.lastStep, j);
    part.highestSlot = std::max(part.highestSlot, count - 1);
    if (note) {
      step.allRest = 0;
      step.noteCount = static_cast<uint8_t>(step.noteCount + placed);
      part.noteCount += placed;
      if (!IsUpper(e)) part.upper = 0;
    }
    part.width = std::max(part.width, count - baseSlot);
  } else if (note) {
    step.allRest = 0;
  }
}

// One pass's work at one step: the entries of the pass's layer and voice
// that sound at the step's time take slots.
struct Pass {
  TNInfo& table;
  const LayerFrames& frames;
  int layer;
  int voice;
  int baseSlot;
  bool skipFlagged;
  std::array<bool, kLayers> hasGraceNotes;  // only they nudge starts
  const std::vector<int>* inOrder = nullptr;  // the voice's entries when their starts run in order
  size_t cursor = 0;                          // in inOrder: entries before it sound no more

  // The strand being filled: the last of the table's parts, kept there while
  // it grows (a strand that places nothing is taken out again).
  TNInfoPart& Part() { return table.parts.back(); }
  void StartStrand(int firstStep, int highestSlot) {
    table.parts.push_back({layer, voice, 0, 0, firstStep, 0, baseSlot, highestSlot, 1});
  }
  // Keeps the strand when it placed a slot, with its width counted from its
  // base slot to the pass's highest slot so far.
  void EndStrand() {
    TNInfoPart& part = Part();
    if (part.width != 0) {
      part.width = part.highestSlot - baseSlot + 1;
    } else {
      table.parts.pop_back();
    }
  }

  // Whether a grace-note nudge moved a start.
  bool PlaceEntries(int j, int32_t time) {
    const EXTGF2005a* frame = frames[static_cast<size_t>(layer)];
    if (frame == nullptr) return false;
    if (inOrder != nullptr) {
      PlaceInOrder(*frame, j, time);
      return false;
    }
    bool startsMoved = false;
    std::vector<int32_t>& starts = table.starts[static_cast<size_t>(layer)];
    int previousInVoice[2] = {0, 0};  // the nearest earlier entry above index 0, else entry 0
    const bool graceNotes = hasGraceNotes[static_cast<size_t>(layer)];
    for (int i = 0; i < EntryCount(frame); ++i) {
      const EXENTRY& e = frame->entries[i];
      if (graceNotes && i > 0) {
        startsMoved |= NudgeAfterGraceNote(*frame, starts, i, previousInVoice[VoiceOf(e)]);
        previousInVoice[VoiceOf(e)] = i;
      }
      if (VoiceOf(e) != voice) continue;
      const int32_t start = starts[static_cast<size_t>(i)];
      const bool sounds = start == time || (!IsGrace(e) && start <= time + kSoundingTolerance &&
                                            start + e.actualDuration > time + kSoundingTolerance);
      if (sounds) Take(j, i, e);
    }
    return startsMoved;
  }

  // The same for a layer without grace notes whose entries of the voice
  // (`inOrder`, in frame order) never start earlier than the one before: the
  // look starts at the first entry that may still sound and stops at the
  // first that starts too late.
  void PlaceInOrder(const EXTGF2005a& frame, int j, int32_t time) {
    const std::vector<int>& entries = *inOrder;
    const std::vector<int32_t>& starts = table.starts[static_cast<size_t>(layer)];
    auto ends = [&](int i) { return starts[static_cast<size_t>(i)] + frame.entries[i].actualDuration; };
    while (cursor < entries.size() && starts[static_cast<size_t>(entries[cursor])] < time &&
           ends(entries[cursor]) <= time + kSoundingTolerance)
      ++cursor;
    for (size_t k = cursor; k < entries.size(); ++k) {
      const int i = entries[k];
      const int32_t start = starts[static_cast<size_t>(i)];
      if (start > time + kSoundingTolerance) break;
      if (start == time || ends(i) > time + kSoundingTolerance) Take(j, i, frame.entries[i]);
    }
  }

  // A sounding entry of the pass's layer and voice takes slots in step j,
  // unless it is hidden and left out, or its grace differs from slot 0's.
  void Take(int j, int i, const EXENTRY& e) {
    if (skipFlagged && (e.flags & kEntryHidden) != 0) return;
    TStepDesc& step = table.steps[static_cast<size_t>(j)];
    if (step.slotCount > 0) {
      const EXENTRY* first = EntryOf(step.slots[0], frames);
      if (first != nullptr && IsGrace(*first) != IsGrace(e)) return;
    }
    PutEntry(step, j, i, e, layer, voice, baseSlot, Part());
  }
};
// Rewrites the columns of the steps p and q span: q's columns from p's base
// slot on, then those between p's highest slot and q's base, then p's.
void ExchangeColumns(TNInfo& table, const TNInfoPart& p, const TNInfoPart& q) {
  for (int s = p.firstStep; s <= q.lastStep && s < table.stepCount; ++s) {
    TStepDesc& step = table.steps[static_cast<size_t>(s)];
    const int count = step.slotCount;
    if (count == 0 || count > kSlotsPerStep) continue;
    const std::array<TStepSlot, kSlotsPerStep> old = step.slots;
    int grown = 0;
    // A column beyond the step's slots repeats its last slot.
    auto column = [&](int c) {
      if (c >= 0 && c < count) return old[static_cast<size_t>(c)];
      ++grown;
      return old[static_cast<size_t>(count - 1)];
    };
    int at = p.baseSlot;
    auto put = [&](const TStepSlot& slot) {
      if (at >= 0 && at < kSlotsPerStep) step.slots[static_cast<size_t>(at)] = slot;
      ++at;
    };
    for (int c = 0; c < q.width; ++c) put(column(q.baseSlot + c));
    for (int c = p.highestSlot + 1; c < q.baseSlot; ++c) put(column(c));
    for (int c = 0; c < p.width; ++c) put(column(p.baseSlot + c));
    step.slotCount = static_cast<uint8_t>(std::min(count + grown, kSlotsPerStep));
  }
}

void OrderVoices(TNInfo& table, const LayerFrames& frames, bool voicesApart, bool layersApart) {
  std::vector<TNInfoPart>& parts = table.parts;
  for (size_t p = 0; p + 1 < parts.size(); ++p) {
    for (size_t q = p + 1; q < parts.size(); ++q) {
      const TNInfoPart& a = parts[p];
      const TNInfoPart& b = parts[q];
      if (a.firstStep != b.firstStep || a.lastStep < b.lastStep) continue;
      if (layersApart && a.layer != b.layer) continue;
      if (voicesApart && a.voice != b.voice) continue;
      if (!VoiceIsBelow(a, b, table, frames)) continue;
      ExchangeColumns(table, a, b);
      std::swap(parts[p], parts[q]);
    }
  }
}

void DropDuplicateColumns(TNInfo& table) {
  // Only the steps as wide as the table are looked at and changed; they stay
  // as wide as it as it narrows.
  if (table.columnCount < 3) return;  // no inner column
  static_assert(kSlotsPerStep < 32);
  // The full steps are found in the same look as the first inner column
  // every full step would let go: bit c of a step's mask is set when its
  // column c repeats column c - 1 or c + 1. Columns before that one stay,
  // and removing columns after them never comes back to them, so the look
  // below starts there. Where no column can go, nothing is left to do.
  std::array<int, kTimeSteps> full;  // the first fullCount are written before they are read
  int fullCount = 0;
  const bool masked = table.columnCount <= kSlotsPerStep;
  uint32_t candidates = ~uint32_t{0};
  for (int s = 0; s < table.stepCount; ++s) {
    const TStepDesc& step = table.steps[static_cast<size_t>(s)];
    if (step.slotCount != table.columnCount) continue;
    full[static_cast<size_t>(fullCount++)] = s;
    if (!masked) continue;
    uint32_t repeats = 0;  // bit c: column c repeats column c - 1
    for (int c = 1; c < table.columnCount; ++c)
      if (step.slots[static_cast<size_t>(c)].SameNote(step.slots[static_cast<size_t>(c - 1)])) repeats |= 1u << c;
    candidates &= repeats | (repeats >> 1);
    if (candidates == 0) return;
  }
  int first = 1;
  if (masked) {
    candidates &= ((1u << (table.columnCount - 1)) - 1) & ~1u;  // the inner columns
    if (candidates == 0) return;
    first = std::countr_zero(candidates);
  }
  for (int c = first; c + 1 < table.columnCount;) {
    bool removable = true;
    for (int f = 0; f < fullCount && removable; ++f) {
      const TStepDesc& step = table.steps[static_cast<size_t>(full[static_cast<size_t>(f)])];
      const TStepSlot& slot = step.slots[static_cast<size_t>(c)];
      removable = slot.SameNote(step.slots[static_cast<size_t>(c - 1)]) ||
                  slot.SameNote(step.slots[static_cast<size_t>(c + 1)]);
    }
    if (!removable) {
      ++c;
      continue;
    }
    for (int f = 0; f < fullCount; ++f) {
      TStepDesc& step = table.steps[static_cast<size_t>(full[static_cast<size_t>(f)])];
      std::copy(step.slots.begin() + c + 1, step.slots.begin() + step.slotCount, step.slots.begin() + c);
      --step.slotCount;
    }
    --table.columnCount;
  }
}

// The distinct starts in order, each with whether an entry starting there
// begins a break; their number. `times` keeps its room from fill to fill.
size_t CollectStepTimes(std::vector<std::pair<int32_t, bool>>& times, const LayerStarts& starts,
                        const LayerFrames& frames) {
  size_t total = 0;
  for (int layer = 0; layer < kLayers; ++layer) total += static_cast<size_t>(EntryCount(frames[static_cast<size_t>(layer)]));
  if (times.size() < total) times.resize(total);
  const auto first = times.begin();
  const auto last = first + static_cast<std::ptrdiff_t>(total);
  auto at = first;
  for (int layer = 0; layer < kLayers; ++layer) {
    const EXTGF2005a* frame = frames[static_cast<size_t>(layer)];
    const std::vector<int32_t>& layerStarts = starts[static_cast<size_t>(layer)];
    for (int i = 0; i < EntryCount(frame); ++i) *at++ = {layerStarts[static_cast<size_t>(i)], BeginsBreak(*frame, i)};
  }
  std::sort(first, last,
            [](const std::pair<int32_t, bool>& a, const std::pair<int32_t, bool>& b) { return a.first < b.first; });
  // One per start, a break when any entry starting there begins one.
  size_t count = 0;
  for (auto it = first; it != last; ++it) {
    if (count > 0 && times[count - 1].first == it->first) {
      times[count - 1].second = times[count - 1].second || it->second;
    } else {
      times[count++] = *it;
    }
  }
  return count;
}

using StepTime = std::pair<int32_t, bool>;

// The ordered starts a and b merged into `out`, one per start, a break when
// any entry starting there begins one; their number.
size_t MergeStepTimes(const StepTime* a, size_t aCount, const StepTime* b, size_t bCount, StepTime* out) {
  size_t count = 0;
  auto put = [&](const StepTime& t) {
    if (count > 0 && out[count - 1].first == t.first) {
      out[count - 1].second = out[count - 1].second || t.second;
    } else {
      out[count++] = t;
    }
  };
  size_t i = 0;
  size_t k = 0;
  while (i < aCount && k < bCount) put(b[k].first < a[i].first ? b[k++] : a[i++]);
  while (i < aCount) put(a[i++]);
  while (k < bCount) put(b[k++]);
  return count;
}

// Where the first of the collected starts after `time` stands in them.
size_t NextStepTime(const std::vector<std::pair<int32_t, bool>>& times, size_t count, int32_t time) {
  const auto end = times.begin() + static_cast<std::ptrdiff_t>(count);
  const auto next = std::upper_bound(times.begin(), end, time,
                                     [](int32_t t, const std::pair<int32_t, bool>& s) { return t < s.first; });
  return static_cast<size_t>(next - times.begin());
}

}  // namespace

void TNInfo::clear() {
  stepCount = 0;
  columnCount = 0;
  entryFlags = 0;
  // Steps past those a fill wrote are still empty.
  // A step is all zero bytes when empty.
  static_assert(std::is_trivially_copyable_v<TStepDesc>);
  std::memset(static_cast<void*>(steps.data()), 0, static_cast<size_t>(touchedSteps_) * sizeof(TStepDesc));
  touchedSteps_ = 0;
  parts.clear();
}

// One fill of a table: what it learns of the four frames first; the walk
// that serves while no start can move (no layer it fills holds a grace
// note), its steps known before its passes; and the walk that follows the
// nudges of grace notes, finding each next step as it goes.
class TimeStepFill {
 public:
  TimeStepFill(TNInfo& table, const LayerFrames& frames, uint32_t skipped, bool skipFlagged, TableUse use)
      : table_(table), frames_(frames), skipFlagged_(skipFlagged), use_(use) {
    for (int layer = 0; layer < kLayers; ++layer) filled_[static_cast<size_t>(layer)] = (skipped & (1u << layer)) == 0;
  }

  bool Run(int32_t startEdu, int32_t endEdu, bool voicesApart, bool layersApart, bool dropDuplicateColumns) {
    table_.clear();
    Scan(startEdu, endEdu);
    // Ordering the voices looks at the strands only where two may be exchanged.
    const bool mayExchange = OrderingReadsStrands(voicesApart, layersApart);
    keepStrands_ = use_ == TableUse::Everything || mayExchange;
    // A measure of more positions than the table holds takes the walk that
    // finds it out step by step, which leaves the table as far as it got.
    const bool built = (!graceNotesFilled_ && WalkWithoutNudges(startEdu)) ||
                       WalkFollowingNudges(startEdu, endEdu);
    if (built) {
      if (mayExchange) OrderVoices(table_, frames_, voicesApart, layersApart);
      if (dropDuplicateColumns) DropDuplicateColumns(table_);
    }
    if (use_ != TableUse::Everything) table_.parts.clear();
    return built;
  }

 private:
  // Whether ordering the voices may exchange two strands: two of them start
  // at the same step only when they come from different passes, and the
  // passes compared are those of one layer (with `layersApart`) or of one
  // voice (with `voicesApart`).
  bool OrderingReadsStrands(bool voicesApart, bool layersApart) const {
    if (voicesApart && layersApart) return false;
    std::array<int, 2> layersWithVoice{};
    int passes = 0;
    for (size_t l = 0; l < kLayers; ++l) {
      if (!filled_[l]) continue;
      if (layersApart && hasVoice_[l][0] && hasVoice_[l][1]) return true;
      for (size_t v = 0; v < 2; ++v)
        if (hasVoice_[l][v]) {
          ++layersWithVoice[v];
          ++passes;
        }
    }
    if (layersApart) return false;
    if (voicesApart) return layersWithVoice[0] > 1 || layersWithVoice[1] > 1;
    return passes > 1;
  }

  void Scan(int32_t from, int32_t to);
  void ListVoices(int layer);
  bool WalkWithoutNudges(int32_t startEdu);
  template <bool kKeepStrands>
  void WalkVoice(int layer, int voice, bool listed, const std::array<bool, kTimeSteps + 1>& breakBefore);
  template <bool kKeepStrands, typename EntryAt>
  void WalkVoice(int layer, int voice, const std::array<bool, kTimeSteps + 1>& breakBefore, EntryAt entryAt,
                 size_t entryCount);
  bool WalkFollowingNudges(int32_t startEdu, int32_t endEdu);

  TNInfo& table_;
  const LayerFrames& frames_;
  const bool skipFlagged_;
  const TableUse use_;
  bool keepStrands_ = true;  // the strands are kept, or the ordering reads them
  std::array<bool, kLayers> filled_{};
  std::array<bool, kLayers> hasGraceNotes_{};  // only they nudge starts
  std::array<std::array<bool, 2>, kLayers> hasVoice_{};
  std::array<std::array<bool, 2>, kLayers> inOrder_{};  // the voice's starts never fall back
  bool graceNotesFilled_ = false;                        // in a layer that is filled
  bool innerBreaks_ = false;  // a strand may end before the last step
  // The steps' positions side by side, for the walk without nudges (written
  // before it reads them).
  // One more after the last step holds a position no entry is too late for
  // or reaches, which ends the looks for an entry's steps.
  std::array<int64_t, kTimeSteps + 1> positions_;
  size_t stepTimes_ = 0;  // the starts after the first step's and before the end
};

// Each voice's entries of the layer, in frame order, in the table's lists.
void TimeStepFill::ListVoices(int layer) {
  const EXTGF2005a* frame = frames_[static_cast<size_t>(layer)];
  std::array<std::vector<int>, 2>& voices = table_.voiceEntries_[static_cast<size_t>(layer)];
  voices[0].clear();
  voices[1].clear();
  for (int i = 0; i < EntryCount(frame); ++i) voices[static_cast<size_t>(VoiceOf(frame->entries[i]))].push_back(i);
}

// One look at every entry: what the walks need to know of each layer's
// entries, and the distinct starts after `from` and before `to` in the four
// frames, in order, each with whether an entry starting there begins a
// break, at the front of the table's startTimes_ (their number in
// `stepTimes_`). Each layer's starts are put in order on their own (they
// mostly are) and merged into those before.
void TimeStepFill::Scan(int32_t from, int32_t to) {
  size_t total = 0;
  for (const EXTGF2005a* frame : frames_) total += static_cast<size_t>(EntryCount(frame));
  std::vector<StepTime>& merged = table_.startTimes_;
  std::vector<StepTime>& spare = table_.mergeRoom_;
  std::vector<StepTime>& layerTimes = table_.layerTimes_;
  for (std::vector<StepTime>* room : {&merged, &spare, &layerTimes})
    if (room->size() < total) room->resize(total);
  size_t count = 0;
  // How many positions lie after `from` and before `to`.
  const uint64_t inside = to > from ? static_cast<uint64_t>(int64_t{to} - from - 1) : 0;
  for (int layer = 0; layer < kLayers; ++layer) {
    const auto l = static_cast<size_t>(layer);
    const EXTGF2005a* frame = frames_[l];
    const int entryCount = EntryCount(frame);
    if (entryCount == 0) {  // what the look below finds in a layer without entries
      inOrder_[l] = {true, true};
      hasVoice_[l] = {};
      hasGraceNotes_[l] = false;
      continue;
    }
    // The first layer holding starts writes them where they are merged.
    StepTime* const times = count == 0 ? merged.data() : layerTimes.data();
    // Kept in locals while the starts are written.
    std::array<bool, 2> inOrder{true, true};
    std::array<bool, 2> hasVoice{};
    std::array<int32_t, 2> lastStart{};
    uint32_t anyFlags = 0;
    // The flags of the entry before; for the first entry its own, with which
    // it begins no break.
    uint32_t before = frame->entries[0].flags;
    size_t taken = 0;
    bool ordered = true;
    for (int i = 0; i < entryCount; ++i) {
      const EXENTRY& e = frame->entries[i];
      const int32_t start = e.position;
      anyFlags |= e.flags;
      const auto voice = static_cast<size_t>(VoiceOf(e));
      if (hasVoice[voice] && lastStart[voice] > start) inOrder[voice] = false;
      hasVoice[voice] = true;
      lastStart[voice] = start;
      // As BeginsBreak: a voice-2 entry after a voice-1 entry, or after a
      // voice-2 entry whose bit 0 differs.
      const bool brk = (e.flags & kEntryVoice2) != 0 &&
                       ((before & kEntryVoice2) == 0 || ((before ^ e.flags) & kEntryStemUp) != 0);
      before = e.flags;
      // After `from` and before `to`: one unsigned compare.
      if (static_cast<uint64_t>(int64_t{start} - from - 1) >= inside) continue;
      // A start just taken (a voice-2 run beginning with its launch, a note
      // after its grace notes) is taken once, a break when either entry
      // begins one.
      if (taken > 0 && times[taken - 1].first == start) {
        times[taken - 1].second = times[taken - 1].second || brk;
        continue;
      }
      if (taken > 0 && times[taken - 1].first > start) ordered = false;
      times[taken++] = {start, brk};
    }
    inOrder_[l] = inOrder;
    hasVoice_[l] = hasVoice;
    table_.entryFlags |= anyFlags;
    hasGraceNotes_[l] = (anyFlags & kEntryGraceNote) != 0;
    if (filled_[l] && hasGraceNotes_[l]) graceNotesFilled_ = true;
    if (taken == 0) continue;
    if (ordered && count == 0) {  // in order, each start once already
      count = taken;
      continue;
    }
    if (!ordered)
      std::sort(times, times + taken, [](const StepTime& a, const StepTime& b) { return a.first < b.first; });
    if (count == 0) {  // one per start, a break when any entry starting there begins one
      for (size_t k = 0; k < taken; ++k) {
        if (count > 0 && times[count - 1].first == times[k].first) {
          times[count - 1].second = times[count - 1].second || times[k].second;
        } else {
          times[count++] = times[k];
        }
      }
      continue;
    }
    // Layers in the same rhythm add only their breaks.
    const auto sameStart = [](const StepTime& a, const StepTime& b) { return a.first == b.first; };
    if (taken == count && std::equal(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(count),
                                     layerTimes.begin(), sameStart)) {
      // Only a voice-2 entry begins a break.
      if ((anyFlags & kEntryVoice2) != 0)
        for (size_t k = 0; k < count; ++k) merged[k].second = merged[k].second || layerTimes[k].second;
      continue;
    }
    count = MergeStepTimes(merged.data(), count, layerTimes.data(), taken, spare.data());
    std::swap(merged, spare);
  }
  stepTimes_ = count;
}

bool TimeStepFill::WalkWithoutNudges(int32_t startEdu) {
  const size_t later = stepTimes_;
  // The step after the last holds the end mark, so 199 steps at most.
  if (later + 1 > static_cast<size_t>(kTimeSteps - 1)) return false;
  if (std::find(filled_.begin(), filled_.end(), true) == filled_.end()) return true;  // no pass: nothing written
  const int stepCount = static_cast<int>(later) + 1;
  // Whether a strand ends before the step: at a break, and at the end.
  // Read from 1 to stepCount, each written below first.
  std::array<bool, kTimeSteps + 1> breakBefore;
  table_.steps[0].position = startEdu;
  table_.steps[0].allRest = 1;
  positions_[0] = startEdu;
  for (int j = 1; j < stepCount; ++j) {
    TStepDesc& step = table_.steps[static_cast<size_t>(j)];
    std::tie(step.position, breakBefore[static_cast<size_t>(j)]) = table_.startTimes_[static_cast<size_t>(j - 1)];
    positions_[static_cast<size_t>(j)] = step.position;
    step.allRest = 1;
    innerBreaks_ = innerBreaks_ || breakBefore[static_cast<size_t>(j)];
  }
  breakBefore[static_cast<size_t>(stepCount)] = true;
  positions_[static_cast<size_t>(stepCount)] = std::numeric_limits<int64_t>::max();
  table_.steps[static_cast<size_t>(stepCount)].slotCount = kStepEndMark;
  table_.touchedSteps_ = stepCount + 1;
  table_.stepCount = stepCount;
  // A pass with no entry of its voice places nothing; only the first pass
  // would run without one, and it too would change nothing.
  for (int layer = 0; layer < kLayers; ++layer) {
    const auto l = static_cast<size_t>(layer);
    if (!filled_[l]) continue;
    const bool bothVoices = hasVoice_[l][0] && hasVoice_[l][1];
    if (bothVoices) ListVoices(layer);
    for (int voice = 0; voice < 2; ++voice) {
      if (!hasVoice_[l][static_cast<size_t>(voice)]) continue;
      if (keepStrands_) {
        WalkVoice<true>(layer, voice, bothVoices, breakBefore);
      } else {
        WalkVoice<false>(layer, voice, bothVoices, breakBefore);
      }
    }
  }
  return true;
}

// One pass over the known steps: the entries of the layer and voice that
// sound at each step take slots, in frame order; a strand ends at each break
// and at the end, and is kept when it placed a slot. A layer of one voice is
// walked in its frame, one of two through the voice's list (`listed`).
// Without `kKeepStrands` no strand is kept and no break is read.
template <bool kKeepStrands>
void TimeStepFill::WalkVoice(int layer, int voice, bool listed, const std::array<bool, kTimeSteps + 1>& breakBefore) {
  const auto l = static_cast<size_t>(layer);
  if (!listed) {
    WalkVoice<kKeepStrands>(layer, voice, breakBefore, [](size_t k) { return static_cast<int>(k); },
                            static_cast<size_t>(EntryCount(frames_[l])));
    return;
  }
  const std::vector<int>& entries = table_.voiceEntries_[l][static_cast<size_t>(voice)];
  WalkVoice<kKeepStrands>(layer, voice, breakBefore, [&entries](size_t k) { return entries[k]; }, entries.size());
}

template <bool kKeepStrands, typename EntryAt>
void TimeStepFill::WalkVoice(int layer, int voice, const std::array<bool, kTimeSteps + 1>& breakBefore,
                             EntryAt entryAt, size_t entryCount) {
  // Kept in locals: the slots written below could otherwise be taken to
  // change them.
  const EXENTRY* const frameEntries = frames_[static_cast<size_t>(layer)]->entries;
  const bool ordered = inOrder_[static_cast<size_t>(layer)][static_cast<size_t>(voice)];
  const bool skipFlagged = skipFlagged_;
  const int base = table_.columnCount;
  const int stepCount = table_.stepCount;
  TStepDesc* const steps = table_.steps.data();
  int columns = base;
  TNInfoPart strand{layer, voice, 0, 0, 0, 0, base, 0, 1};
  auto startOf = [frameEntries](int i) { return int64_t{frameEntries[i].position}; };
  auto endOf = [frameEntries](int i) { return int64_t{frameEntries[i].position} + frameEntries[i].actualDuration; };
  // Neither the entry nor slot 0's can be a grace note here, so only a
  // hidden entry left out keeps a sounding entry from its slots.
  auto take = [&](TStepDesc& step, int j, int i) {
    const EXENTRY& e = frameEntries[i];
    if (skipFlagged && (e.flags & kEntryHidden) != 0) return;
    PutEntry<kKeepStrands>(step, j, i, e, layer, voice, base, strand);
  };
  if (ordered && (!kKeepStrands || !innerBreaks_)) {
    // One strand over every step: each entry in turn takes its slots in the
    // steps it sounds at, from the first that is not too late for it to the
    // first after its start that it no longer reaches. A step still gets
    // its entries in frame order, and what the strand keeps does not hang
    // on the order of the steps.
    // What the strand keeps, gathered over its placements: the widest step
    // it left, its last step, its notes and whether all its note entries
    // have bit 0 set.
    int widest = 0;
    int lastStep = 0;
    int notesPlaced = 0;
    uint32_t noteFlags = ~uint32_t{0};  // the flags every note entry it placed has
    int first = 0;  // the first step not too late for the entries from here on
    const uint64_t voiceAndLayer = SlotValue(0, voice, layer);
    const uint32_t leftOut = skipFlagged ? kEntryHidden : 0;  // the flag of entries left out
    for (size_t k = 0; k < entryCount; ++k) {
      const int i = entryAt(k);
      const EXENTRY& e = frameEntries[i];
      if ((e.flags & leftOut) != 0) continue;
      const int64_t start = e.position;
      const int64_t reach = start + e.actualDuration - kSoundingTolerance;  // it sounds at the steps before
      const int64_t* const positions = positions_.data();
      while (positions[first] < start - kSoundingTolerance) ++first;
      const bool note = IsNote(e);
      const int notes = note ? std::clamp<int>(e.noteCount, 0, kMaxNotesPerEntry) : 1;
      // The value of its top slot, and what each slot below takes from it.
      const uint64_t top = static_cast<uint16_t>(i) * kEntryIndexUnit + voiceAndLayer +
                           (note ? static_cast<uint64_t>(notes - 1) * kNoteIndexUnit : 0);
      const uint64_t down = note ? kNoteIndexUnit : 0;
      const uint32_t flags = e.flags;
      // As PutEntry, with the strand's part gathered above.
      auto place = [&](TStepDesc& step, int j) {
        int count = step.slotCount;
        if (count > 0 && count < base) {
          const int padded = std::min(base, kSlotsPerStep);
          const TStepSlot last = step.slots[static_cast<size_t>(count - 1)];
          for (; count < padded; ++count) step.slots[static_cast<size_t>(count)] = last;
        }
        const int placed = std::min(notes, kSlotsPerStep - count);
        if (placed > 0) {
          TStepSlot* const out = step.slots.data() + count;
          uint64_t value = top;
          for (int n = 0; n < placed; ++n, value -= down) WriteSlot(out[n], value);
          count += placed;
          if (down != 0) {  // a note entry
            step.allRest = 0;
            if constexpr (kKeepStrands) {
              step.noteCount = static_cast<uint8_t>(step.noteCount + placed);
              notesPlaced += placed;
              noteFlags &= flags;
            }
          }
          if constexpr (kKeepStrands) lastStep = std::max(lastStep, j);
          widest = std::max(widest, count);
        }
        step.slotCount = static_cast<uint8_t>(count);
      };
      // The position after the last step is beyond every entry's reach.
      if (reach > start) {
        // Mostly the entry sounds at one step only.
        if (positions[first] >= reach) continue;
        place(steps[first], first);
        for (int j = first + 1; positions[j] < reach; ++j) place(steps[j], j);
      } else {  // a short entry: at its start, and where it began just after the step
        for (int j = first; positions[j] <= start; ++j)
          if (positions[j] == start || positions[j] < reach) place(steps[j], j);
      }
    }
    // A step this pass only padded is no wider than the table was.
    columns = std::max(base, widest);
    if constexpr (kKeepStrands) {
      strand.lastStep = lastStep;
      strand.highestSlot = std::max(0, widest - 1);
      strand.noteCount = notesPlaced;
      strand.upper = (noteFlags & kEntryStemUp) != 0 ? 1 : 0;
      if (widest > base) {
        strand.width = strand.highestSlot - base + 1;
        table_.parts.push_back(strand);
      }
    }
    table_.columnCount = columns;
    return;
  }
  size_t cursor = 0;  // with `ordered`: entries before it sound no more
  for (int j = 0; j < stepCount; ++j) {
    TStepDesc& step = steps[j];
    const int64_t time = step.position;
    const int64_t late = time + kSoundingTolerance;
    if (ordered) {
      while (cursor < entryCount && startOf(entryAt(cursor)) < time && endOf(entryAt(cursor)) <= late) ++cursor;
      for (size_t k = cursor; k < entryCount; ++k) {
        const int i = entryAt(k);
        const int64_t start = startOf(i);
        if (start > late) break;
        if (start == time || endOf(i) > late) take(step, j, i);
      }
    } else {
      for (size_t k = 0; k < entryCount; ++k) {
        const int i = entryAt(k);
        const int64_t start = startOf(i);
        if (start == time || (start <= late && endOf(i) > late)) take(step, j, i);
      }
    }
    columns = std::max<int>(columns, step.slotCount);
    if (kKeepStrands && breakBefore[static_cast<size_t>(j + 1)]) {
      if (strand.width != 0) {
        strand.width = strand.highestSlot - base + 1;
        table_.parts.push_back(strand);
      }
      strand = {layer, voice, 0, 0, j + 1, 0, base, strand.highestSlot, 1};
    }
  }
  table_.columnCount = columns;
}

bool TimeStepFill::WalkFollowingNudges(int32_t startEdu, int32_t endEdu) {
  for (int layer = 0; layer < kLayers; ++layer) {
    ListVoices(layer);
    std::vector<int32_t>& starts = table_.starts[static_cast<size_t>(layer)];
    const EXTGF2005a* frame = frames_[static_cast<size_t>(layer)];
    starts.resize(static_cast<size_t>(EntryCount(frame)));
    for (int i = 0; i < EntryCount(frame); ++i) starts[static_cast<size_t>(i)] = frame->entries[i].position;
  }
  table_.startTimeCount_ = CollectStepTimes(table_.startTimes_, table_.starts, frames_);
  table_.startTimesStale_ = false;
  bool firstPass = true;
  bool startsMoved = false;
  for (int layer = 0; layer < kLayers; ++layer) {
    if (!filled_[static_cast<size_t>(layer)]) continue;
    for (int voice = 0; voice < 2; ++voice) {
      // A pass with no entry of its voice places nothing; while no start has
      // moved it walks the first pass's steps and ends where it did, so it
      // changes nothing and need not run.
      if (!firstPass && !startsMoved && !hasVoice_[static_cast<size_t>(layer)][static_cast<size_t>(voice)]) continue;
      const int base = table_.columnCount;
      Pass pass{table_, frames_, layer, voice, base, skipFlagged_, hasGraceNotes_};
      if (!hasGraceNotes_[static_cast<size_t>(layer)] && inOrder_[static_cast<size_t>(layer)][static_cast<size_t>(voice)])
        pass.inOrder = &table_.voiceEntries_[static_cast<size_t>(layer)][static_cast<size_t>(voice)];
      pass.StartStrand(0, 0);
      int j = 0;
      int32_t time = startEdu;
      size_t nextTime = NextStepTime(table_.startTimes_, table_.startTimeCount_, time);
      for (;;) {
        table_.touchedSteps_ = std::max(table_.touchedSteps_, j + 1);
        TStepDesc& step = table_.steps[static_cast<size_t>(j)];
        if (firstPass) {
          step.position = time;
          step.slotCount = 0;
          step.noteCount = 0;
          step.allRest = 1;
        } else if (step.slotCount == kStepEndMark) {
          return false;
        }
        if (pass.PlaceEntries(j, time)) {
          table_.startTimesStale_ = true;
          startsMoved = true;
        }
        table_.columnCount = std::max<int32_t>(table_.columnCount, step.slotCount);
        // The next start after this step: found in the ordered starts once,
        // then taken one after the other until a nudge moves one.
        if (table_.startTimesStale_) {
          table_.startTimeCount_ = CollectStepTimes(table_.startTimes_, table_.starts, frames_);
          table_.startTimesStale_ = false;
          nextTime = NextStepTime(table_.startTimes_, table_.startTimeCount_, time);
        }
        bool brk = false;
        if (nextTime < table_.startTimeCount_) {
          std::tie(time, brk) = table_.startTimes_[nextTime++];
        } else {
          time = kNoLaterEdu;
        }
        const bool ends = time >= endEdu;
        if (ends || brk) {
          const int highestSlot = pass.Part().highestSlot;  // carried on within the pass
          pass.EndStrand();
          pass.StartStrand(j + 1, highestSlot);
        }
        ++j;
        if (ends) break;
        // The step after the last holds the end mark, so 199 steps at most.
        if (j >= kTimeSteps - 1) return false;
      }
      table_.parts.pop_back();  // the strand that would start after the end
      table_.touchedSteps_ = std::max(table_.touchedSteps_, j + 1);
      table_.steps[static_cast<size_t>(j)].slotCount = kStepEndMark;
      table_.stepCount = j;
      firstPass = false;
    }
  }
  return true;
}

bool FillNInfo(TNInfo& table, int32_t startEdu, int32_t endEdu, const LayerFrames& frames,
               std::string_view skipLayers, bool voicesApart, bool layersApart, bool dropDuplicateColumns,
               bool skipFlagged, TableUse use) {
  return FillNInfo(table, startEdu, endEdu, frames, LayerDigits(skipLayers), voicesApart, layersApart,
                   dropDuplicateColumns, skipFlagged, use);
}

bool FillNInfo(TNInfo& table, int32_t startEdu, int32_t endEdu, const LayerFrames& frames, uint32_t skippedLayers,
               bool voicesApart, bool layersApart, bool dropDuplicateColumns, bool skipFlagged, TableUse use) {
  return TimeStepFill(table, frames, skippedLayers, skipFlagged, use).Run(startEdu, endEdu, voicesApart, layersApart,
                                                                      dropDuplicateColumns);
}

void SortStep(TStepDesc& step, const LayerFrames& frames) {
  const int count = std::min<int>(step.slotCount, kSlotsPerStep);
  // Each slot's displacement looked up once; the keys travel with their
  // slots through the same exchanges, so the order (ties included) is the
  // one the plain exchange sort gives.
  std::array<int, kSlotsPerStep> key{};
  for (int i = 0; i < count; ++i) {
    const TStepSlot& slot = step.slots[static_cast<size_t>(i)];
    const EXENTRY* e = EntryOf(slot, frames);
    key[static_cast<size_t>(i)] = e != nullptr ? Displacement(slot, *e) : 0;
  }
  for (int i = 0; i < count; ++i)
    for (int k = i + 1; k < count; ++k)
      if (key[static_cast<size_t>(k)] < key[static_cast<size_t>(i)]) {
        std::swap(step.slots[static_cast<size_t>(i)], step.slots[static_cast<size_t>(k)]);
        std::swap(key[static_cast<size_t>(i)], key[static_cast<size_t>(k)]);
      }
}

bool VoiceIsBelow(const TNInfoPart& p, const TNInfoPart& q, const TNInfo& table, const LayerFrames& frames) {
  int sumP = 0;
  int sumQ = 0;
  int countP = 0;
  int countQ = 0;
  bool upperP = false;
  bool upperQ = false;
  const int from = std::max(p.firstStep, q.firstStep);
  const int to = std::min({p.lastStep, q.lastStep, table.stepCount - 1});
  // The note entry in a strand's base slot of the step, or null.
  auto noteAt = [&](const TStepDesc& step, int slot) -> const EXENTRY* {
    if (slot < 0 || slot >= std::min<int>(step.slotCount, kSlotsPerStep)) return nullptr;
    const EXENTRY* e = EntryOf(step.slots[static_cast<size_t>(slot)], frames);
    return e != nullptr && IsNote(*e) ? e : nullptr;
  };
  for (int s = from; s <= to; ++s) {
    const TStepDesc& step = table.steps[static_cast<size_t>(s)];
    const EXENTRY* a = noteAt(step, p.baseSlot);
    const EXENTRY* b = noteAt(step, q.baseSlot);
    if (a != nullptr) {
      sumP += Displacement(step.slots[static_cast<size_t>(p.baseSlot)], *a);
      ++countP;
    }
    if (b != nullptr) {
      sumQ += Displacement(step.slots[static_cast<size_t>(q.baseSlot)], *b);
      ++countQ;
    }
    const bool oneNote = (a == nullptr) != (b == nullptr);
    const bool bothDiffer = a != nullptr && b != nullptr && IsUpper(*a) != IsUpper(*b);
    if (!oneNote && !bothDiffer) continue;
    if (b != nullptr) (IsUpper(*b) ? upperQ : upperP) = true;
    if (a != nullptr) (IsUpper(*a) ? upperP : upperQ) = true;
  }
  if (upperP == upperQ && countP > 0 && countQ > 0) return sumP / countP < sumQ / countQ;
  if (upperQ) return true;
  if (upperP) return false;
  return countQ > 0;
}
