// ChangeDurations and the playback tool's duration pass of the staff walk.
#include "engine/change_durations.h"

#include "engine/misc_kernel.h"
#include "host/per_note_details.h"
#include "model/smart_shapes.h"

namespace {

constexpr int kWholePercent = 100;
constexpr int kOptionAlterDurations = 26;  // "*Alter note durations (except when legato)?"
constexpr int kOptionPercentage = 27;      // "percentage:"

struct DurationPassState : TToolState {
  bool alterDurations = false;
  int percent = 0;
  int slurBalance = 0;  // slurs open in the layer: started minus ended so far
};

bool IsNoteEntry(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0 && entry.noteCount > 0; }

}  // namespace

bool ChangeDurations(EXENTRY& entry, int percent) {
  if (!IsNoteEntry(entry)) return false;
  TPerfData records;
  records.Load(entry);
  const auto change = static_cast<int16_t>(entry.actualDuration * (percent - kWholePercent) / kWholePercent);
  for (EDTPerformanceData& record : records) record.endChange = change;
  if (!records.Save(entry)) return false;
  entry.flags |= kEntryHasPerformanceData;
  return true;
}

bool PrepareDurationPass(TMiscKernel& run, WalkStep&) {
  DurationPassState& state = run.State<DurationPassState>();
  state.alterDurations = run.OptionValues[kOptionAlterDurations].Value != 0;
  state.percent = run.OptionValues[kOptionPercentage].Value;
  return true;
}

void StartDurationPassLayer(TMiscKernel& run, WalkStep&) { run.State<DurationPassState>().slurBalance = 0; }

bool DurationPassEntry(TMiscKernel& run, WalkStep& step) {
  DurationPassState& state = run.State<DurationPassState>();
  EXENTRY& entry = step.Entry();
  bool held = false;
  if (state.alterDurations) {
    held = IsNoteEntry(entry) && (entry.notes[0].flags & kNoteTiedForward) != 0;
    if ((entry.flags2 & kEntry2HasSmartShapes) != 0) state.slurBalance += SmS.GetNetSlurs(entry.entryNumber);
    if (state.slurBalance > 0) held = true;
  }
  bool changed = false;
  if ((entry.flags & kEntryHasArticulations) != 0) {
    bool go = true;
    changed = run.PlaybackArticulation(step.measure, step.staff, step.layer, entry, go, step.concertKey, true);
    if (!go) {
      step.stopRun = true;
      return changed;
    }
  }
  if (state.alterDurations && !held && ChangeDurations(entry, state.percent)) changed = true;
  return changed;
}
