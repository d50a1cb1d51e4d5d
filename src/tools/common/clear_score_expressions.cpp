// Clearing the measure expressions of a region.
#include "tools/common/clear_score_expressions.h"

#include "model/score_expressions.h"

void ClearScoreExpressions(int first, int last, const EREGION& region, int staff, bool /*whole*/, bool) {
  TScoreExpressions expressions;
  TScoreExpressionsLoad walk;
  walk.first = first;
  walk.last = last;
  walk.region = region;
  walk.staff = staff;
  // With this set, Load itself does the clearing during its walk; the local model is dropped on
  // return.
  walk.deleteThem = true;
  expressions.Load(walk);
}

void ClearScoreExpressions(const EREGION& region, bool whole) {
  // Both end slots are included. Slots count within the region's staff list, so each is turned
  // into a staff number first.
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
    const int staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
    ClearScoreExpressions(region.start.measure, region.end.measure, region, staff, whole, true);
  }
}
