#include "model/time_steps.h"

#include <algorithm>
#include <tuple>
#include <utility>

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
  // unless it is hidden and left out, or its grace differs from slot 0's. A
  // step that holds fewer slots than the strand's base repeats its last slot
  // up to the base first.
  void Take(int j, int i, const EXENTRY& e) {
    if (skipFlagged && (e.flags & kEntryHidden) != 0) return;
    TStepDesc& step = table.steps[static_cast<size_t>(j)];
    if (const int count = step.slotCount; count > 0) {
      const EXENTRY* first = EntryOf(step.slots[0], frames);
      if (first != nullptr && IsGrace(*first) != IsGrace(e)) return;
      const int padded = std::min(baseSlot, kSlotsPerStep);
      if (count < padded) {
        std::fill(step.slots.begin() + count, step.slots.begin() + padded, step.slots[static_cast<size_t>(count - 1)]);
        step.slotCount = static_cast<uint8_t>(padded);
      }
    }
    Place(step, j, i, e);
  }

  // The entry's notes from the top down, a rest as one slot; a full step drops the rest.
  void Place(TStepDesc& step, int j, int index, const EXENTRY& e) {
    TNInfoPart& part = Part();
    const bool note = IsNote(e);
    const int notes = note ? std::clamp<int>(e.noteCount, 0, kMaxNotesPerEntry) : 1;
    const int count = step.slotCount;
    const int placed = std::min(notes, kSlotsPerStep - count);
    if (placed <= 0) return;
    for (int k = 0; k < placed; ++k)
      step.slots[static_cast<size_t>(count + k)] = {index, static_cast<uint8_t>(voice), static_cast<uint8_t>(layer),
                                                    static_cast<uint8_t>(note ? notes - 1 - k : 0)};
    step.slotCount = static_cast<uint8_t>(count + placed);
    part.lastStep = std::max(part.lastStep, j);
    part.highestSlot = std::max(part.highestSlot, count + placed - 1);
    if (note) {
      step.allRest = 0;
      step.noteCount = static_cast<uint8_t>(step.noteCount + placed);
      part.noteCount += placed;
      if (!IsUpper(e)) part.upper = 0;
    }
    part.width = std::max(part.width, count + placed - baseSlot);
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
  std::array<int, kTimeSteps> full;  // the first fullCount are written before they are read
  int fullCount = 0;
  for (int s = 0; s < table.stepCount; ++s)
    if (table.steps[static_cast<size_t>(s)].slotCount == table.columnCount) full[static_cast<size_t>(fullCount++)] = s;
  for (int c = 1; c + 1 < table.columnCount;) {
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
  // Steps past those a fill wrote are still empty.
  std::fill_n(steps.begin(), touchedSteps_, TStepDesc{});
  touchedSteps_ = 0;
  parts.clear();
}

bool FillNInfo(TNInfo& table, int32_t startEdu, int32_t endEdu, const LayerFrames& frames,
               std::string_view skipLayers, bool voicesApart, bool layersApart, bool dropDuplicateColumns,
               bool skipFlagged) {
  table.clear();
  std::array<bool, kLayers> hasGraceNotes{};
  std::array<std::array<bool, 2>, kLayers> hasVoice{};
  std::array<std::array<bool, 2>, kLayers> inOrder{};  // the voice's starts never fall back
  for (int layer = 0; layer < kLayers; ++layer) {
    std::vector<int32_t>& starts = table.starts[static_cast<size_t>(layer)];
    const EXTGF2005a* frame = frames[static_cast<size_t>(layer)];
    starts.resize(static_cast<size_t>(EntryCount(frame)));
    for (int voice = 0; voice < 2; ++voice) {
      table.voiceEntries_[static_cast<size_t>(layer)][static_cast<size_t>(voice)].clear();
      inOrder[static_cast<size_t>(layer)][static_cast<size_t>(voice)] = true;
    }
    for (int i = 0; i < EntryCount(frame); ++i) {
      const EXENTRY& e = frame->entries[i];
      const int32_t start = e.position;
      starts[static_cast<size_t>(i)] = start;
      hasGraceNotes[static_cast<size_t>(layer)] |= IsGrace(e);
      const auto voice = static_cast<size_t>(VoiceOf(e));
      hasVoice[static_cast<size_t>(layer)][voice] = true;
      std::vector<int>& entries = table.voiceEntries_[static_cast<size_t>(layer)][voice];
      if (!entries.empty() && starts[static_cast<size_t>(entries.back())] > start)
        inOrder[static_cast<size_t>(layer)][voice] = false;
      entries.push_back(i);
    }
  }
  table.startTimeCount_ = CollectStepTimes(table.startTimes_, table.starts, frames);
  table.startTimesStale_ = false;
  bool firstPass = true;
  bool startsMoved = false;
  for (int layer = 0; layer < kLayers; ++layer) {
    if (LayerSkipped(skipLayers, layer)) continue;
    for (int voice = 0; voice < 2; ++voice) {
      // A pass with no entry of its voice places nothing; while no start has
      // moved it walks the first pass's steps and ends where it did, so it
      // changes nothing and need not run.
      if (!firstPass && !startsMoved && !hasVoice[static_cast<size_t>(layer)][static_cast<size_t>(voice)]) continue;
      const int base = table.columnCount;
      Pass pass{table, frames, layer, voice, base, skipFlagged, hasGraceNotes};
      if (!hasGraceNotes[static_cast<size_t>(layer)] && inOrder[static_cast<size_t>(layer)][static_cast<size_t>(voice)])
        pass.inOrder = &table.voiceEntries_[static_cast<size_t>(layer)][static_cast<size_t>(voice)];
      pass.StartStrand(0, 0);
      int j = 0;
      int32_t time = startEdu;
      size_t nextTime = NextStepTime(table.startTimes_, table.startTimeCount_, time);
      for (;;) {
        table.touchedSteps_ = std::max(table.touchedSteps_, j + 1);
        TStepDesc& step = table.steps[static_cast<size_t>(j)];
        if (firstPass) {
          step.position = time;
          step.slotCount = 0;
          step.noteCount = 0;
          step.allRest = 1;
        } else if (step.slotCount == kStepEndMark) {
          return false;
        }
        if (pass.PlaceEntries(j, time)) {
          table.startTimesStale_ = true;
          startsMoved = true;
        }
        table.columnCount = std::max<int32_t>(table.columnCount, step.slotCount);
        // The next start after this step: found in the ordered starts once,
        // then taken one after the other until a nudge moves one.
        if (table.startTimesStale_) {
          table.startTimeCount_ = CollectStepTimes(table.startTimes_, table.starts, frames);
          table.startTimesStale_ = false;
          nextTime = NextStepTime(table.startTimes_, table.startTimeCount_, time);
        }
        bool brk = false;
        if (nextTime < table.startTimeCount_) {
          std::tie(time, brk) = table.startTimes_[nextTime++];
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
      table.parts.pop_back();  // the strand that would start after the end
      table.touchedSteps_ = std::max(table.touchedSteps_, j + 1);
      table.steps[static_cast<size_t>(j)].slotCount = kStepEndMark;
      table.stepCount = j;
      firstPass = false;
    }
  }
  if (!(voicesApart && layersApart)) OrderVoices(table, frames, voicesApart, layersApart);
  if (dropDuplicateColumns) DropDuplicateColumns(table);
  return true;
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
