// The measure-major walk: measure by measure, staff by staff, shown layer by
// shown layer, entry by entry, handing each entry to the running utility's
// hooks. Only changed frames are saved; every loaded frame is freed.
#include <random>

#include "engine/measure_walk.h"
#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "engine/tool_seats.h"
#include "host/fx_delete_entries.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "host/window_state.h"

namespace {

constexpr int kLayers = 4;
constexpr int16_t kLoadOption = 1;
constexpr int kRandomRange = 10000;

}  // namespace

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

bool TMiscKernel::MainLoop(int) {
  if (PSelRegion == nullptr) return false;
  const EREGION region = *PSelRegion;

  static std::minstd_rand randomSource{std::random_device{}()};
  RandomB = static_cast<double>(randomSource() % kRandomRange) / kRandomRange;

  const ToolSeat* seat = SeatOf(Utility);
  const EntryHook hook = seat != nullptr ? seat->entryHook : nullptr;
  const bool needsKeys = seat != nullptr && seat->needsKeys;
  const bool needsStaffSpec = seat != nullptr && seat->needsStaffSpec;

  bool cancelled = false;
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    CurrentMeasure = m;
    if (FX_MassEditProgress(MassEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent) == 0) {
      cancelled = true;
      break;
    }
    const int32_t measureDuration = FX_GetMeasureDuration(0, static_cast<int16_t>(m), kVersionCurrent);
    fx_loadmeasurespec(static_cast<short>(m), MeasureSpec);

    for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
      WalkStep step;
      step.measure = m;
      step.slot = slot;
      step.staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
      int32_t lo = 0;
      int32_t hi = kEndOfMeasure;
      HandlePartialMeasureSelection(m, step.staff, region, lo, hi, measureDuration);
      if (needsStaffSpec) fx_loadcurrstaffspec(step.staff, m, 0, step.staffSpec);
      if (needsKeys) {
        const auto measure = static_cast<int16_t>(m);
        const auto staff = static_cast<int16_t>(step.staff);
        step.concertKey = FX_GetKeySig(measure, staff, 0, 0, kVersionCurrent);
        step.shownKey = FX_GetKeySig(measure, staff, transposed ? 1 : 0, 0, kVersionCurrent);
      }

      for (int layer = 0; layer < kLayers; ++layer) {
        if (!QD_GetShowLayer(layer)) continue;
        LoadedFrame frame(FX_LoadTGF(region.start.staffList, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                     static_cast<int16_t>(layer), kLoadOption, kVersionCurrent));
        if (frame.get() == nullptr) continue;
        step.layer = layer;
        step.frame = frame.get();
        const bool changed = VisitFrameEntries(*this, *frame.get(), lo, hi, [&](EXENTRY& entry) {
          if (hook == nullptr) return false;
          step.index = static_cast<int>(&entry - step.frame->entries);
          return hook(*this, step);
        });
        if (changed) FX_SaveTGF(frame.get(), kVersionCurrent);
      }
    }
  }
  return !cancelled;
}
