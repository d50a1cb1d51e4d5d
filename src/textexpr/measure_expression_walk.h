// The walk over the measure expressions of a region that the writing and
// counting of text expression definitions share: measure by measure with
// progress, the text expressions of each measure that has any.
#pragma once

#include <finale_plugin.h>

#include <functional>

#include "host/score_expression_wrap.h"

// Inside the caller's mass edit (null: none): reports progress per measure
// (a cancel ends the walk), and for every measure expression of a measure
// flagged as holding expressions, index 0 upward until one does not load,
// that is not a shape expression, calls `visit` with its measure and index;
// saves the expression when `visit` answers true. True when the user
// cancelled.
bool VisitMeasureExpressions(FXMASSEDIT massEdit, const EREGION& region,
                             const std::function<bool(EDTScoreExpressionWrap&, int measure, int inci)>& visit);
