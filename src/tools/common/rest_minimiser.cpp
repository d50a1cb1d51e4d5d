#include "tools/common/rest_minimiser.h"

#include "host/entry_frames.h"
#include "host/support_keys_windows.h"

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
    if (IsOneWrittenValue(sum) && CanCross(sum, e.position, spec)) {
      e.duration = static_cast<int16_t>(sum);
      e.actualDuration = sum;
      const bool tiedOn = IsNote(f) && f.noteCount > 0 && (f.notes[0].flags & kNoteTiedForward) != 0;
      if (!tiedOn) {
        for (int n = 0; n < e.noteCount && n < kMaxNotesPerEntry; ++n) e.notes[n].flags &= ~kNoteTiedForward;
      }
      if (sameVoice) {
        FX_DeleteEXENTRY_PreservingEnharmonics(&frame, next, 1);
      } else {
        f.flags &= ~kEntryHasNotes;
        ClearAllNotes(f);
      }
      changed = true;
      continue;
    }
    if (allowTies && !IsNote(f) && f.position == e.position + e.actualDuration) {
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
  return changed;
}

bool MinimizeRests(EXTGF2005a& frame, bool expand, bool allowTies, bool resolveTies, const EDTMeasureSpec2014& spec) {
  bool changed = false;
  for (int i = 0; i + 1 < frame.entryCount; ++i) {
    int j = i + 1;
    if (LaunchesVoice2(frame.entries[i])) {
      while (j < frame.entryCount && IsVoice2(frame.entries[j])) ++j;
      if (j >= frame.entryCount) continue;
    }
    if (MinimizeRests(frame, i, j, expand, allowTies, resolveTies, spec)) changed = true;
  }
  return changed;
}
