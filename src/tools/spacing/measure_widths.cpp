/*
 * Walks the measures of the selected region and writes fixed widths into multimeasure rest records
 * and into the specs of empty or one-note measures. Which kind a measure is depends on the
 * selected staves alone, over four layers, and its width is scaled by its duration on the region's
 * first staff. The seat sets noMassEdit, and the run opens and closes a mass edit of its own, with
 * a layout update before and after.
 */
#include "tools/spacing/measure_widths.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"

namespace {

constexpr NumberRow kRestWidth{"restWidth", 0, u"Width for multimeasure rests (0=don't set):"};
constexpr NumberRow kEmptyWidth{"emptyWidth", 1, u"Width for empty measures (0=don't set):"};
constexpr NumberRow kOneNoteWidth{"oneNoteWidth", 2,
                                  u"Width for measures with only one note horizontally (0=don't set):"};
constexpr NumberRow kScaling{"scaling", 3, u"Time signature dependent width scaling factor (%)"};
constexpr OptionRow kOptionRows[] = {kRestWidth, kEmptyWidth, kOneNoteWidth, kScaling};

// A width below this leaves its kind of measure as it is.
constexpr int kSmallestWidth = 20;
constexpr int kLayers = 4;
constexpr int kWholeNote = 4096;

struct Content {
  bool empty = true;    // no frame holds an entry
  bool oneNote = false; // no frame holds more than one, and one holds one
};

Content Look(const EREGION& region, int measure) {
  Content content;
  bool more = false;
  const EVERSION freeVersion = Host.FinVersion < 0x0A010000 ? kVersion2005 : kVersionCurrent;
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
    for (int layer = 0; layer < kLayers; ++layer) {
      EXTGF2005a* frame = FX_LoadTGF(region.start.staffList, static_cast<int16_t>(slot), static_cast<int16_t>(measure),
                                     static_cast<int16_t>(layer), 1, kVersionCurrent);
      if (frame == nullptr) continue;
      const int entries = frame->entryCount;
      // The count is copied out first, because the frame must not be read after this call.
      FX_FreeTGF(frame, freeVersion);
      if (entries > 0) content.empty = false;
      if (entries == 1) content.oneNote = true;
      if (entries > 1) more = true;
    }
  }
  // One fuller frame outweighs the single ones: frames with 1 and 3 entries make the measure
  // neither empty nor oneNote, so it keeps its width, while 1 and 1 still count as one note.
  if (more) content.oneNote = false;
  return content;
}

bool MeasureWidths(TMiscKernel& run, int) {
  FX_UpdateLayout(1, 0, kVersionCurrent);
  // Made before the guard that ends the mass edit and so destroyed after it: the mass edit is
  // closed first, then the layout is updated, on every way out.
  const ScopeGuard updateAfter([] { FX_UpdateLayout(1, 0, kVersionCurrent); });
  const EREGION* region = Host.PSelRegion;
  if (region == nullptr) return false;
  const TOptionValues& values = run.OptionValues;
  const int restWidth = kRestWidth.Value(values);
  const int emptyWidth = kEmptyWidth.Value(values);
  const int oneNoteWidth = kOneNoteWidth.Value(values);
  const int percent = kScaling.Value(values);

  // Both ends belong to the region, hence the + 1: measures 3 to 5 are 3 steps.
  FXMASSEDIT bar = FX_StartMassEdit(region, region->end.measure - region->start.measure + 1, kVersionCurrent);
  bool cancelled = false;
  const ScopeGuard endBar([&bar, &cancelled] {
    if (bar != nullptr) FX_EndMassEdit(bar, cancelled ? 1 : 0, kVersionCurrent);
  });
  const int staff = FX_SlotToInst(region->start.slot, region->start.staffList, kVersionCurrent);
  for (int m = region->start.measure; m <= region->end.measure; ++m) {
    // Without a bar the run goes on, but cannot be cancelled. A 0 from the progress call ends the
    // loop, and the guard then passes 1 to the end call.
    if (bar != nullptr && FX_MassEditProgress(bar, 1, region->start.slot, static_cast<int16_t>(m), 0,
                                              kVersionCurrent) == 0) {
      cancelled = true;
      break;
    }
    EDTMultimeasureRest rest{};
    // Only a record that exists under this measure's number is changed; none is created.
    if (restWidth >= kSmallestWidth && fx_loadother(kTagMultimeasureRest, m, 0, &rest, sizeof rest)) {
      rest.width = static_cast<int16_t>(restWidth);
      fx_saveother(kTagMultimeasureRest, m, 0, &rest, sizeof rest);
    }
    if (emptyWidth < kSmallestWidth && oneNoteWidth < kSmallestWidth) continue;
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(m), spec)) continue;
    const Content content = Look(*region, m);
    const int duration = FX_GetMeasureDuration(static_cast<int16_t>(staff), static_cast<int16_t>(m), kVersionCurrent);
    int width = 0;
    if (content.empty && emptyWidth >= kSmallestWidth)
      width = ScaledMeasureWidth(emptyWidth, duration, percent);
    else if (!content.empty && content.oneNote && oneNoteWidth >= kSmallestWidth)
      width = ScaledMeasureWidth(oneNoteWidth, duration, percent);
    if (width == 0) continue;
    spec.width = static_cast<int16_t>(width);
    fx_savemeasurespec(static_cast<short>(m), spec);
  }
  return !cancelled;
}

}  // namespace

// The inner part is a whole percentage, cut off before the width is multiplied. With width 400 and
// percent 50, a duration of 2048 gives 25 - 50 + 100 = 75 and so 300; 3072 gives 37 (from 37.5),
// then 87 and 348. With percent 0 the duration has no effect.
int ScaledMeasureWidth(int width, int duration, int percent) {
  // A measure may last most of 32 bits of EDU, and a long one is wider than
  // a measure's width can be: worked out in 64 bits, kept to the widest.
  const int64_t scaled = int64_t{width} * (int64_t{duration} * percent / kWholeNote - percent + 100) / 100;
  return static_cast<int>(std::min<int64_t>(scaled, std::numeric_limits<int16_t>::max()));
}

ToolOptionRows MeasureWidthsOptionRows() { return {kUtilityMeasureWidths, kOptionRows}; }

ToolSeat MeasureWidthsSeat() { return {.utility = kUtilityMeasureWidths, .noMassEdit = true, .run = MeasureWidths}; }
