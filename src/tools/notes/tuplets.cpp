// Tuplets: at each tuplet start, a beam break before it and before the entry
// right after the tuplet, and the two tuplets merged when they are of one
// kind and their sums reduce.
#include "tools/notes/tuplets.h"

#include <cstdint>

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/durations.h"
#include "host/fx_records.h"

namespace {

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kMerge{"merge", 0, u"Merge tuplets?"};
constexpr CheckRow kSeparate{"separate", 1, u"Separate beamed tuplets?"};
constexpr OptionRow kOptionRows[] = {kMerge, kSeparate};

// Tuplets' options, read by field once a run.
struct TupletOptions {
  bool merge = true;
  bool separate = true;

  static TupletOptions Read(const TOptionValues& values) {
    TupletOptions options;
    options.merge = kMerge.Checked(values);
    options.separate = kSeparate.Checked(values);
    return options;
  }
};

struct TupletState : TToolState {
  TupletOptions options;
};

void BeginTuplets(TMiscKernel& run) { run.State<TupletState>().options = TupletOptions::Read(run.OptionValues); }

// EDU the tuplet spans: its second count of its second unit.
int32_t Span(const EDTTuplet2005& tuplet) { return int32_t{tuplet.inTheTimeOf} * tuplet.referenceUnit; }

// Counts and units all above 0: damaged records are never merged.
bool Sound(const EDTTuplet2005& tuplet) {
  return tuplet.count > 0 && tuplet.unit > 0 && tuplet.inTheTimeOf > 0 && tuplet.referenceUnit > 0;
}

// One kind: equal units and equal ratios (compared crosswise, without division).
bool SameKind(const EDTTuplet2005& a, const EDTTuplet2005& b) {
  return a.unit == b.unit && a.referenceUnit == b.referenceUnit &&
         int64_t{a.count} * b.inTheTimeOf == int64_t{b.count} * a.inTheTimeOf;
}

// Merges `next` into `first` when the summed counts share a power of two:
// both counts halved as long as both are even, both units multiplied by the
// factor. False (nothing changed) when the factor stays 1, and when a unit
// multiplied would pass what the record's field holds.
bool Merge(EDTTuplet2005& first, const EDTTuplet2005& next) {
  int32_t notes = int32_t{first.count} + next.count;
  int32_t inTheTimeOf = int32_t{first.inTheTimeOf} + next.inTheTimeOf;
  int32_t factor = 1;
  while (notes % 2 == 0 && inTheTimeOf % 2 == 0) {
    notes /= 2;
    inTheTimeOf /= 2;
    factor *= 2;
  }
  if (factor < 2) return false;
  if (int64_t{first.unit} * factor > kLongestNotatedDuration ||
      int64_t{first.referenceUnit} * factor > kLongestNotatedDuration)
    return false;
  first.count = static_cast<int16_t>(notes);
  first.inTheTimeOf = static_cast<int16_t>(inTheTimeOf);
  first.unit = static_cast<int16_t>(first.unit * factor);
  first.referenceUnit = static_cast<int16_t>(first.referenceUnit * factor);
  return true;
}

}  // namespace

bool MergeTuplets(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasTuplets) == 0) return false;
  EDTTuplet2005 tuplet{};
  if (!fx_loadtuplet(entry.entryNumber, 0, tuplet)) return false;
  const TupletOptions& options = run.State<TupletState>().options;
  bool changed = false;
  if (options.separate) {
    entry.flags |= kEntryBeamStart;
    changed = true;
  }
  const int32_t end = entry.position + Span(tuplet);
  const int32_t measureDuration =
      FX_GetMeasureDuration(static_cast<int16_t>(step.staff), static_cast<int16_t>(step.measure), kVersionCurrent);
  if (end >= measureDuration) return changed;

  for (int j = step.index + 1; j < step.frame->entryCount; ++j) {
    EXENTRY& next = step.frame->entries[j];
    if (next.position > end) break;
    if (next.position < end) continue;
    if (options.separate) {
      next.flags |= kEntryBeamStart;
      changed = true;
    }
    EDTTuplet2005 following{};
    if (!fx_loadtuplet(next.entryNumber, 0, following)) break;
    if (options.merge && Sound(tuplet) && Sound(following) && next.position + Span(following) <= measureDuration &&
        SameKind(tuplet, following) && Merge(tuplet, following)) {
      fx_savetuplet(entry.entryNumber, 0, tuplet);
      fx_deleteentrydetail(kTagTuplet, next.entryNumber, 0);
      next.flags &= ~(kEntryHasTuplets | kEntryBeamStart);
      changed = true;
    }
    break;
  }
  return changed;
}

ToolSeat TupletsSeat() {
  return {.utility = kUtilityTuplets, .kind = RunKind::MeasureWalk, .beginRun = BeginTuplets, .entryHook = MergeTuplets};
}

ToolOptionRows TupletsOptionRows() { return {kUtilityTuplets, kOptionRows}; }
