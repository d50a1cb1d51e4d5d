// The region walker.
#include "tools/lyrics/region_walker.h"

#include "host/fx_calls.h"
#include "host/loaded_frame.h"
#include "host/scope_guard.h"

// ---- CRegionEnum ---------------------------------------------------------------------------------

namespace {
// The largest int32_t, so no entry position can lie above it.
constexpr int32_t kWholeMeasureEnd = 2147483647;
}  // namespace

CRegionEnum::CRegionEnum() = default;

// Sets pageEnd on a page's last measure but never clears it, so the caller passes in false for
// each slot. A region of a single measure gets both the first and the last region flag.
TEntryFlags CRegionEnum::MeasureFlags(const CMeasLocation& location, bool& pageEnd) const {
  TEntryFlags flags;
  if (location.IsFirstPageMeas(measure_)) flags.Set(TEntryFlags::kFirstPageMeasure);
  if (location.IsLastPageMeas(measure_)) {
    flags.Set(TEntryFlags::kLastPageMeasure);
    pageEnd = true;
  }
  if (location.IsFirstSysMeas(measure_)) flags.Set(TEntryFlags::kFirstSystemMeasure);
  if (location.IsLastSysMeas(measure_)) flags.Set(TEntryFlags::kLastSystemMeasure);
  if (measure_ == region_.start.measure) flags.Set(TEntryFlags::kFirstRegionMeasure);
  if (measure_ == region_.end.measure) flags.Set(TEntryFlags::kLastRegionMeasure);
  return flags;
}

// Both bounds are inclusive and apply only in the region's first and last measure. With a start
// position of 1024 and entries at 0, 1024 and 2048, the entry at 1024 becomes the first region
// entry, while the skipped one at 0 would have been the first frame entry.
void CRegionEnum::WalkFrame(const TEntryFlags& measureFlags) {
  const int32_t low = measureFlags.FirstRegMeas() ? region_.start.position : 0;
  const int32_t high = measureFlags.LastRegMeas() ? region_.end.position : kWholeMeasureEnd;
  LoadedFrame frame(region_.start.staffList, slot_, measure_, layer_, 1);
  if (frame.get() == nullptr || !WantsEntries(*frame.get())) return;
  const int n = frame->entryCount;
  for (int i = 0; i < n; ++i) {
    const EXENTRY& entry = frame->entries[i];
    if (entry.position < low || entry.position > high) continue;
    TEntryFlags flags(measureFlags.Value());
    if (i == 0) flags.Set(TEntryFlags::kFirstFrameEntry);
    if (i + 1 == n) flags.Set(TEntryFlags::kLastFrameEntry);
    // Looking at the neighbour's position marks one entry even when the region starts between two
    // notes; this relies on entries sorted by position.
    if (measureFlags.FirstRegMeas() && (i == 0 || frame->entries[i - 1].position < low))
      flags.Set(TEntryFlags::kFirstRegionEntry);
    if (measureFlags.LastRegMeas() && (i + 1 == n || frame->entries[i + 1].position > high))
      flags.Set(TEntryFlags::kLastRegionEntry);
    // The following entry is passed even when it lies beyond the region's end; null means the
    // frame has no more.
    ProcessEntry(entry, flags, i + 1 < n ? &frame->entries[i + 1] : nullptr);
  }
}

// False means the progress call returned 0, and then no layer of this measure is walked.
// StartMeasure and EndMeasure run once per layer, also when WalkFrame finds no frame.
bool CRegionEnum::WalkMeasure(FXMASSEDIT handle, const TEntryFlags& measureFlags) {
  if (FX_MassEditProgress(handle, 1, staff_, measure_, -1, kVersionCurrent) == 0) return false;
  // The walk adds no layer: the count is asked once a measure.
  const int layers = FX_GetMaxLayers(kVersionCurrent);
  for (layer_ = 0; layer_ < layers; ++layer_) {
    StartMeasure(measureFlags);
    WalkFrame(measureFlags);
    EndMeasure(measureFlags);
  }
  return true;
}

// Walks page by page: if a page ends at measure 4 of a region 1 to 10, every slot is walked
// through 1 to 4 before any slot gets 5. Finish also runs after a cancel, but not when the region
// is null or Start refuses.
int16_t CRegionEnum::Enumerate(const EREGION* region) {
  if (region == nullptr) return 0;
  region_ = *region;
  measure_ = staff_ = slot_ = layer_ = 0;
  slots_ = static_cast<int16_t>(region_.end.slot - region_.start.slot + 1);
  const int measures = region_.end.measure - region_.start.measure + 1;
  if (!Start()) return 0;
  // An empty region (its end before its start) walks nothing.
  const bool empty = slots_ < 1 || measures < 1;
  // One step for each progress call in WalkMeasure: 3 slots over 4 measures make 12, whatever the
  // number of layers.
  const int32_t steps = empty ? 0 : int32_t{slots_} * measures;
  FXMASSEDIT handle = FX_StartMassEdit(nullptr, steps, kVersionCurrent);
  bool cancelled = false;
  {
    // Captures cancelled by reference, so the host is told how the loop really ended. The
    // enclosing block closes the mass edit before Finish runs.
    const ScopeGuard endMassEdit([&] { FX_EndMassEdit(handle, cancelled ? 1 : 0, kVersionCurrent); });
    int chunkStart = region_.start.measure;
    while (!empty && !cancelled && chunkStart <= region_.end.measure) {
      int next = chunkStart + 1;
      // Counted in int: a region may end at slot 32767.
      for (int slot = region_.start.slot; !cancelled && slot <= region_.end.slot; ++slot) {
        slot_ = static_cast<int16_t>(slot);
        staff_ = FX_SlotToInst(slot_, region_.start.staffList, kVersionCurrent);
        CMeasLocation location(systems_, pages_);
        bool pageEnd = false;
        int measure = chunkStart;
        // pageEnd is tested after the increment, so a page ending at measure 4 leaves measure at
        // 5, where the next chunk starts.
        for (; !cancelled && !pageEnd && measure <= region_.end.measure; ++measure) {
          measure_ = static_cast<int16_t>(measure);
          location.Locate(measure);
          const TEntryFlags measureFlags = MeasureFlags(location, pageEnd);
          cancelled = !WalkMeasure(handle, measureFlags);
        }
        next = measure;
      }
      // The next chunk starts behind the last measure walked; it always lies
      // further on, so the loop ends.
      chunkStart = next;
    }
  }
  return static_cast<int16_t>(Finish() & 0xFFFF);
}
