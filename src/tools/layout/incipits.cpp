/*
 * Sets the right edge of systems so that their width matches the sum of their measure widths. For
 * a system whose first or last measure is selected, the run adds up the widths, reads the layout,
 * finds the left edge and turns the difference between present and wanted width into a relative
 * change of the system's right margin. The layout is updated after a system is done, before the
 * next one is read.
 */
#include "tools/layout/incipits.h"

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/support_layout.h"
#include "model/staff_systems.h"
#include "tools/layout/measures.h"

namespace {

constexpr CheckRow kRespectPage{"respectPage", 0, u"Respect page limitations and margins?"};
constexpr OptionRow kOptionRows[] = {kRespectPage};

// Room left of the first note beyond the left edge found.
constexpr int kLeftEdgeGap = 20;
constexpr int32_t kPresetReferenceHeight = 96;

bool InRegion(const EREGION& region, int measure) {
  return measure >= region.start.measure && measure <= region.end.measure;
}

// The left edge of the system's first measure on its page, when the host can
// measure its first entry (the page's left margin then counts as 0).
bool MeasuredLeftEdge(int system, int measure, int32_t& left) {
  const int staff = FX_SlotToInst(1, static_cast<uint16_t>(system), kVersionCurrent);
  EXTGF2005a* frame = FX_LoadTGF(static_cast<uint16_t>(system), 1, static_cast<int16_t>(measure), 0, 1, kVersionCurrent);
  if (frame == nullptr) return false;
  // The entry number is copied out before the frame is freed. A frame without entries leaves 0,
  // and the result of the metrics call then decides whether the edge counts as measured.
  const int32_t entry = frame->entryCount > 0 ? frame->entries[0].entryNumber : 0;
  FX_FreeTGF(frame, Host.FinVersion < 0x0A010000 ? kVersion2005 : kVersionCurrent);
  EEntryMetrics entryMetrics{};
  EMeasureMetrics measureMetrics{};
  measureMetrics.referenceHeight = kPresetReferenceHeight;
  if (FX_GetEntryMetrics(static_cast<int16_t>(staff), static_cast<int16_t>(measure), entry, &entryMetrics,
                         &measureMetrics, 0, kVersionCurrent) == 0)
    return false;
  left = measureMetrics.left;
  return true;
}

bool Incipits(TMiscKernel& run, int) {
  const EREGION* region = Host.PSelRegion;
  if (region == nullptr) return false;
  const bool respectPage = kRespectPage.Checked(run.OptionValues);
  TStaffSystems systems;
  TMeasures measures(&systems);
  for (int n = 1; n <= systems.Count(); ++n) {
    const EDTStaffSystemSpec2005 spec = systems.Systems[static_cast<size_t>(n - 1)];
    const int first = spec.startMeasure;
    // endMeasure is the first measure after the system: a start of 5 and an end of 9 mean measures
    // 5 to 8.
    const int last = spec.endMeasure - 1;
    if (!InRegion(*region, first) && !InRegion(*region, last)) continue;
    if (last > static_cast<int>(measures.Widths.size())) continue;
    int32_t sum = measures.AddMeasureWidths(n, 0, 0);

    // Without the layout the run stops with its message, as a run that did
    // what it could: the systems before keep their new widths.
    FTX_LAYOUTINFO info{};
    // The presence test has to stand first, so that the library's function is not called when the
    // library is absent.
    if (!Host.VarnolixPresent || pFTX_GetLayoutInfo(static_cast<short>(n), &info, 1) != kFtxOk) {
      _AlertMessage(0,
                    AnsiString("Failed to get the page layout info. You may need to get a newer version of the "
                               "Varnolix plug-in."),
                    AnsiString("Seitenlayout konnte nicht ermittelt werden. Bitte schauen Sie nach einer neueren "
                               "Version des Varnolix Plug-Ins."),
                    0, 0);
      break;
    }
    // The scalings are percentages, held in 64 bits so that the products below have room before
    // they are divided by 100.
    const int64_t pp = info.pageScale;
    const int64_t sp = info.sysScale;
    // A scaling of 0 gives no size to compute with.
    if (pp == 0 || sp == 0) continue;
    int32_t left = 0;
    int64_t pageLeft = info.pageLeft;
    if (MeasuredLeftEdge(n, first, left))
      pageLeft = 0;
    else
      left = info.sysLeft;
    const int64_t L = static_cast<int64_t>(left) + kLeftEdgeGap;
    const int64_t page = static_cast<int64_t>(info.pageWidth) - pageLeft + info.pageRight;
    // A is the system's present width on the page, and B the width it would have with a right
    // margin of 0. With page 2000, L 120, sysRight -100, pp 50 and sp 100, A is 2000 - 110 = 1890
    // and B is 2000 - 60 = 1940.
    const int64_t A = page - (L - info.sysRight) * pp / 100;
    const int64_t B = page - L * pp / 100;
    // C takes B back to the unscaled units of the measure widths, so that the two can be compared:
    // 1940 becomes 3880.
    const int64_t C = B * 100 / sp * 100 / pp;
    int64_t width = sum;
    if (respectPage && width > C) width = C;
    // D is the surplus in page units: a width of 3000 takes up 1500, which leaves 1890 - 1500 =
    // 390.
    const int64_t D = A - (width * sp / 100) * pp / 100;
    if (D != 0) {
      // The margin is counted before page scaling, hence the division by pp. A surplus of 390 at
      // 50 percent adds -780, taking sysRight from -100 to -880, and A would then be exactly 1500.
      pFTX_ChangeLayoutInfo(kFtxSystemRight, static_cast<long>(-D * 100 / pp), static_cast<short>(n), kFtxAddValue, 0);
      pFTX_GetLayoutInfo(static_cast<short>(n), &info, 1);
    }
    FX_UpdateLayout(1, 0, kVersionCurrent);
  }
  return true;
}

}  // namespace

ToolOptionRows IncipitsOptionRows() { return {kUtilityIncipits, kOptionRows}; }

ToolSeat IncipitsSeat() { return {.utility = kUtilityIncipits, .run = Incipits}; }
