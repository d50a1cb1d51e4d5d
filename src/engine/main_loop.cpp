// The measure-major walk: measure by measure, staff by staff, shown layer by
// shown layer, entry by entry, calling the running utility's seat at fixed
// points. Only changed frames are saved; every loaded frame is freed, on
// every path.
#include <memory>
#include <random>
#include <vector>

#include "engine/measure_walk.h"
#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "engine/tool_seats.h"
#include "host/fx_delete_entries.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "host/window_state.h"
#include "model/staff_systems.h"

namespace {

constexpr int kLayers = 4;
constexpr int16_t kLoadOption = 1;
constexpr int kRandomRange = 10000;
constexpr int16_t kNoReduceOption = 0;

// How a frame's entry loop ended: at the frame's end, with the run stopped
// by a hook, or with the frame gone (a hook reloaded it and it did not load).
enum class FrameOutcome { Done, StopRun, FrameGone };

// The entries of the step's frame, each handed to the seat's hook (step 5).
// Hooks may insert and delete entries and move the index; they end the
// entry's hooks, the frame or the run through the step's controls.
FrameOutcome RunEntries(TMiscKernel& run, const ToolSeat& seat, WalkStep& step, bool& changed) {
  const EntryHook hook = seat.entryHook;
  const bool noteEntriesOnly = seat.noteEntriesOnly;
  // Without an entry hook nothing can act on an entry: the loop is skipped.
  if (hook == nullptr) {
    step.index = step.frame->entryCount;
    run.DeleteEntry = false;
    return FrameOutcome::Done;
  }
  for (step.index = 0; step.index < step.frame->entryCount; ++step.index) {
    const EXENTRY& entry = step.Entry();
    if (entry.position < step.lo || entry.position > step.hi) continue;
    if (noteEntriesOnly && (entry.flags & kEntryHasNotes) == 0) continue;
    run.DeleteEntry = false;
    step.endEntryHooks = false;
    if (hook != nullptr && hook(run, step)) changed = true;
    if (step.frame == nullptr) return FrameOutcome::FrameGone;
    if (step.stopRun) return FrameOutcome::StopRun;
    if (step.endFrame) break;
    if (step.endEntryHooks) continue;
    if (run.DeleteEntry) {
      run.DeleteEntry = false;
      if (FX_DeleteEXENTRY_PreservingEnharmonics(step.frame, step.index, 1)) {
        --step.index;
        changed = true;
      }
    }
  }
  run.DeleteEntry = false;
  return FrameOutcome::Done;
}

// One layer's frame: loaded, its start, its entries, its end, saved when
// changed (reduced first when a hook asked), freed on every path (step 3.6
// and step 7).
FrameOutcome RunFrame(TMiscKernel& run, const ToolSeat& seat, WalkStep& step) {
  LoadedFrame frame(FX_LoadTGF(step.region.start.staffList, static_cast<int16_t>(step.slot),
                               static_cast<int16_t>(step.measure), static_cast<int16_t>(step.layer), kLoadOption,
                               kVersionCurrent));
  if (frame.get() == nullptr) return FrameOutcome::Done;
  step.holder = &frame;
  step.frame = frame.get();
  step.reduce = false;
  step.endFrame = false;
  bool changed = false;
  if (seat.frameStart != nullptr && seat.frameStart(run, step)) changed = true;
  const FrameOutcome outcome = RunEntries(run, seat, step, changed);
  if (outcome == FrameOutcome::Done) {
    if (seat.frameEnd != nullptr && seat.frameEnd(run, step)) changed = true;
    if (changed) {
      if (step.reduce) FX_ReduceEntries(step.frame, kNoReduceOption, kVersionCurrent);
      FX_SaveTGF(step.frame, kVersionCurrent);
    }
  }
  step.frame = nullptr;
  step.holder = nullptr;
  // A frame that is gone (nothing saved, nothing left to free) ends only its
  // layer: the walk goes on with the next one.
  return outcome == FrameOutcome::FrameGone ? FrameOutcome::Done : outcome;
}

// The staff of each slot of the walk's region, asked once a walk: the walk
// changes no staff list.
class SlotStaves {
 public:
  explicit SlotStaves(const EREGION& region) : region_(region) {}
  int Of(int slot) {
    const int index = slot - region_.start.slot;
    if (index < 0) return Ask(slot);
    if (static_cast<size_t>(index) >= staves_.size()) staves_.resize(static_cast<size_t>(index) + 1, kNotAsked);
    int& staff = staves_[static_cast<size_t>(index)];
    if (staff == kNotAsked) staff = Ask(slot);
    return staff;
  }

 private:
  static constexpr int kNotAsked = -1;
  int Ask(int slot) const {
    return FX_SlotToInst(static_cast<int16_t>(slot), region_.start.staffList, kVersionCurrent);
  }
  const EREGION& region_;
  std::vector<int> staves_;
};

// One staff of the measure: its limits, spec and keys, then the seat's staff
// step or the shown layers (step 3).
FrameOutcome RunStaff(TMiscKernel& run, const ToolSeat& seat, WalkStep& step, SlotStaves& staves) {
  const EREGION& region = step.region;
  step.staff = staves.Of(step.slot);
  HandlePartialMeasureSelection(step.measure, step.staff, region, step.lo, step.hi, step.measureDuration);
  if (seat.needsStaffSpec) fx_loadcurrstaffspec(step.staff, step.measure, 0, step.staffSpec);
  if (seat.staffStep != nullptr) {
    seat.staffStep(run, step);
    return FrameOutcome::Done;
  }
  if (seat.needsKeys) {
    const auto measure = static_cast<int16_t>(step.measure);
    const auto staff = static_cast<int16_t>(step.staff);
    step.concertKey = FX_GetKeySig(measure, staff, 0, 0, kVersionCurrent);
    // In concert pitch the key shown is the concert key: the same question.
    step.shownKey =
        Runs.transposed ? FX_GetKeySig(measure, staff, 1, 0, kVersionCurrent) : step.concertKey;
  }
  for (step.layer = 0; step.layer < kLayers; ++step.layer) {
    if (!step.shownLayers[static_cast<size_t>(step.layer)]) continue;
    if (RunFrame(run, seat, step) == FrameOutcome::StopRun) return FrameOutcome::StopRun;
  }
  return FrameOutcome::Done;
}

}  // namespace

void WalkStep::ReplaceFrame(EXTGF2005a* replacement) {
  if (holder != nullptr) holder->Reset(replacement);
  frame = replacement;
}

void HandlePartialMeasureSelection(int measure, int staff, const EREGION& region, int32_t& lo, int32_t& hi,
                                   int32_t measureDuration) {
  lo = 0;
  hi = kEndOfMeasure;
  const bool first = measure == region.start.measure;
  const bool last = measure == region.end.measure;
  if (!first && !last) return;
  const int64_t own = SafeGetMeasureDuration(static_cast<short>(staff), static_cast<short>(measure));
  const int64_t score =
      measureDuration != 0 ? measureDuration : SafeGetMeasureDuration(0, static_cast<short>(measure));
  if (score == 0) return;
  if (first) lo = static_cast<int32_t>(own * region.start.position / score);
  if (last && region.end.position != kEndOfMeasure) hi = static_cast<int32_t>(own * region.end.position / score);
}

bool VisitFrameEntries(TMiscKernel& run, EXTGF2005a& frame, int32_t lo, int32_t hi,
                       const std::function<bool(EXENTRY&)>& hook) {
  bool changed = false;
  for (int i = 0; i < frame.entryCount; ++i) {
    run.DeleteEntry = false;
    // The entry array may move when an entry is deleted: index it afresh.
    EXENTRY& entry = frame.entries[i];
    if (entry.position < lo || entry.position > hi) continue;
    changed |= hook(entry);
    if (run.DeleteEntry) {
      run.DeleteEntry = false;
      if (FX_DeleteEXENTRY_PreservingEnharmonics(&frame, i, 1)) {
        --i;
        changed = true;
      }
    }
  }
  return changed;
}

bool TMiscKernel::MainLoop(int passCode) { return MainLoop(passCode, SeatOrEmpty(Utility)); }

bool TMiscKernel::MainLoop(int passCode, const ToolSeat& seat) {
  if (Host.PSelRegion == nullptr) return false;

  WalkStep step;
  step.passCode = passCode;
  step.region = *Host.PSelRegion;
  const EREGION& region = step.region;
  // The view's layers cannot change while the walk runs.
  for (int layer = 0; layer < kLayers; ++layer) step.shownLayers[static_cast<size_t>(layer)] = QD_GetShowLayer(layer);

  // Preparation (step 1).
  std::unique_ptr<TStaffSystems> systems;
  if (seat.needsStaffSystems) systems = std::make_unique<TStaffSystems>();
  step.systems = systems.get();
  if (seat.prepareWalk != nullptr && !seat.prepareWalk(*this, step)) return false;
  static std::minstd_rand randomSource{std::random_device{}()};
  RandomB = static_cast<double>(randomSource() % kRandomRange) / kRandomRange;

  const bool writesLines = seat.resultLines != nullptr && seat.resultLines(passCode);
  const bool visitsStaves = seat.staffStep != nullptr || seat.frameStart != nullptr || seat.entryHook != nullptr ||
                            seat.frameEnd != nullptr;
  ResultRanges results(region.end.measure, [this](const std::string& line) { ListAdd(AnsiString(line)); });
  step.results = &results;

  SlotStaves staves(region);
  bool cancelled = false;
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    CurrentMeasure = m;
    step.measure = m;
    step.found = false;
    step.missingMeasure = 0;
    step.measureChanged = false;
    if (FX_MassEditProgress(MassEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent) == 0) {
      cancelled = true;
      break;
    }
    step.measureDuration = FX_GetMeasureDuration(0, static_cast<int16_t>(m), kVersionCurrent);
    step.system = systems != nullptr ? systems->GetSystemOfMeasure(m) : 0;
    step.measureSpecLoaded = fx_loadmeasurespec(static_cast<short>(m), MeasureSpec);
    if (step.measureSpecLoaded) {
      bool skip = false;
      if (seat.measureStep != nullptr)
        seat.measureStep(*this, step, skip);
      else
        DoMeasureStuff(skip, 0);
      if (skip) continue;
    }
    if (seat.measureStart != nullptr) seat.measureStart(*this, step);

    // A seat without staff, frame or entry hooks (the spacing tools) has
    // nothing to do in the staves: their frames are not loaded.
    if (visitsStaves)
      for (step.slot = region.start.slot; step.slot <= region.end.slot; ++step.slot)
        if (RunStaff(*this, seat, step, staves) == FrameOutcome::StopRun) return true;

    if (writesLines) results.EndMeasure(m, step.found, step.missingMeasure);
    if (step.measureChanged) {
      if (ChangedFrom == 0) ChangedFrom = m;
      if (m > ChangedTo) ChangedTo = m;
    }
  }

  if (seat.epilogue != nullptr) seat.epilogue(*this, step);
  return !cancelled;
}
