// A measure expression as an alignable item: the assignment record with its
// measure and inci, and the reference height of its placement.
#pragma once

#include <finale_plugin.h>

#include "host/score_expression_wrap.h"
#include "model/expression.h"

class TStaffSystems;

class TScoreExpression : public TExpression {
 public:
  // The record is copied; the reference height is the expression's
  // reference point (GetScoreExpressionVerticalRefPoint) with staff systems,
  // else 0; the separate placement is copied for an index of 0 or more.
  TScoreExpression(int measure, int inci, const EDTScoreExpressionWrap& record, int placementIndex,
                   const EDTOther12* placement, int staff, const TStaffSystems* systems);
  TScoreExpression(const TScoreExpression&) = default;
  TScoreExpression& operator=(const TScoreExpression&) = default;

  bool IsText() const override { return (Record.getflag() & kExprShape) == 0; }
  bool IsShape() const override { return (Record.getflag() & kExprShape) != 0; }
  int DyNumber() const override { return Record.getdynumber(); }
  // The record's vertical offset, whatever the measures.
  int GetY(int first, int last) const override;
  void SetY(int y, int first, int last) override;
  void* pdata() override { return &Record; }
  // Writes the record under the item's measure and inci (2009 layout).
  bool Save() override;

  EDTScoreExpressionWrap Record{};
  int PlacementIndex = -1;   // the separate placement's index; -1 = none
  EDTOther12 Placement{};    // the separate placement (12 bytes)
};
