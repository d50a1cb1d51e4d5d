// Smart Split Point: the moves of single notes between the two staves of an
// instrument, and the run over the region measure by measure.
#include "tools/notes/smart_split_point.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/layers_voices.h"
#include "host/regions.h"
#include "host/scope_guard.h"
#include "tools/common/entry_records.h"
#include "tools/common/rest_minimiser.h"
#include "tools/common/rest_padding.h"
#include "tools/common/tuplet_nesting.h"
#include "tools/notes/filled_rests.h"
#include "tools/notes/moved_note_records.h"

namespace {

constexpr OptionRow kOptionRows[] = {
    kSplitLowestTop,    kSplitHighestBottom, kSplitMinimumBottom,     kSplitResolveTies, kSplitMergeV2,
    kSplitExpandV1,     kSplitReduce,        kSplitUpperInterval,     kSplitLowerInterval, kSplitUpperLeap,
    kSplitLowerLeap,    kSplitMinimizeIntervals, kSplitShorten,       kSplitShortenTop,  kSplitExpand,
    kSplitLongerRests,  kSplitLongerChords};

constexpr int kLayers = 4;
constexpr int kUpper = 0;
constexpr int kLower = 1;
constexpr int32_t kLongestPaddingRest = 4096;
constexpr int kHighestKey = 127;
constexpr int kMovesPerMeasure = 2000;  // a guard: every move takes a note out of its step
constexpr uint32_t kCopiedToNoteRest = 0x00000800;  // a rest that received a note keeps the source's bit
constexpr uint32_t kOpensVoice2 = kEntryVoice2Launch | kEntryFreezeStem | kEntryStemUp;
constexpr int16_t kPlacedRestDisplacement = -3;

bool IsNote(const EXENTRY& e) { return (e.flags & kEntryHasNotes) != 0 && e.noteCount > 0; }
int Notes(const EXENTRY& e) { return std::clamp<int>(e.noteCount, 0, kMaxNotesPerEntry); }
int Bottom(const EXENTRY& e) { return e.notes[0].displacement; }
int Top(const EXENTRY& e) { return e.notes[Notes(e) - 1].displacement; }
int32_t End(const EXENTRY& e) { return e.position + e.actualDuration; }
// The interval of two notes: 8 is an octave.
int Interval(int a, int b) { return std::abs(a - b) + 1; }
bool InVoice2(const EXENTRY& e) { return (e.flags & kEntryVoice2) != 0; }

// The voice 1/2 special case, which leaves the notes of tuplets alone.
bool HandleV1V2OutsideTuplets(EXTGF2005a& frame, const EDTMeasureSpec2014& spec) {
  const std::vector<int> tuplets = InnermostTuplets(frame);
  return HandleV1V2SpecialCase(&frame, spec, &tuplets);
}

EXTGF2005a* FrameOf(const SplitStaff& s, const TStepSlot& slot) { return s.frames[slot.layer]; }
EXENTRY& EntryOf(const SplitStaff& s, const TStepSlot& slot) { return FrameOf(s, slot)->entries[slot.entryIndex]; }

bool HasTiedNote(const std::vector<TTiedNote>& tied, const TTiedNote& note) {
  return std::find(tied.begin(), tied.end(), note) != tied.end();
}

// The slots of a step that hold note entries, lowest and highest (-1: none).
std::pair<int, int> NoteSlots(const SplitStaff& s, const TStepDesc& step) {
  int lowest = -1;
  int highest = -1;
  for (int i = 0; i < step.slotCount && i < kSlotsPerStep; ++i) {
    if (!IsNote(EntryOf(s, step.slots[i]))) continue;
    if (lowest < 0) lowest = i;
    highest = i;
  }
  return {lowest, highest};
}

// The entry of the layer that ends where `index` starts, and the one that
// starts where it ends; -1 when none.
int EntryEndingAt(const EXTGF2005a& frame, int32_t position, bool voice2) {
  for (int i = 0; i < frame.entryCount; ++i)
    if (End(frame.entries[i]) == position && InVoice2(frame.entries[i]) == voice2) return i;
  return -1;
}
int EntryStartingAt(const EXTGF2005a& frame, int32_t position, bool voice2) {
  for (int i = 0; i < frame.entryCount; ++i)
    if (frame.entries[i].position == position && InVoice2(frame.entries[i]) == voice2) return i;
  return -1;
}

// Inserts an entry after `index` that takes the rest of the entry's length
// from `keep` EDU on, as a rest in the entry's voice; the entry keeps `keep`.
// False (with the frame as before) when a part would have no duration.
bool SplitOff(EXTGF2005a& frame, int index, int insertAt, int32_t keep, const char* duraText, const char* actText) {
  const EXENTRY before = frame.entries[index];
  const int32_t restActual = before.actualDuration - keep;
  // The written length shared in the ratio of the lengths: a long entry (a
  // whole note in the time of a thousand) takes the product past 32 bits.
  const int32_t restDura =
      before.actualDuration > 0
          ? static_cast<int32_t>(int64_t{before.duration} * restActual / before.actualDuration)
          : 0;
  const int32_t keptDura = before.duration - restDura;
  if (!CheckAssert(keep > 0, "newactdur>0") || !CheckAssert(restActual > 0, actText) ||
      !CheckAssert(restDura > 0, duraText) || !CheckAssert(keptDura > 0, "E.dura>0"))
    return false;
  if (!FX_InsertEXENTRY(&frame, static_cast<int16_t>(insertAt), 1, kVersionCurrent)) return false;
  EXENTRY& rest = frame.entries[insertAt];
  rest = EXENTRY{};
  rest.flags = kEntryLegal | (before.flags & kEntryVoice2);
  rest.duration = static_cast<int16_t>(restDura);
  rest.actualDuration = restActual;
  rest.position = before.position + keep;
  EXENTRY& kept = frame.entries[index];
  kept.duration = static_cast<int16_t>(keptDura);
  kept.actualDuration = keep;
  return true;
}

class Mover {
 public:
  Mover(SplitStaff& source, SplitStaff& destination, const MoveLimits& limits, bool downward,
        std::vector<TTiedNote>& tied, const SplitOptions& o)
      : src_(source), dst_(destination), lim_(limits), down_(downward), tied_(tied), o_(o) {}

  bool Move(int sourceStep, int destinationStep) {
    TStepDesc& s = src_.steps->steps[static_cast<size_t>(sourceStep)];
    TStepDesc& d = dst_.steps->steps[static_cast<size_t>(destinationStep)];
    SortOnce(src_, sourceStep);
    SortOnce(dst_, destinationStep);
    const auto [lowSlot, highSlot] = NoteSlots(src_, s);
    if (lowSlot < 0) return false;
    const EXENTRY& lowest = EntryOf(src_, s.slots[lowSlot]);
    const EXENTRY& highest = EntryOf(src_, s.slots[highSlot]);
    if (Top(highest) < Bottom(lowest)) {
      _AlertMessage(0, AnsiString("Error 34542"), AnsiString("Error 34542"), 0, 0);
      return false;
    }
    const TStepSlot sourceSlot = s.slots[down_ ? lowSlot : highSlot];
    EXTGF2005a& sourceFrame = *FrameOf(src_, sourceSlot);
    const int sourceIndex = sourceSlot.entryIndex;
    const EXENTRY source = sourceFrame.entries[sourceIndex];
    const int noteIndex = down_ ? 0 : Notes(source) - 1;
    const EXNOTE note = source.notes[noteIndex];
    const uint16_t key = FX_GetKeySig(static_cast<int16_t>(src_.measure), static_cast<int16_t>(src_.staff), 0, 0,
                                      kVersionCurrent);
    const int midi = FX_NoteToMidi(&note, key, kVersionCurrent);
    if (midi < lim_.destinationLow || midi > lim_.destinationHigh) return false;

    const int sourceSpan = Interval(Top(highest), Bottom(lowest));
    if (d.slotCount == 0 || d.slotCount > kSlotsPerStep) return false;
    const auto [dLowSlot, dHighSlot] = NoteSlots(dst_, d);
    const EXENTRY& dLowEntry = EntryOf(dst_, d.slots[0]);
    const EXENTRY& dHighEntry = EntryOf(dst_, d.slots[d.slotCount - 1]);
    if (IsNote(dLowEntry) && IsNote(dHighEntry) && Top(dHighEntry) < Bottom(dLowEntry)) {
      _AlertMessage(0, AnsiString("Error 34543"), AnsiString("Error 34543"), 0, 0);
      return false;
    }
    TStepSlot target = d.slots[down_ ? d.slotCount - 1 : 0];
    ChooseEntryStartingWithSource(d, source, target);
    const EXENTRY chosen = EntryOf(dst_, target);  // a copy: inserting entries moves the frame's array

    // The notes the destination step sounds, and its span with the moved note.
    const int destinationSpan =
        dLowSlot < 0 ? 0 : Interval(Top(EntryOf(dst_, d.slots[dHighSlot])), Bottom(EntryOf(dst_, d.slots[dLowSlot])));
    int spanWithNote = 1;
    if (dLowSlot >= 0) {
      const int low = std::min(Bottom(EntryOf(dst_, d.slots[dLowSlot])), static_cast<int>(note.displacement));
      const int high = std::max(Top(EntryOf(dst_, d.slots[dHighSlot])), static_cast<int>(note.displacement));
      spanWithNote = Interval(high, low);
    }
    const TTiedNote record{src_.measure, source.position, note.displacement, down_ ? 1 : 0};
    if (sourceSpan <= lim_.sourceInterval && d.noteCount >= lim_.minimumDestinationNotes &&
        !ReasonToMove(s, lowSlot, source, sourceFrame, sourceIndex, note, midi, destinationSpan, spanWithNote,
                      sourceSpan, chosen, record))
      return false;
    if (source.position < chosen.position) return false;
    if ((note.flags & kNoteTiedBackward) != 0 && !HasTiedNote(tied_, record)) return false;

    EXTGF2005a& destinationFrame = *FrameOf(dst_, target);
    int destinationIndex = target.entryIndex;
    if (chosen.position == source.position) {
      if (!SameStart(d, chosen, note, spanWithNote, source, sourceFrame, sourceIndex, destinationFrame,
                     destinationIndex))
        return false;
    } else if (!StartsBefore(chosen, source, destinationFrame, destinationIndex, s, d)) {
      return false;
    }
    FramesChange();
    const EXENTRY destinationBefore = destinationFrame.entries[destinationIndex];
    int32_t tiedCopyAt = -1;
    const bool tieStarted = AddNote(destinationFrame, destinationIndex, sourceFrame, sourceIndex, note, tiedCopyAt);
    if (dst_.records != nullptr)
      dst_.records->NoteMoves(src_.measure, src_.staff, dst_.staff, source, noteIndex, destinationBefore,
                              sourceFrame.entries[sourceIndex], tiedCopyAt);
    RemoveFromSource(sourceFrame, sourceIndex);
    if (tieStarted) {
      const EXENTRY& added = destinationFrame.entries[destinationIndex];
      tied_.push_back(Continuation(End(added), note.displacement));
      tied_.push_back(Continuation(End(source), note.displacement));
    }
    return true;
  }

 private:
  // Sorting a step again while its frames are unchanged would leave it as
  // it is: a step sorted once since the time steps were built is not sorted again.
  static void SortOnce(SplitStaff& staff, int step) {
    if (staff.inOrder != nullptr && staff.inOrder->test(static_cast<size_t>(step))) return;
    SortStep(staff.steps->steps[static_cast<size_t>(step)], staff.frames);
    if (staff.inOrder != nullptr) staff.inOrder->set(static_cast<size_t>(step));
  }
  // Called before the frames change (the host may reshape a frame it
  // inserts into, even when the move is then abandoned): the order of no
  // step is known any more.
  void FramesChange() const {
    for (SplitStaff* staff : {&src_, &dst_})
      if (staff->inOrder != nullptr) staff->inOrder->reset();
  }

  // Step 5: an entry of the destination step that starts with the source.
  void ChooseEntryStartingWithSource(const TStepDesc& d, const EXENTRY& source, TStepSlot& target) const {
    if (EntryOf(dst_, target).position == source.position) return;
    for (int i = 0; i < d.slotCount; ++i) {
      const EXENTRY& c = EntryOf(dst_, d.slots[i]);
      if (c.position != source.position) continue;
      const bool fits = c.actualDuration == source.actualDuration ||
                        (o_.longerChords && !o_.shorten && c.actualDuration > source.actualDuration);
      if (!fits) continue;
      const EXENTRY& current = EntryOf(dst_, target);
      const bool further = IsNote(c) && IsNote(current) && (down_ ? Top(c) > Top(current) : Bottom(c) < Bottom(current));
      if (current.position != source.position || !IsNote(current) || further) target = d.slots[i];
    }
  }

  // Step 6: why the note should move, when nothing forces it.
  bool ReasonToMove(const TStepDesc& s, int lowSlot, const EXENTRY& source, const EXTGF2005a& frame, int index,
                    const EXNOTE& note, int midi, int destinationSpan, int spanWithNote, int sourceSpan,
                    const EXENTRY& chosen, const TTiedNote& record) const {
    if (o_.minimizeIntervals && chosen.position >= source.position && destinationSpan < sourceSpan &&
        s.slotCount > 1 && spanWithNote < sourceSpan)
      return true;
    const TStepSlot& lowest = s.slots[lowSlot];
    if (lowest.entryIndex > 0 && source.position != 0) {
      const int before = EntryEndingAt(frame, source.position, InVoice2(source));
      if (before >= 0 && before != index && IsNote(frame.entries[before])) {
        const EXENTRY& e = frame.entries[before];
        const int from = down_ ? Bottom(e) : Top(e);
        const bool direction = down_ ? note.displacement < from : note.displacement > from;
        if (direction && Interval(from, note.displacement) >= lim_.sourceLeap) return true;
      }
      const int after = EntryStartingAt(frame, End(source), InVoice2(source));
      if (after >= 0 && after != index && IsNote(frame.entries[after])) {
        const EXENTRY& e = frame.entries[after];
        const int to = down_ ? Bottom(e) : Top(e);
        const bool standsOut = down_ ? note.displacement < to : note.displacement > to;
        if (standsOut && Interval(to, note.displacement) >= lim_.sourceLeap) return true;
      }
    }
    if (down_ ? midi < lim_.sourceLow : midi > lim_.sourceHigh) return true;
    return HasTiedNote(tied_, record);
  }

  // Step 8: the destination entry starts with the source entry.
  bool SameStart(const TStepDesc& d, const EXENTRY& chosen, const EXNOTE& note, int spanWithNote,
                 const EXENTRY& source, const EXTGF2005a& sourceFrame, int sourceIndex, EXTGF2005a& frame,
                 int index) const {
    const auto [dLowSlot, dHighSlot] = NoteSlots(dst_, d);
    if (down_ && dHighSlot >= 0 && !(Top(EntryOf(dst_, d.slots[dHighSlot])) < note.displacement)) return false;
    if (!down_ && dLowSlot >= 0 && !(Bottom(EntryOf(dst_, d.slots[dLowSlot])) > note.displacement)) return false;
    if (IsNote(chosen) && spanWithNote > lim_.destinationInterval) return false;
    if (Notes(chosen) >= kMaxNotesPerEntry && IsNote(chosen)) return false;
    const bool mayGrow = IsNote(chosen) ? o_.longerChords : o_.longerRests;
    const bool sourceLast = sourceIndex == sourceFrame.entryCount - 1;
    const int next = EntryStartingAt(sourceFrame, End(source), InVoice2(source));
    const bool followedByNote = next >= 0 && IsNote(sourceFrame.entries[next]);
    if (chosen.actualDuration <= source.actualDuration ||
        (mayGrow && (sourceLast || IsNote(chosen) || followedByNote)))
      return true;
    FramesChange();
    return SplitOff(frame, index, index + 1, source.actualDuration, "F.dura>0", "F.actdur>0");
  }

  // Step 9: the destination entry starts before the source entry; on
  // success `index` is the entry that takes the note.
  bool StartsBefore(const EXENTRY& chosen, const EXENTRY& source, EXTGF2005a& frame, int& index, const TStepDesc& s,
                    const TStepDesc&) const {
    if (chosen.duration <= 0 || chosen.position == source.position) return false;
    const bool shorten = o_.shorten || (!down_ && s.slotCount == 1 && o_.shortenTop);
    const int32_t keep = source.position - chosen.position;
    if (shorten) {
      int insertAt = index + 1;
      if ((chosen.flags & kEntryVoice2Launch) != 0)
        while (insertAt < frame.entryCount && InVoice2(frame.entries[insertAt])) ++insertAt;
      FramesChange();
      if (!SplitOff(frame, index, insertAt, keep, "FduraTakenFromE>0", "FactdurTakenFromE>0")) return false;
      index = insertAt;
      return true;
    }
    const bool plain = !InVoice2(chosen) && (chosen.flags & kEntryVoice2Launch) == 0 &&
                       chosen.duration == chosen.actualDuration && source.duration == source.actualDuration &&
                       !AnyV2PresentAtElldur(&frame, source.position);
    if (!plain) return false;
    // Voice 2 opens under the entry: a placed rest to the end of the source
    // entry, a floating one for the rest of the entry, then the placed one
    // split where the source starts; the note goes into voice 2.
    const int32_t sourceEnd = End(source);
    const int32_t entryEnd = End(chosen);
    const int32_t firstLength = sourceEnd - chosen.position;
    if (!CheckAssert(firstLength > 0, "E.actdur>0")) return false;
    const int count = entryEnd > sourceEnd ? 2 : 1;
    FramesChange();
    if (!FX_InsertEXENTRY(&frame, static_cast<int16_t>(index + 1), static_cast<int16_t>(count), kVersionCurrent))
      return false;
    EXENTRY& launcher = frame.entries[index];
    launcher.flags |= kOpensVoice2;
    EXENTRY& placed = frame.entries[index + 1];
    placed = EXENTRY{};
    placed.flags = kEntryLegal | kEntryVoice2;
    placed.duration = static_cast<int16_t>(firstLength);
    placed.actualDuration = firstLength;
    placed.position = launcher.position;
    placed.noteCount = 1;
    placed.notes[0].displacement = kPlacedRestDisplacement;
    placed.notes[0].flags = kNoteProgramBuilt;
    if (count == 2) {
      EXENTRY& floating = frame.entries[index + 2];
      floating = EXENTRY{};
      floating.flags = kEntryLegal | kEntryVoice2 | kEntryFloatingRest;
      floating.duration = static_cast<int16_t>(entryEnd - sourceEnd);
      floating.actualDuration = entryEnd - sourceEnd;
      floating.position = sourceEnd;
    }
    if (!SplitOff(frame, index + 1, index + 2, keep, "FduraTakenFromE>0", "FactdurTakenFromE>0")) {
      // The move is abandoned: the frame goes back to what it was.
      FX_DeleteEXENTRY(&frame, static_cast<int16_t>(index + 1), static_cast<int16_t>(count), kVersionCurrent);
      frame.entries[index].flags = chosen.flags;
      return false;
    }
    // The split-off part holds no note field yet: it takes the note as a rest.
    EXENTRY& receiving = frame.entries[index + 2];
    receiving.noteCount = 0;
    index += 2;
    return true;
  }

  // Step 10: the note into the destination entry; true when it starts a tie.
  // Where the note is tied on into a copy of it in the next entry,
  // `tiedCopyAt` is where that entry starts.
  bool AddNote(EXTGF2005a& frame, int index, const EXTGF2005a& sourceFrame, int sourceIndex, EXNOTE note,
               int32_t& tiedCopyAt) const {
    EXENTRY work = frame.entries[index];
    const bool wasRest = !IsNote(work);
    const EXENTRY& source = sourceFrame.entries[sourceIndex];
    if (wasRest) work.noteCount = 0;
    note.noteID = 0;
    bool tieStarted = (note.flags & kNoteTiedForward) != 0;
    const bool firstStartsTie = !wasRest && (work.notes[0].flags & kNoteTiedForward) != 0;
    const int following = index + 1 < frame.entryCount ? index + 1 : -1;
    const bool tieOn = firstStartsTie && work.actualDuration < source.actualDuration && !tieStarted &&
                       following >= 0 && InVoice2(frame.entries[following]) == InVoice2(work) &&
                       Notes(frame.entries[following]) < kMaxNotesPerEntry;
    if (tieOn) note.flags |= kNoteTiedForward;
    Insert(work, note);
    work.flags = (work.flags | kEntryHasNotes) & ~kEntryFloatingRest;
    if (wasRest) work.flags |= source.flags & kCopiedToNoteRest;
    frame.entries[index] = work;
    if (tieOn) {
      EXENTRY& next = frame.entries[following];
      EXNOTE end = note;
      end.flags = (end.flags | kNoteTiedBackward) & ~kNoteTiedForward;
      end.noteID = 0;
      if (!IsNote(next)) next.noteCount = 0;
      Insert(next, end);
      next.flags = (next.flags | kEntryHasNotes) & ~kEntryFloatingRest;
      tiedCopyAt = next.position;
      tieStarted = true;
    }
    return tieStarted;
  }

  // At the top downward, at the bottom upward.
  void Insert(EXENTRY& entry, const EXNOTE& note) const {
    const int n = Notes(entry);
    if (n >= kMaxNotesPerEntry) return;
    if (down_) {
      entry.notes[n] = note;
    } else {
      for (int i = n; i > 0; --i) entry.notes[i] = entry.notes[i - 1];
      entry.notes[0] = note;
    }
    entry.noteCount = static_cast<int16_t>(n + 1);
  }

  // Step 11: the source entry without the moved note.
  void RemoveFromSource(EXTGF2005a& frame, int index) const {
    EXENTRY& e = frame.entries[index];
    const int n = Notes(e);
    if (down_)
      for (int i = 0; i + 1 < n; ++i) e.notes[i] = e.notes[i + 1];
    e.noteCount = static_cast<int16_t>(std::max(0, n - 1));
    if (e.noteCount > 0) return;
    e.flags = (e.flags & ~kEntryHasNotes) | kEntryFloatingRest;
    if (index == 0 || !(o_.expand || o_.resolveTies || o_.mergeV2 || o_.expandV1)) return;
    if (o_.expand || o_.resolveTies) MinimizeRests(frame, index - 1, index, o_.expand, false, o_.resolveTies, src_.spec);
    if (o_.mergeV2) MergeV2WhereOK(&frame);
    if (o_.expandV1) HandleV1V2OutsideTuplets(frame, src_.spec);
  }

  // The record of a tie's continuation at `position` of this measure (or,
  // at its end, at the start of the next).
  TTiedNote Continuation(int32_t position, int displacement) const {
    TTiedNote t{src_.measure, position, displacement, down_ ? 1 : 0};
    const int32_t length = FX_GetMeasureDuration(static_cast<int16_t>(src_.staff), static_cast<int16_t>(src_.measure),
                                                 kVersionCurrent);
    if (length > 0 && position >= length) {
      t.measure = src_.measure + 1;
      t.position = position - length;
    }
    return t;
  }

  SplitStaff& src_;
  SplitStaff& dst_;
  const MoveLimits& lim_;
  bool down_;
  std::vector<TTiedNote>& tied_;
  const SplitOptions& o_;
};

// One staff's set of a measure.
struct StaffSet {
  LayerFrames frames{};
  std::unique_ptr<TNInfo> steps = std::make_unique<TNInfo>();
  std::bitset<kTimeSteps> inOrder;  // the steps sorted since the time steps were built
  int changes = 0;
  int measure = 0;
  int staff = 0;
  EDTMeasureSpec2014 spec{};
  bool loaded = false;
  FilledRests rests;  // the rests as loaded, whose places moved notes may take
};

class SplitRun {
 public:
  SplitRun(const EREGION& region, const SplitOptions& o) : region_(region), o_(o) {}
  ~SplitRun() {
    for (StaffSet& s : current_) FreeLayers(s.frames);
    for (StaffSet& s : previous_) FreeLayers(s.frames);
  }
  SplitRun(const SplitRun&) = delete;
  SplitRun& operator=(const SplitRun&) = delete;

  bool Run() {
    const int list = region_.start.staffList;
    const int slots[2] = {region_.start.slot, region_.start.slot + 1};
    // The staff at each slot of the list is the same in every measure.
    const int staves[2] = {
        FX_SlotToInst(static_cast<int16_t>(slots[0]), static_cast<uint16_t>(list), kVersionCurrent),
        FX_SlotToInst(static_cast<int16_t>(slots[1]), static_cast<uint16_t>(list), kVersionCurrent)};
    for (int m = region_.start.measure; m <= region_.end.measure; ++m) {
      EDTMeasureSpec2014 spec{};
      fx_loadmeasurespec(static_cast<short>(m), spec);
      for (int st = 0; st < 2; ++st) {
        std::swap(previous_[st], current_[st]);
        StaffSet& s = current_[st];
        FreeLayers(s.frames);  // nothing is left here: the previous one was finished
        s.changes = 0;
        s.measure = m;
        s.spec = spec;
        s.staff = staves[st];
        LoadLayers(list, m, slots[st], s.frames, "");
        s.loaded = true;
        s.rests.Note(s.frames);
        PadLayers(s);
        Tidy(s, true);
      }
      const size_t tiedBefore = tied_.size();
      if (!Fill(kUpper) || !Fill(kLower) || !FillEmptyStaff() || !Moves(m)) LeaveAsItWas(m, tiedBefore);
      if (m != region_.start.measure) FinishPrevious();
    }
    for (StaffSet& s : current_)
      if (s.loaded) Finish(s);
    ReportMeasuresLeft();
    return true;
  }

 private:
  // A measure whose time steps cannot be built (more points in time than the
  // table holds, such as a measure thousands of beats long padded with
  // rests): what was done to it is dropped, with the ties whose starts moved
  // there, and the run goes on with the next measure.
  void LeaveAsItWas(int measure, size_t tiedBefore) {
    for (StaffSet& s : current_) {
      FreeLayers(s.frames);
      s.steps->clear();
      s.inOrder.reset();
      s.changes = 0;
      s.loaded = false;
      s.rests.Clear();
    }
    tied_.resize(tiedBefore);
    records_.MeasureLeft(measure);
    left_.push_back(measure);
  }

  // Names the measures left as they were, once at the end of the run; a row
  // of them as a range.
  void ReportMeasuresLeft() const {
    if (left_.empty()) return;
    std::string list;
    for (size_t i = 0; i < left_.size();) {
      size_t last = i;
      while (last + 1 < left_.size() && left_[last + 1] == left_[last] + 1) ++last;
      if (!list.empty()) list += ", ";
      list += std::to_string(left_[i]);
      if (last > i) list += "-" + std::to_string(left_[last]);
      i = last + 1;
    }
    const bool one = left_.size() == 1;
    const std::string english =
        one ? "Smart Split Point left measure " + list + " as it was: the measure is too long or too crowded for it."
            : "Smart Split Point left measures " + list +
                  " as they were: each of them is too long or too crowded for it.";
    const std::string german =
        one ? "Smart Split Point hat Takt " + list +
                  " unver\xE4ndert gelassen: der Takt ist daf\xFCr zu lang oder zu dicht besetzt."
            : "Smart Split Point hat die Takte " + list +
                  " unver\xE4ndert gelassen: jeder davon ist daf\xFCr zu lang oder zu dicht besetzt.";
    _AlertMessage(0, AnsiString(english.c_str()), AnsiString(german.c_str()), 0, 0);
  }

  void FinishPrevious() {
    for (StaffSet& s : previous_)
      if (s.loaded) Finish(s);
  }

  void PadLayers(StaffSet& s) const {
    const int32_t length = FX_GetMeasureDuration(static_cast<int16_t>(s.staff), static_cast<int16_t>(s.measure),
                                                 kVersionCurrent);
    for (EXTGF2005a* frame : s.frames) {
      if (frame == nullptr || frame->entryCount <= 0) continue;
      const int32_t have = FX_GetTGFDuration(frame, kVersionCurrent);
      if (have < length)
        PadRests(*frame, length - have, frame->entryCount, false, false, kLongestPaddingRest, false, false, s.staff);
    }
  }

  // The rest minimiser, voice 2 merged, the voice 1/2 special case, on each
  // layer; `always` runs the minimiser whatever its switches say.
  void Tidy(StaffSet& s, bool always) const {
    for (EXTGF2005a* frame : s.frames) {
      if (frame == nullptr) continue;
      if ((always || o_.expand || o_.resolveTies) && MinimizeRests(*frame, o_.expand, false, o_.resolveTies, s.spec))
        ++s.changes;
      if (o_.mergeV2 && MergeV2WhereOK(frame)) ++s.changes;
      if (o_.expandV1 && HandleV1V2OutsideTuplets(*frame, s.spec)) ++s.changes;
    }
  }

  bool Fill(int st) {
    StaffSet& s = current_[st];
    s.inOrder.reset();
    return FillNInfo(*s.steps, 0, kNoLaterEdu, s.frames, "", false, false, false, false);
  }

  // A staff with nothing in a measure takes rests in the other's rhythm.
  bool FillEmptyStaff() {
    for (int st = 0; st < 2; ++st) {
      StaffSet& empty = current_[st];
      const StaffSet& other = current_[1 - st];
      const bool hasEntries =
          std::any_of(empty.frames.begin(), empty.frames.end(), [](EXTGF2005a* f) { return f && f->entryCount > 0; });
      if (hasEntries || other.steps->stepCount == 0 || empty.frames[0] == nullptr) continue;
      const int32_t length = FX_GetMeasureDuration(static_cast<int16_t>(empty.staff),
                                                   static_cast<int16_t>(empty.measure), kVersionCurrent);
      EXTGF2005a& frame = *empty.frames[0];
      for (int i = 0; i < other.steps->stepCount; ++i) {
        const int32_t from = other.steps->steps[static_cast<size_t>(i)].position;
        const int32_t to =
            i + 1 < other.steps->stepCount ? other.steps->steps[static_cast<size_t>(i + 1)].position : length;
        PadRests(frame, to - from, frame.entryCount, false, false, kLongestPaddingRest, false, false, empty.staff);
      }
      ++empty.changes;
      if (!Fill(st)) return false;
    }
    return true;
  }

  SplitStaff View(StaffSet& s) {
    return {s.frames, s.steps.get(), s.measure, s.staff, s.spec, &s.inOrder, &records_};
  }

  // The step of `other` that sounds at `position`.
  static bool SoundsAt(const TNInfo& steps, int index, int32_t position) {
    const TStepDesc& l = steps.steps[static_cast<size_t>(index)];
    if (l.position > position) return false;
    return index + 1 >= steps.stepCount || position < steps.steps[static_cast<size_t>(index + 1)].position;
  }

  bool Moves(int m) {
    StaffSet& upper = current_[kUpper];
    StaffSet& lower = current_[kLower];
    int moves = 0;
    for (int u = 0; u < upper.steps->stepCount; ++u) {
      for (int l = 0; l < lower.steps->stepCount; ++l) {
        // Downward: the upper step's lowest note into the lower staff.
        while (u < upper.steps->stepCount && l < lower.steps->stepCount && moves < kMovesPerMeasure) {
          const TStepDesc& us = upper.steps->steps[static_cast<size_t>(u)];
          if (!InRegion(m, us.position, region_, upper.staff) || !SoundsAt(*lower.steps, l, us.position) ||
              us.noteCount == 0)
            break;
          SplitStaff source = View(upper);
          SplitStaff destination = View(lower);
          if (!TryMoveNotes(source, destination, u, l, DownwardLimits(o_), true, tied_, o_)) break;
          ++moves;
          upper.changes = 2;
          lower.changes = std::max(lower.changes, 1);
          if (!Fill(kUpper) || !Fill(kLower)) return false;
        }
        // Upward: the lower step's highest note into the upper staff.
        while (u < upper.steps->stepCount && l < lower.steps->stepCount && moves < kMovesPerMeasure) {
          const TStepDesc& ls = lower.steps->steps[static_cast<size_t>(l)];
          if (!InRegion(m, ls.position, region_, lower.staff) || !SoundsAt(*upper.steps, u, ls.position) ||
              ls.noteCount == 0)
            break;
          SplitStaff source = View(lower);
          SplitStaff destination = View(upper);
          if (!TryMoveNotes(source, destination, l, u, UpwardLimits(o_), false, tied_, o_)) break;
          ++moves;
          lower.changes = 2;
          upper.changes = std::max(upper.changes, 1);
          if (!Fill(kUpper) || !Fill(kLower)) return false;
        }
      }
    }
    return true;
  }

  // Finishing a measure: tidy, clear empty layers and voices, tidy again,
  // then save what changed and free every frame.
  void Finish(StaffSet& s) {
    const ScopeGuard release([&] {
      FreeLayers(s.frames);
      s.steps->clear();
      s.inOrder.reset();
      s.loaded = false;
      s.rests.Clear();
    });
    // A staff without changes has not been touched since its tidy after
    // loading, which found nothing to do: tidying the same frames again
    // would find nothing either, so there is nothing to clear or save.
    if (s.changes <= 0) return;
    Tidy(s, true);
    EXTGF2005a* frames[kLayers] = {s.frames[0], s.frames[1], s.frames[2], s.frames[3]};
    ClearEmptyLayersAndVoices(frames, 0, kNoLaterEdu, true, "");
    Tidy(s, false);
    for (EXTGF2005a* frame : s.frames)
      if (frame != nullptr && o_.reduce) FX_ReduceEntries(frame, 1, kVersionCurrent);
    // A moved note filling the time of a rest the tidy took away takes the
    // rest's place; the notes moved here take their records once their
    // frames are saved.
    s.rests.GivePlaces(s.frames, s.staff, s.measure, held_);
    records_.BeforeSave(s.frames, s.staff, s.measure);
    for (EXTGF2005a* frame : s.frames)
      if (frame != nullptr) FX_SaveTGF(frame, kVersionCurrent);
    records_.AfterSave(s.staff, s.measure);
  }

  const EREGION& region_;
  const SplitOptions& o_;
  std::array<StaffSet, 2> current_;
  std::array<StaffSet, 2> previous_;
  std::vector<TTiedNote> tied_;
  std::vector<int> left_;  // the measures left as they were
  const EntryRecordKindsHeld held_ = EntryRecordKindsHeld::Ask();
  MovedNoteRecords records_{held_};
};

bool RunSmartSplitPoint(TMiscKernel& run, int) {
  if (Host.PSelRegion == nullptr) return false;
  return SmartSplitPoint(*Host.PSelRegion, ReadSplitOptions(run.OptionValues));
}

}  // namespace

SplitOptions ReadSplitOptions(const TOptionValues& values) {
  SplitOptions o;
  o.lowestTop = kSplitLowestTop.Value(values);
  o.highestBottom = kSplitHighestBottom.Value(values);
  o.minimumBottom = kSplitMinimumBottom.Value(values);
  o.resolveTies = kSplitResolveTies.Checked(values);
  o.mergeV2 = kSplitMergeV2.Checked(values);
  o.expandV1 = kSplitExpandV1.Checked(values);
  o.reduce = kSplitReduce.Checked(values);
  o.upperInterval = kSplitUpperInterval.Value(values);
  o.lowerInterval = kSplitLowerInterval.Value(values);
  o.upperLeap = kSplitUpperLeap.Value(values);
  o.lowerLeap = kSplitLowerLeap.Value(values);
  o.minimizeIntervals = kSplitMinimizeIntervals.Checked(values);
  o.shorten = kSplitShorten.Checked(values);
  o.shortenTop = kSplitShortenTop.Checked(values);
  o.expand = kSplitExpand.Checked(values);
  o.longerRests = kSplitLongerRests.Checked(values);
  o.longerChords = kSplitLongerChords.Checked(values);
  return o;
}

MoveLimits DownwardLimits(const SplitOptions& o) {
  return {.sourceInterval = o.upperInterval,
          .destinationInterval = o.lowerInterval,
          .minimumDestinationNotes = o.minimumBottom,
          .sourceLeap = o.upperLeap,
          .destinationLeap = o.lowerLeap,
          .sourceLow = o.lowestTop,
          .sourceHigh = 0,
          .destinationLow = 0,
          .destinationHigh = o.highestBottom};
}

MoveLimits UpwardLimits(const SplitOptions& o) {
  return {.sourceInterval = o.lowerInterval,
          .destinationInterval = o.upperInterval,
          .minimumDestinationNotes = 0,
          .sourceLeap = o.lowerLeap,
          .destinationLeap = o.upperLeap,
          .sourceLow = 0,
          .sourceHigh = o.highestBottom,
          .destinationLow = o.lowestTop,
          .destinationHigh = kHighestKey};
}

bool TryMoveNotes(SplitStaff& source, SplitStaff& destination, int sourceStep, int destinationStep,
                  const MoveLimits& limits, bool downward, std::vector<TTiedNote>& tied, const SplitOptions& o) {
  if (source.steps == nullptr || destination.steps == nullptr) return false;
  if (sourceStep < 0 || sourceStep >= source.steps->stepCount || destinationStep < 0 ||
      destinationStep >= destination.steps->stepCount)
    return false;
  return Mover(source, destination, limits, downward, tied, o).Move(sourceStep, destinationStep);
}

bool SmartSplitPoint(const EREGION& region, const SplitOptions& o) {
  if (region.end.slot - region.start.slot != 1) {
    _AlertMessage(0, AnsiString("Please select measures from two staves"),
                  AnsiString("Bitte markieren Sie Takte von zwei Systemen"), 0, 0);
    return false;
  }
  return SplitRun(region, o).Run();
}

ToolSeat SmartSplitPointSeat() { return {.utility = kUtilitySmartSplitPoint, .run = RunSmartSplitPoint}; }

ToolOptionRows SmartSplitPointOptionRows() { return {kUtilitySmartSplitPoint, kOptionRows}; }
