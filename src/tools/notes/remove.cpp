#include "tools/notes/remove.h"

#include <random>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "tools/marks/custom_flag.h"

namespace {

constexpr int kPageAdjustments = 1;
constexpr int kPageNotes = 2;
constexpr int kPageStemsOrRests = 3;

// Remove's options, read by field once a run.
struct RemoveOptions {
  bool floatRests = false;        // 0 "Vertical displacements from rests"
  bool horizontalOffsets = false; // 1 "Horizontal displacements from entries"
  bool stemAlterations = false;   // 2 "Stem length and position alterations"
  bool beamAlterations = false;   // 3 "Beam angle alterations"
  bool convertNotes = false;      // 4 "Convert notes to rests"
  int leftPercentage = 100;       // 5 "Left percentage (100=all)"
  int rightPercentage = 100;      // 6 "Right percentage (100=all)"
  bool removeStems = false;       // 7 "Remove stems"
  bool unbeam = true;             // 8 "... and unbeam so only noteheads are left?"
  bool hiddenRests = false;       // 9 "Remove hidden rests"

  static RemoveOptions Read(const TData (&values)[30]) {
    RemoveOptions o;
    o.floatRests = values[0].Value == 1;
    o.horizontalOffsets = values[1].Value != 0;
    o.stemAlterations = values[2].Value != 0;
    o.beamAlterations = values[3].Value != 0;
    o.convertNotes = values[4].Value == 1;
    o.leftPercentage = values[5].Value;
    o.rightPercentage = values[6].Value;
    o.removeStems = values[7].Value == 1;
    o.unbeam = values[8].Value == 1;
    o.hiddenRests = values[9].Value == 1;
    return o;
  }
};

struct RemoveState : TToolState {
  RemoveOptions options;
};

void BeginRemove(TMiscKernel& run) { run.State<RemoveState>().options = RemoveOptions::Read(run.OptionValues); }

bool IsNote(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }

// A whole number from 0 to 99, fresh for every note.
int Chance() {
  static std::minstd_rand source{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 99)(source);
}

}  // namespace

int RemovePercentage(int left, int right, int measure, int firstMeasure, int lastMeasure) {
  if (lastMeasure == firstMeasure) return static_cast<int>((int64_t{left} + right) / 2);
  return static_cast<int>(left + (int64_t{right} - left) * (measure - firstMeasure) / (lastMeasure - firstMeasure));
}

bool Remove(TMiscKernel& run, WalkStep& step) {
  const RemoveOptions& o = run.State<RemoveState>().options;
  EXENTRY& entry = step.Entry();
  const int page = run.Mode;
  if (page == kPageStemsOrRests && o.hiddenRests && !IsNote(entry) && (entry.flags & kEntryHidden) != 0) {
    run.DeleteEntry = true;
    return true;
  }
  bool changed = false;
  if (page == kPageNotes && o.convertNotes && IsNote(entry)) {
    const int p = RemovePercentage(o.leftPercentage, o.rightPercentage, run.CurrentMeasure,
                                   step.region.start.measure, step.region.end.measure);
    // 0 % keeps every note, 100 % converts every one.
    if (Chance() < p) {
      entry.noteCount = 0;
      entry.flags &= ~kEntryHasNotes;
      changed = true;
    }
  }
  if (page == kPageStemsOrRests && o.removeStems && IsNote(entry)) {
    SetCustomFlag(entry, 0, true, true);
    if (o.unbeam) {
      entry.flags |= kEntryBeamStart;
      if (EXENTRY* next = step.Next()) next->flags |= kEntryBeamStart;
    }
    changed = true;
  }
  if (page != kPageAdjustments) return changed;
  if (o.floatRests && !IsNote(entry) && (entry.flags & kEntryFloatingRest) == 0 && entry.noteCount == 1) {
    entry.noteCount = 0;
    entry.flags |= kEntryFloatingRest;
    changed = true;
  }
  if (o.horizontalOffsets) {
    entry.hOffset = 0;
    changed = true;
  }
  // Deleting details leaves the frame as it is.
  if ((entry.flags & kEntryHasStemDetails) != 0) {
    if (o.stemAlterations) fx_deleteentrydetail(kTagStemAlteration, entry.entryNumber, 0);
    if (o.beamAlterations) {
      fx_deleteentrydetail(kTagBeamAlterationUp, entry.entryNumber, 0);
      fx_deleteentrydetail(kTagBeamAlterationDown, entry.entryNumber, 0);
    }
  }
  return changed;
}

ToolSeat RemoveSeat() {
  return {.utility = kUtilityRemove, .kind = RunKind::MeasureWalk, .beginRun = BeginRemove, .entryHook = Remove};
}
