/*
 * Fills the alignable item from an expression's assignment record, lets its vertical offset be
 * read and changed, and writes it back.
 */
#include "model/score_expression.h"

#include "host/fx_records.h"
#include "model/expression_ref_points.h"

TScoreExpression::TScoreExpression(int measure, int inci, const EDTScoreExpressionWrap& record, int placementIndex,
                                   const EDTOther12* placement, int staff, const TStaffSystems* systems)
    : Record(record), PlacementIndex(placementIndex) {
  Staff = staff;
  ItemNumber = inci;
  Measure = measure;
  // Without staff systems no reference point can be computed, and the height is 0.
  ReferenceHeight = systems != nullptr ? GetScoreExpressionVerticalRefPoint(staff, measure, record.getedu(),
                                                                            record.getdynumber(), systems)
                                       : 0;
  MovedDistance = 0;
  if (placementIndex >= 0 && placement != nullptr) Placement = *placement;
}

int TScoreExpression::GetY(int, int) const { return Record.getlineadd(); }

// Changes the held copy only, narrowed to 16 bits; the document keeps the old offset until Save.
void TScoreExpression::SetY(int y, int, int) { Record.vOffset = static_cast<int16_t>(y); }

bool TScoreExpression::Save() {
  return fx_savescoreexpression2009(static_cast<short>(Measure), static_cast<short>(ItemNumber), Record);
}
