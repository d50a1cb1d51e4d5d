/*
 * Moves score expressions between the object and Finale's records, with the measure as the
 * record's cmper.
 */
#include "host/score_expression_wrap.h"

#include "host/fx_records.h"

namespace {
// Size of the base record, matching the pointer cast in the calls below, not of the wrapper.
constexpr int kBodySize = static_cast<int>(sizeof(EDTScoreExpression2009));
}  // namespace

bool EDTScoreExpressionWrap::fxload(int measure, int inci) {
  return fx_loadother(kTagScoreExpression, measure, inci, static_cast<EDTScoreExpression2009*>(this), kBodySize);
}

bool EDTScoreExpressionWrap::fxsave(int measure, int inci) {
  return fx_saveother(kTagScoreExpression, measure, inci, static_cast<EDTScoreExpression2009*>(this), kBodySize);
}

bool EDTScoreExpressionWrap::fxcreate(int measure, int& inci) {
  // Changes to cmper stay local, while inci is the caller's own variable.
  int cmper = measure;
  return fx_createother(kTagScoreExpression, cmper, inci, static_cast<EDTScoreExpression2009*>(this), kBodySize);
}
