// The measure-major walk: measure by measure, staff by staff, shown layer by
// shown layer, entry by entry, handing each entry to the running utility's
// hooks. Only changed frames are saved; every loaded frame is freed.
#include <initializer_list>
#include <algorithm>
#include <random>

#include "engine/measure_walk.h"
#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "frame/globals.h"
#include "host/fx_delete_entries.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "host/window_state.h"

namespace {

constexpr int kUtilityReplacePitches = 69;
constexpr int kUtilityTranspose = 82;
constexpr int kLayers = 4;
constexpr int16_t kLoadOption = 1;
constexpr int kRandomRange = 10000;

bool In(int utility, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), utility) != set.end();
}

bool NeedsKeys(int u) { return In(u, {20, 32, 57, 60, 61, 63, 65, 67, 69, 76, 82}); }

// Everything the hooks of one staff see besides the entry.
struct StaffContext {
  int measure = 0;
  int staff = 0;
  uint16_t concertKey = 0;
  uint16_t shownKey = 0;
  EDTStaffSpec2014 staffSpec{};
};

// Rows of the hook table: each row runs for its utility only; true = changed.
bool RunEntryHooks(TMiscKernel& run, const StaffContext& ctx, EXENTRY& entry) {
  bool changed = false;
  if (run.Utility == kUtilityReplacePitches)
    changed |= run.ReplacePitches(entry, ctx.concertKey, ctx.shownKey, ctx.staffSpec);
  if (run.Utility == kUtilityTranspose && (entry.flags & kEntryHasNotes) != 0)
    changed |= run.Transpose(ctx.measure, ctx.staff, entry, ctx.concertKey, ctx.shownKey);
  return changed;
}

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
      StaffContext ctx;
      ctx.measure = m;
      ctx.staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
      int32_t lo = 0;
      int32_t hi = kEndOfMeasure;
      HandlePartialMeasureSelection(m, ctx.staff, region, lo, hi, measureDuration);
      if (Utility == kUtilityReplacePitches) fx_loadcurrstaffspec(ctx.staff, m, 0, ctx.staffSpec);
      if (NeedsKeys(Utility)) {
        ctx.concertKey = FX_GetKeySig(static_cast<int16_t>(m), static_cast<int16_t>(ctx.staff), 0, 0, kVersionCurrent);
        ctx.shownKey = FX_GetKeySig(static_cast<int16_t>(m), static_cast<int16_t>(ctx.staff), transposed ? 1 : 0, 0,
                                    kVersionCurrent);
      }
      PlaybackLayers = 0;

      for (int layer = 0; layer < kLayers; ++layer) {
        if (!QD_GetShowLayer(layer)) continue;
        LoadedFrame frame(FX_LoadTGF(region.start.staffList, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                     static_cast<int16_t>(layer), kLoadOption, kVersionCurrent));
        if (frame.get() == nullptr) continue;
        const bool changed = VisitFrameEntries(*this, *frame.get(), lo, hi, [&](EXENTRY& entry) {
          return RunEntryHooks(*this, ctx, entry);
        });
        if (changed) FX_SaveTGF(frame.get(), kVersionCurrent);
      }
    }
  }
  return !cancelled;
}
