// How many measure expressions use each text expression definition.
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "textexpr/measure_expression_walk.h"
#include "textexpr/text_expressions.h"

namespace {

// Counts one expression for its definition; after a sort that was not saved
// the definition numbered d sits where the renumber map says.
bool CalcOnScoreFunc(EDTScoreExpressionWrap& expression, TTextExpressions& model) {
  const int d = expression.getdynumber();
  if (d < 1 || d > model.Count()) return false;
  const TTxtExprRec& rec = *model.Get(d - 1);
  if (rec.newNumber >= 1)
    ++model.Get(rec.newNumber - 1)->usage;
  else
    ++model.Get(d - 1)->usage;
  return false;
}

}  // namespace

bool TTextExpressions::CalcUsage() {
  for (const std::unique_ptr<TTxtExprRec>& rec : definitions) rec->usage = 0;
  const bool cancelled = OnAllTextExpressionsDo(*Host.DocRegion, CalcOnScoreFunc);
  usageValid = cancelled ? 0 : 1;
  return !cancelled;
}

bool TTextExpressions::OnAllTextExpressionsDo(const EREGION& region,
                                              bool (*visit)(EDTScoreExpressionWrap&, TTextExpressions&)) {
  const int measures = region.end.measure - region.start.measure + 1;
  FXMASSEDIT massEdit = FX_StartMassEdit(&region, measures > 0 ? measures : 0, kVersionCurrent);
  const bool cancelled =
      VisitMeasureExpressions(massEdit, region, [this, visit](EDTScoreExpressionWrap& expression, int, int) {
        return visit(expression, *this);
      });
  FX_EndMassEdit(massEdit, cancelled ? 1 : 0, kVersionCurrent);
  return cancelled;
}
