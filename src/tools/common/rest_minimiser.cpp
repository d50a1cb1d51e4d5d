#include "tools/common/rest_minimiser.h"

#include <vector>

#include "host/entry_frames.h"
#include "host/support_keys_windows.h"
#include "tools/common/entry_records.h"
#include "tools/common/tuplet_nesting.h"

namespace {

// Measures whose even beat boundaries take a longer note to cross.
bool HasEvenBeatPairs(int beats) { return beats == 2 || beats == 4 || beats == 6 || beats == 8; }

bool IsNote(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }
bool IsVoice2(const EXENTRY& entry) { return (entry.flags & kEntryVoice2) != 0; }
bool LaunchesVoice2(const EXENTRY& entry) { return (entry.flags & kEntryVoice2Launch) != 0; }
bool Untupleted(const EXENTRY& entry) { return entry.duration == entry.actualDuration; }

// A duration one note can show: a plain value from 32 to 8192 EDU with dots.
bool IsOneWrittenValue(int32_t duration) {
  FTX_EDUDESCRIPTION split;
  return pFTX_SplitEDU(duration, &split, sizeof split) == 0 && split.baseValue > 0 && split.remainder == 0;
}

// Which entries of a frame a tuplet governs. An entry whose written length is
// what it lasts may still lie in one (a tuplet of one note in the time of one,
// or one inside a tuplet that gives it back its time), so the tuplets are read
// when a pair is first about to change, once for the frame, and kept as
// entries outside every tuplet leave it.
class TupletCover {
 public:
  bool Governs(const EXTGF2005a& frame, int index) {
    if (!read_) {
      innermost_ = InnermostTuplets(frame);
      read_ = true;
    }
    return index >= 0 && static_cast<size_t>(index) < innermost_.size() && innermost_[static_cast<size_t>(index)] != 0;
  }
  void Deleted(int index) {
    if (read_ && index >= 0 && static_cast<size_t>(index) < innermost_.size())
      innermost_.erase(innermost_.begin() + index);
  }

 private:
  bool read_ = false;
  std::vector<int> innermost_;
};

bool Minimize(EXTGF2005a& frame, int index, int next, bool expand, bool allowTies, bool resolveTies,
              const EDTMeasureSpec2014& spec, TupletCover& tuplets) {
  bool changed = false;
  while (index >= 0 && next >= 0 && index < frame.entryCount && next < frame.entryCount && index != next) {
    // Read afresh: a deletion may have moved the entries.
    EXENTRY& e = frame.entries[index];
    EXENTRY& f = frame.entries[next];
    if (e.actualDuration == 0 || f.actualDuration == 0 || !IsNote(e)) return changed;
    const bool sameVoice = IsVoice2(e) == IsVoice2(f);
    if (IsNote(f) ? !resolveTies : !expand) return changed;
    const bool tiedIdentical = IsNote(f) && TiedIdenticalEntries(e, f);
    if (IsNote(f) && !tiedIdentical) return changed;
    const bool crossVoice = tiedIdentical && !sameVoice && IsVoice2(e) && !IsVoice2(f) && !LaunchesVoice2(f);
    if (LaunchesVoice2(f) || !(sameVoice || crossVoice)) return changed;
    if (!Untupleted(e) || !Untupleted(f)) return changed;

    const int32_t sum = e.duration + f.duration;
    const bool absorb = IsOneWrittenValue(sum) && CanCross(sum, e.position, spec);
    const bool tie = !absorb && allowTies && !IsNote(f) && f.position == e.position + e.actualDuration;
    // Lengthening a note of a tuplet, taking an entry out of one or tying
    // into it would leave the tuplet otherwise than written. Asked only where
    // the pair is about to change.
    if (!(absorb || tie) || tuplets.Governs(frame, index) || tuplets.Governs(frame, next)) return changed;
    if (absorb) {
      e.duration = static_cast<int16_t>(sum);
      e.actualDuration = sum;
      const bool tiedOn = IsNote(f) && f.noteCount > 0 && (f.notes[0].flags & kNoteTiedForward) != 0;
      if (!tiedOn) {
        for (int n = 0; n < e.noteCount && n < kMaxNotesPerEntry; ++n) e.notes[n].flags &= ~kNoteTiedForward;
      }
      if (sameVoice) {
        FX_DeleteEXENTRY_PreservingEnharmonics(&frame, next, 1);
        tuplets.Deleted(next);
      } else {
        f.flags &= ~kEntryHasNotes;
        ClearAllNotes(f);
        // What its notes carried goes with them.
        DropRecordsOfNotesGone(f);
      }
      changed = true;
      continue;
    }
    f.flags = (f.flags | kEntryHasNotes) & ~kEntryFloatingRest;
    f.noteCount = e.noteCount;
    for (int n = 0; n < kMaxNotesPerEntry; ++n) f.notes[n] = n < e.noteCount ? e.notes[n] : EXNOTE{};
    for (int n = 0; n < e.noteCount && n < kMaxNotesPerEntry; ++n) {
      e.notes[n].flags |= kNoteTiedForward;
      f.notes[n].flags |= kNoteTiedBackward;
    }
    return true;
  }
  return changed;
}

}  // namespace

bool CanCross(int32_t duration, int32_t position, const EDTMeasureSpec2014& spec) {
  const int32_t beat = spec.beatDuration;
  if (beat < 1) return true;
  const int32_t halfBeat = beat / 2 > 0 ? beat / 2 : 1;
  for (int i = 1; i < spec.beats; ++i) {
    const int32_t boundary = i * beat;
    if (boundary <= position || boundary >= position + duration) continue;
    const bool ok = HasEvenBeatPairs(spec.beats) && i % 2 == 0
                        ? duration >= 2 * beat && position % beat == 0
                        : duration >= beat && position % halfBeat == 0;
    if (!ok) return false;
  }
  return true;
}

bool MinimizeRests(EXTGF2005a& frame, int index, int next, bool expand, bool allowTies, bool resolveTies,
                   const EDTMeasureSpec2014& spec) {
  TupletCover tuplets;
  return Minimize(frame, index, next, expand, allowTies, resolveTies, spec, tuplets);
}

bool MinimizeRests(EXTGF2005a& frame, bool expand, bool allowTies, bool resolveTies, const EDTMeasureSpec2014& spec) {
  bool changed = false;
  TupletCover tuplets;  // one reading for the frame: the changes keep it true
  for (int i = 0; i + 1 < frame.entryCount; ++i) {
    int j = i + 1;
    if (LaunchesVoice2(frame.entries[i])) {
      while (j < frame.entryCount && IsVoice2(frame.entries[j])) ++j;
      if (j >= frame.entryCount) continue;
    }
    if (Minimize(frame, i, j, expand, allowTies, resolveTies, spec, tuplets)) changed = true;
  }
  return changed;
}
