/*
 * Visits text expressions measure by measure through a wrapper that is loaded by index, handed to
 * the callback and stored back only on request.
 */
#include "textexpr/measure_expression_walk.h"

#include "host/fx_records.h"

bool VisitMeasureExpressions(FXMASSEDIT massEdit, const EREGION& region,
                             const std::function<bool(EDTScoreExpressionWrap&, int measure, int inci)>& visit) {
  for (int measure = region.start.measure; measure <= region.end.measure; ++measure) {
    // A cancel does not take back here what earlier measures already had saved.
    if (FX_MassEditProgress(massEdit, 1, 0, static_cast<int16_t>(measure), -1, kVersionCurrent) == 0) return true;
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(measure), spec) || (spec.flags & kMeasureHasExpressions) == 0)
      continue;
    EDTScoreExpressionWrap expression{};
    for (int inci = 0; expression.fxload(measure, inci); ++inci) {
      // The index still advances past a shape, so later texts are reached.
      if ((expression.getflag() & kExprShape) != 0) continue;
      if (visit(expression, measure, inci)) expression.fxsave(measure, inci);
    }
  }
  return false;
}
