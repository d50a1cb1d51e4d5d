/*
 * Shortens runs of rests by editing the frame's entries in place. The outer loop walks entries and
 * time steps side by side, so both must be in ascending position, and offers neighbouring pairs to
 * CombineRests. That function makes the checks on the pair itself, then grows one entry and
 * deletes the other.
 */
#include "tools/parts/rest_optimiser.h"

#include <cstdint>

#include "host/durations.h"
#include "host/entry_frames.h"
#include "host/fx_records.h"
#include "model/time_steps.h"

namespace {

constexpr int kFiveUnits = 5;   // 5 x unit needs a tie
constexpr int kMostUnits = 8;   // more units than 8 need a tie
constexpr int64_t kRatioScale = 10000;
constexpr uint32_t kEntryMarks = kEntryHasArticulations | kEntryHasLyrics;

bool IsNote(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }
bool IsVoice2(const EXENTRY& entry) { return (entry.flags & kEntryVoice2) != 0; }
bool HasTuplet(const EXENTRY& entry) { return (entry.flags & kEntryHasTuplets) != 0; }

// Actual over nominal length in ten-thousandths, truncated: 341 over 512 gives 6660, while 342
// over 512 gives 6679 and no longer matches. A zero duration divides by 1 instead.
int64_t TupletRatio(const EXENTRY& entry) {
  return int64_t{entry.actualDuration} * kRatioScale / (entry.duration != 0 ? entry.duration : 1);
}

bool ShowableAsOneRest(int32_t duration) {
  int count = 0;
  int unit = 1;
  CalcNumDen(duration, count, unit);
  return count > 0 && count != kFiveUnits && count <= kMostUnits;
}

// The step at or after `position`, from `cursor` on; stepCount when none.
int StepAtOrAfter(const TNInfo& steps, int cursor, int32_t position) {
  while (cursor < steps.stepCount && steps.steps[static_cast<size_t>(cursor)].position < position) ++cursor;
  return cursor;
}

bool Marked(const TNInfo& steps, int step) {
  return step < steps.stepCount && steps.steps[static_cast<size_t>(step)].extractionRest != 0;
}

}  // namespace

bool CombineRests(EXTGF2005a& frame, int index, const EDTMeasureSpec& spec, bool clearMarks, bool keepFirst) {
  if (index < 0 || index + 1 >= frame.entryCount) return false;
  EXENTRY& a = frame.entries[index];
  EXENTRY& b = frame.entries[index + 1];
  if (IsNote(a) || IsNote(b) || IsVoice2(a) != IsVoice2(b)) return false;
  const int32_t sum = a.duration + b.duration;
  if (!ShowableAsOneRest(sum)) return false;
  if (TupletRatio(a) != TupletRatio(b)) return false;
  const int32_t beat = spec.beatDuration;
  if (beat < 1) return false;
  // With a beat of 1024, rests of 512 at 512 and 1024 cross a beat but sum to 1024, so they pass;
  // 512 followed by 1024 sums to 1536 and is refused.
  if (a.position / beat != b.position / beat && sum % beat != 0) return false;
  if (keepFirst) {
    a.duration = static_cast<int16_t>(sum);
    a.actualDuration += b.actualDuration;
    if (clearMarks) a.flags &= ~kEntryMarks;
    // Deleting comes last because a and b refer into the frame's entries.
    FX_DeleteEXENTRY_PreservingEnharmonics(&frame, index + 1, 1);
  } else {
    b.position = a.position;
    b.duration = static_cast<int16_t>(sum);
    b.actualDuration += a.actualDuration;
    FX_DeleteEXENTRY_PreservingEnharmonics(&frame, index, 1);
  }
  return true;
}

void OptimizeRests(int measure, EXTGF2005a& frame, const TNInfo& steps) {
  EDTMeasureSpec spec{};
  fx_loadmeasurespec(static_cast<short>(measure), spec);
  OptimizeRests(spec, frame, steps);
}

void OptimizeRests(const EDTMeasureSpec& spec, EXTGF2005a& frame, const TNInfo& steps) {
  if ((spec.flags8 & kMeasureCompoundTime) != 0) return;
  // Each merge removes an entry, so the passes must end. A rest grown in one pass can grow again
  // in the next.
  for (bool merged = true; merged;) {
    merged = false;
    int cursor = 0;
    for (int i = 0; i < frame.entryCount; ++i) {
      // Where the search for the previous entry stopped, used below to tell whether that entry's
      // step is marked.
      const int before = cursor;
      const int32_t position = frame.entries[i].position;
      cursor = StepAtOrAfter(steps, cursor, position);
      if (cursor >= steps.stepCount || steps.steps[static_cast<size_t>(cursor)].position != position ||
          !Marked(steps, cursor))
        continue;
      // Equal ratios alone would let two adjacent tuplets merge, hence the separate flag test.
      if (i > 0 && !HasTuplet(frame.entries[i]) && CombineRests(frame, i - 1, spec, Marked(steps, before), true))
        merged = true;
      if (i + 1 < frame.entryCount && !HasTuplet(frame.entries[i + 1])) {
        const int after = StepAtOrAfter(steps, cursor, frame.entries[i + 1].position);
        // An unmarked following rest survives with its own flags.
        if (CombineRests(frame, i, spec, true, Marked(steps, after))) merged = true;
      }
    }
  }
}
