// The browser's "show:" box, which decides which definitions the grid shows
// (the filter itself is TTextExpressions::Selection), and its instant
// sorting through the inactive Text Expression Sorter.
#include "textexpr/text_expressions.h"
#include "tools/text_expressions/browser/grid_draw_cell.h"
#include "tools/text_expressions/browser/text_expr_form.h"

namespace {

// Items of the usage box, in order.
constexpr int kUsageAtLeastItem = 2;
constexpr int kUsageAtMostItem = 3;
constexpr int kUsageAnyItem = 4;
constexpr int kForceFilter = -2;  // last filter flags that make the next layout filter again

}  // namespace

void TTextExprForm::xAllClick(TObject*) {
  // Each change lays the grid out again through the control's own handler.
  xTextual->SetChecked(true);
  xMusical->SetChecked(true);
  xPlayback->SetChecked(false);
  xSearch->SetChecked(false);
  xMeta->SetChecked(false);
  xUsage->SetItemIndex(kUsageAnyItem);
}

void TTextExprForm::xTextualClick(TObject*) {
  if (!xTextual->Checked()) xMusical->SetChecked(true);
  CalcDimensions(0);
}

void TTextExprForm::xMusicalClick(TObject*) {
  if (!xMusical->Checked()) xTextual->SetChecked(true);
  CalcDimensions(0);
}

void TTextExprForm::xSearchTextChange(TObject*) {
  xSearch->SetChecked(true);
  lastFilterFlags = 0;
  CalcDimensions(0);
}

void TTextExprForm::xUsageClick(TObject*) {
  if (initialising) {
    // A restored item waits for FormShow's own choice below.
    xUsage->SetItemIndex(-1);
    return;
  }
  const bool any = xUsage->ItemIndex() == kUsageAnyItem;
  if (painted) {
    if (any || TE->usageValid != 0)
      CalcDimensions(0);
    else
      xCalcUsageClick(nullptr);
    return;
  }
  if (any || TE->usageValid != 0) return;
  // Counts kept for another document would filter this one wrongly; a
  // usage item restored for it shows everything instead.
  if (TE->anotherDocument != 0)
    xUsage->SetItemIndex(kUsageAnyItem);
  else
    TE->CalcUsage();
}

void TTextExprForm::xAtLeastChange(TObject*) {
  if (!painted) return;
  xUsage->SetItemIndex(kUsageAtLeastItem);
  lastFilterFlags = kForceFilter;
  if (TE->usageValid != 0)
    CalcDimensions(0);
  else
    xCalcUsageClick(nullptr);
}

void TTextExprForm::xAtMostChange(TObject*) {
  if (!painted) return;
  xUsage->SetItemIndex(kUsageAtMostItem);
  lastFilterFlags = kForceFilter;
  if (TE->usageValid != 0)
    CalcDimensions(0);
  else
    xCalcUsageClick(nullptr);
}

void TTextExprForm::xCalcUsageClick(TObject*) {
  if (!painted) return;
  TE->CalcUsage();
  lastFilterFlags = 0;
  CalcDimensions(0);
}

void TTextExprForm::xSortedClick(TObject*) {
  if (!painted) return;
  Tools.TextExprSorter->DeletingAllowed = false;
  Tools.TextExprSorter->SortThem(!xSorted->Checked());
  DrawCell->Forget();
  ForgetRowHeights(TE->Count() + 1);
  lastFilterFlags = kForceFilter;
  CalcDimensions(0);
}

void TTextExprForm::xOptionsClick(TObject*) {
  Tools.TextExprSorter->DeletingAllowed = false;
  Tools.TextExprSorter->ShowModal();
  if (!xSorted->Checked()) return;
  Tools.TextExprSorter->SortThem(false);
  DrawCell->Forget();
  ForgetRowHeights(TE->Count() + 1);
  lastFilterFlags = kForceFilter;
  CalcDimensions(0);
}
