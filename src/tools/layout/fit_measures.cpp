#include "tools/layout/fit_measures.h"

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "model/staff_systems.h"
#include "tools/layout/measures.h"

namespace {

constexpr CheckRow kUseSelection{"useSelection", 0, u"Use mass mover selection?"};
constexpr NumberRow kFirstMeasure{"firstMeasure", 1, u"Fit measures from"};
constexpr NumberRow kLastMeasure{"lastMeasure", 2, u"to"};
constexpr NumberRow kSystemCount{"systemCount", 3, u"into how many systems:"};
constexpr OptionRow kOptionRows[] = {kUseSelection, kFirstMeasure, kLastMeasure, kSystemCount};

// Without the selection the range comes from the dialog: no region is asked.
bool RangeTypedIn(const TOptionValues& values) { return !kUseSelection.Checked(values); }

// The fit's own answer: its alerts have told the user what went wrong.
bool FitMeasures(TMiscKernel& run, int) {
  TStaffSystems systems;
  if (systems.Count() == 0) return false;
  const TOptionValues& values = run.OptionValues;
  int first = kFirstMeasure.Value(values);
  int last = kLastMeasure.Value(values);
  if (kUseSelection.Checked(values) && Host.PSelRegion != nullptr) {
    first = Host.PSelRegion->start.measure;
    last = Host.PSelRegion->end.measure;
  }
  TMeasures measures(&systems);
  // Only the fit writes systems and measure locks until it ends, and only
  // the layout updates read them: its balancing passes, which save and lock
  // systems again and again, change them in memory, and Finale gets them as
  // they end up.
  systems.HoldWrites(true);
  const bool fitted = measures.FitMeasures(first, last, kSystemCount.Value(values), Host.DocRegion, false, true);
  systems.HoldWrites(false);
  FX_UpdateLayout(1, 0, kVersionCurrent);
  return fitted;
}

}  // namespace

ToolOptionRows FitMeasuresOptionRows() { return {kUtilityFitMeasures, kOptionRows}; }

ToolSeat FitMeasuresSeat() {
  // The fit reads measures, systems and staff lists, no text expression.
  return {.utility = kUtilityFitMeasures,
          .noMassEdit = true,
          .regionNotAsked = RangeTypedIn,
          .readsNoTextExpressions = true,
          .run = FitMeasures};
}
