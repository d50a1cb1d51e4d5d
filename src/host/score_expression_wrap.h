// The program's own view of a 'SODY' measure expression: the 24-byte body
// itself, with its load, save and create through the generic record access.
#pragma once

#include <finale_plugin.h>

struct EDTScoreExpressionWrap : EDTScoreExpression2009 {
  // Loads the body at (measure, inci).
  bool fxload(int measure, int inci);
  // Saves the body at (measure, inci).
  bool fxsave(int measure, int inci);
  // Creates the body under the measure at inci (callers pass -1 to append);
  // the key Finale assigns is not reported.
  bool fxcreate(int measure, int inci);
};
static_assert(sizeof(EDTScoreExpressionWrap) == sizeof(EDTScoreExpression2009));

