/*
 * Finds the lowest-numbered measure-number region that holds the start of the selection and takes
 * it as the model. Walking the selection measure by measure, it saves the current region wherever
 * a chosen condition ends a section, then creates a copy that starts in the next measure with a
 * start number one higher. The copy becomes the current region, so settings pass from region to
 * region.
 */
#include "tools/layout/special_measure_regions.h"

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"

namespace {

constexpr CheckRow kAfterBarlines{"afterBarlines", 0, u"Start new section after each final or double barline?"};
constexpr CheckRow kAfterRepeats{"afterRepeats", 1, u"Start new section after each backward repeat?"};
constexpr CheckRow kAfterSelection{"afterSelection", 2, u"Start new section after measure selection?"};
constexpr NumberRow kEvery{"every", 3, u"Start new section every x measures (0=don't):"};
constexpr CheckRow kDoubleBarlines{"doubleBarlines", 4, u"If so, add double barlines?"};
constexpr OptionRow kOptionRows[] = {kAfterBarlines, kAfterRepeats, kAfterSelection, kEvery, kDoubleBarlines};

constexpr int kMaxRegionNumber = 999;
constexpr int kDoubleBarline = 2;
constexpr int kFinalBarline = 4;
constexpr int kFinalBarlineToo = 5;
// The cleared and the set bits do not overlap, so clearing first and setting afterwards leaves
// 0x0080 on whatever the model held.
constexpr uint16_t kRegionFlagsCleared = 0x0040 | 0x0100;
constexpr uint16_t kRegionFlagSet = 0x0080;

int BarlineStyle(const EDTMeasureSpec2014& spec) {
  return (spec.flags & kMeasureBarlineStyleMask) >> kMeasureBarlineStyleShift;
}

bool MakeRegions(TMiscKernel& run, int) {
  const EREGION* selection = Host.PSelRegion;
  if (selection == nullptr) return false;
  const TOptionValues& values = run.OptionValues;
  const int m0 = selection->start.measure;
  const int lastSelected = selection->end.measure;

  EDTMeasureNumberRegion current{};
  int number = -1;
  // The search stops at the first hit: where regions overlap, the lowest number wins. Numbers that
  // hold no region are passed over.
  for (int n = 0; n <= kMaxRegionNumber && number < 0; ++n) {
    EDTMeasureNumberRegion region{};
    if (fx_loadother(kTagMeasureNumberRegion, n, 0, &region, sizeof region) && region.startMeasure <= m0 &&
        m0 <= region.endMeasure) {
      current = region;
      number = n;
    }
  }
  if (number < 0) {
    _AlertMessage(0, AnsiString("No measure region found that could be used as a model"),
                  AnsiString("Keine Taktregion gefunden, die als Vorbild genommen werden k\xF6nnte"), 0, 0);
    return false;
  }

  const int every = kEvery.Value(values);
  for (int m = m0; m <= lastSelected; ++m) {
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(m), spec)) break;
    const int style = BarlineStyle(spec);
    EDTBackwardRepeat repeat{};
    // The count runs from the start of the current region, so any earlier section end restarts it.
    // With every = 4 and a region starting at 9, the section ends at 9 + 4 - 1 = 12.
    const bool counted = every != 0 && m == current.startMeasure + every - 1;
    const bool ends =
        (kAfterBarlines.Checked(values) &&
         (style == kDoubleBarline || style == kFinalBarline || style == kFinalBarlineToo)) ||
        (kAfterRepeats.Checked(values) && fx_loadother(kTagBackwardRepeat, m, 0, &repeat, sizeof repeat)) ||
        (kAfterSelection.Checked(values) && m == lastSelected) || counted;
    if (!ends) continue;

    // Kept before endMeasure is overwritten, because the next region inherits it: a model ending
    // at 100, with a section ending at 8, leaves 9 to 100 for the next region.
    const int16_t modelEnd = current.endMeasure;
    current.endMeasure = static_cast<int16_t>(current.startMeasure + 1);
    current.flags = static_cast<uint16_t>((current.flags & ~kRegionFlagsCleared) | kRegionFlagSet);
    current.word10 = 1;
    current.word84 = 0;
    fx_saveother(kTagMeasureNumberRegion, number, 0, &current, sizeof current);

    // An end that comes just from a repeat or the selection keeps its barline. The old style bits
    // must be cleared first, as 4 | 2 would give 6.
    if (kDoubleBarlines.Checked(values) && counted) {
      spec.flags = static_cast<uint16_t>((spec.flags & ~kMeasureBarlineStyleMask) |
                                         (kDoubleBarline << kMeasureBarlineStyleShift));
      fx_savemeasurespec(static_cast<short>(m), spec);
    }
    // A region that would end before it starts would overlap the ones after it.
    if (modelEnd < m + 1) break;
    EDTMeasureNumberRegion next = current;
    next.startMeasure = static_cast<int16_t>(m + 1);
    next.endMeasure = modelEnd;
    next.startNumber = static_cast<int16_t>(current.startNumber + 1);
    int cmper = 0xFFFF;
    int inci = 0;
    if (!fx_createother(kTagMeasureNumberRegion, cmper, inci, &next, sizeof next)) break;
    // The new region and its number replace the model, so the next section end saves to this
    // record.
    current = next;
    number = cmper;
  }
  return true;
}

}  // namespace

ToolOptionRows SpecialMeasureRegionsOptionRows() { return {kUtilitySpecialMeasureRegions, kOptionRows}; }

ToolSeat SpecialMeasureRegionsSeat() { return {.utility = kUtilitySpecialMeasureRegions, .run = MakeRegions}; }
