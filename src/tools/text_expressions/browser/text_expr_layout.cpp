// The browser's layout: the grid's columns, rows and sizes in the two- and
// the one-dimensional view, the heights of the rows near the visible ones,
// and the controls of the view.
#include <algorithm>

#include "host/host_globals.h"
#include "host/scope_guard.h"
#include "textexpr/selection_flags.h"
#include "textexpr/text_expressions.h"
#include "tools/text_expressions/browser/grid_draw_cell.h"
#include "tools/text_expressions/browser/text_expr_form.h"

namespace {

constexpr int kMaxColumns = 20;
// The scale counts in tenths: 10 leaves sizes as they are, 20 doubles them, 1 shrinks them to a
// tenth.
constexpr int kMaxScale = 20;
constexpr int kDefaultScale = 10;
constexpr int kDefaultColumns = 5;
constexpr int kRowHeightAtScale10 = 36;  // pixels of a two-dimensional row at scale 10
constexpr int kColumnMargin = 4;
constexpr int kMeasuringSize = 10;       // points of the font the column widths are measured in
constexpr int kMinRowPoints = 10;        // a one-dimensional row is at least this high
constexpr int kRowMargin = 4;
constexpr int kPointsPerInch = 72;
constexpr int kBitsPerByte = 8;

// One column of the one-dimensional view beyond the expression.
struct DetailColumn {
  // Stored in fieldCodes as a byte, so a code has to fit into uint8_t.
  int code;
  const char16_t* sample;  // the column is one pixel wider than this text
};
// The order within these tables is the order of the columns in the grid.
constexpr DetailColumn kFontColumns[] = {
    {kFieldFont, u"Times New Roman Set"}, {kFieldSize, u"8822"}, {kFieldBold, u"aaa"}, {kFieldItalic, u"aaa"}};
constexpr DetailColumn kStyleColumns[] = {{kFieldUnderline, u"aaa"}, {kFieldOutline, u"aaa"}, {kFieldShadow, u"aaa"},
                                          {kFieldStrikeout, u"aaa"}, {kFieldAbsolute, u"aaa"}};
constexpr DetailColumn kPlaybackColumns[] = {{kFieldPlaybackType, u"key velocityXX"}, {kFieldPlayback1, u"123345"},
                                             {kFieldPlayback1 + 1, u"123345"}, {kFieldPlayback1 + 2, u"123345"},
                                             {kFieldPlayback1 + 3, u"123345"}};
constexpr DetailColumn kOtherColumns[] = {{kFieldUsage, u"1sd23345"}, {kFieldMetatool, u"**meta**"}};

// The columns of a one-dimensional grid without lines.
void RemoveLines(TCustomGrid* grid) {
  // This is a copy of the options; the grid changes only when it is handed back through
  // SetOptions.
  TGridOptions options = grid->Options();
  options >> goVertLine;
  options >> goHorzLine;
  grid->SetOptions(options);
}

}  // namespace

// Marks every row as not yet measured; a negative count gives an empty list. The heights
// themselves stay until CheckRowHeights reaches the rows.
void TTextExprForm::ForgetRowHeights(int rows) { rowMeasured.assign(static_cast<size_t>(std::max(rows, 0)), false); }

int TTextExprForm::FilterFlags() const {
  int flags = (xTextual->Checked() ? kSelectTextual : 0) + (xMusical->Checked() ? kSelectMusical : 0) +
              (xPlayback->Checked() ? kSelectPlayback : 0) + (xSearch->Checked() ? kSelectSearch : 0) +
              (xMeta->Checked() ? kSelectMetatools : 0);
  // The usage list counts backwards: item 4 adds nothing, item 0 adds four units. The sum equals
  // kSelectNothing when no filter is set.
  flags += (4 - xUsage->ItemIndex()) * kSelectUsageUnit;
  return flags;
}

// Lays out the whole grid for the current view. A position from 1 up is selected afterwards, one
// past the end becomes the empty place after the last expression, and 0 requests no selection.
// Calls that arrive while a layout is running return at once, so handlers set off by its own
// changes cannot start a second one.
void TTextExprForm::CalcDimensions(int position) {
  if (layoutDepth != 0) return;
  ++layoutDepth;
  DrawCell->Forget();
  RemoveLines(Grid);
  Grid->SetDefaultDrawing(false);
  // Runs on every way out, also after an exception. The depth must drop before the repaint,
  // because GridDrawCell paints nothing while it is above zero.
  const auto done = ScopeGuard([this] {
    --layoutDepth;
    TGridOptions options = Grid->Options();
    options << goVertLine;
    options << goHorzLine;
    Grid->SetOptions(options);
    if (layoutDepth == 0) Grid->SetDefaultDrawing(true);
    Grid->Repaint();
  });
  try {
    shrinkToFit = xShrinkToFit->Checked();
    const int flags = FilterFlags();
    filtered = flags != kSelectNothing;
    // The flag sum alone decides whether the selection runs again; a new search text or limit
    // under unchanged flags does not reach TE->Selection from here.
    if (flags != lastFilterFlags) {
      lastFilterFlags = flags;
      if (filtered) TE->Selection(flags, AnsiString(xSearchText->Text()).str(), NumberIn(xAtLeast), NumberIn(xAtMost));
      ForgetRowHeights(TE->Count() + 1);
      addedCount = 0;
    }
    if (filtered) {
      shownCount = TE->visibleCount + addedCount;
    } else {
      shownCount = TE->Count();
      addedCount = 0;
    }
    if (position > shownCount) position = shownCount + 1;
    columnCount = std::clamp(columnCount, 1, kMaxColumns);
    // An invalid scale goes back to 10 instead of to the nearest limit, unlike the column count
    // above.
    if (scale < 1 || scale > kMaxScale) scale = kDefaultScale;
    const int rowHeight = scale * kRowHeightAtScale10 / 10;

    if (twoDimensional) {
      Grid->SetScrollBars(ssHorizontal);
      if (Grid->RowCount() < 1) Grid->SetRowCount(1);
      // What is left below the heading row, less 1.2 times the height of a horizontal scroll bar.
      // With 400 pixels left at scale 10, 400 / 37 gives 10 rows, and the heading makes 11. At
      // least 2 rows keep the divisor rows - 1 above zero.
      const int room = Grid->Height() - Grid->RowHeights(0) - GetSystemMetrics(SM_CYHSCROLL) * 12 / 10;
      const int rows = std::max(2, room / (rowHeight + 1) + 1);
      Grid->SetRowCount(rows);
      // Leaves at least one free cell after the last expression: 20 shown at 10 per column give 30
      // / 10 + 1 = 4 columns, the fixed one included, so position 21 still has a place.
      Grid->SetColCount(std::max(2, (shownCount + rows - 1) / (rows - 1) + 1));
      for (int r = 1; r < rows; ++r) Grid->SetRowHeights(r, rowHeight);
      Grid->SetTopRow(1);
      const int width = (Grid->Width() - Grid->ColWidths(0) - kColumnMargin) / columnCount - 1;
      for (int c = 1; c < Grid->ColCount(); ++c) Grid->SetColWidths(c, width);
      if (position > 0) GotoExpression(position);
      // The rows now have the uniform height of this view, so the one-dimensional view must
      // measure them afresh.
      ForgetRowHeights(static_cast<int>(rowMeasured.size()));
    } else {
      Grid->SetScrollBars(ssBoth);
      // The index in fieldCodes is the grid column. The details follow from column 2, which is why
      // the widths below are set at i + 2.
      fieldCodes.assign({kFieldNumber, kFieldExpression});
      std::vector<const DetailColumn*> details;
      auto add = [&details](const auto& columns) {
        for (const DetailColumn& column : columns) details.push_back(&column);
      };
      if (dFonts->Checked()) add(kFontColumns);
      if (dFonts->Checked() && dAllStyles->Checked()) add(kStyleColumns);
      if (dPlayback->Checked()) add(kPlaybackColumns);
      if (dOthers->Checked()) add(kOtherColumns);
      TCanvas* canvas = Grid->Canvas();
      canvas->Font()->SetName(u"MS Sans Serif");
      canvas->Font()->SetSize(kMeasuringSize);
      for (const DetailColumn* column : details) fieldCodes.push_back(static_cast<uint8_t>(column->code));
      Grid->SetColCount(static_cast<int>(fieldCodes.size()));
      Grid->SetColWidths(1, Grid->Width() / 4);
      for (size_t i = 0; i < details.size(); ++i)
        Grid->SetColWidths(static_cast<int>(i) + 2, canvas->TextWidth(details[i]->sample) + 1);
      // Heading, shown expressions and one empty row at the end: 7 shown give 9 rows, and row 8 is
      // the empty one.
      Grid->SetRowCount(std::max(2, shownCount + 2));
      ForgetRowHeights(Grid->RowCount());
      // Selecting comes before measuring, since it can scroll the grid and CheckRowHeights works
      // around the top row.
      if (position > 0 && position < Grid->RowCount()) SelectQuietly(1, position);
      try {
        CheckRowHeights();
      } catch (const Exception&) {
        // Rows keep the heights they have.
      }
    }
  } catch (const Exception&) {
    // A layout that failed part way leaves the grid as far as it got.
  }
}

// Measures just the rows near the visible ones, so a long list costs little; GridTopLeftChanged
// calls it again after scrolling. With 20 visible rows and row 41 on top, it covers rows 21 to 81
// and skips those already marked.
void TTextExprForm::CheckRowHeights() {
  if (twoDimensional) return;
  const int visible = std::max(Grid->VisibleRowCount(), 1);
  const int top = Grid->TopRow();
  const int count = TE->Count();
  if (rowMeasured.size() < static_cast<size_t>(Grid->RowCount()))
    rowMeasured.resize(static_cast<size_t>(Grid->RowCount()), false);
  const int ppi = Grid->Canvas()->Font()->PixelsPerInch();
  for (int i = std::max(top - visible, 1); i <= top + 2 * visible && i < Grid->RowCount(); ++i) {
    if (rowMeasured[static_cast<size_t>(i)]) continue;
    int index = i - 1;
    // Under a filter, the record at index i - 1 holds in browserRow the number, from 1, of the
    // definition this row shows. A 0 there becomes -1, and the row gets the default 10 points.
    if (filtered) index = index < count ? TE->Get(index)->browserRow - 1 : -1;
    int points = 10;
    // The font size is in the upper byte of the word. Size 24 at scale 15 gives 36 points, at 96
    // pixels per inch 48 pixels, and with the margin a row of 52. The upper limit below is kept
    // from falling under the lower one, as std::clamp requires.
    if (index >= 0 && index < count) points = scale * (TE->Get(index)->OldWord(TTxtExprRec::kFontSizeWord) >> kBitsPerByte) / 10;
    const int pixels = std::clamp(points * ppi / kPointsPerInch, kMinRowPoints, std::max(Height() / 2, kMinRowPoints));
    Grid->SetRowHeights(i, pixels + kRowMargin);
    rowMeasured[static_cast<size_t>(i)] = true;
  }
}

// Positions count from 1 and run down each column before the next. With 11 rows, position 23 is
// column 22 / 10 + 1 = 3 and row 23 - 20 = 3. In the one-dimensional view the position is the row
// itself. A position outside the grid changes nothing.
void TTextExprForm::GotoExpression(int position) {
  if (twoDimensional) {
    const int rows = Grid->RowCount();
    const int col = rows < 2 ? 1 : (position - 1) / (rows - 1) + 1;
    const int row = position - (col - 1) * (rows - 1);
    if (row > 0 && row < rows && col > 0 && col < Grid->ColCount()) SelectQuietly(col, row);
  } else if (position < Grid->RowCount() && position > 0) {
    SelectQuietly(Grid->Col(), position);
  }
}

void TTextExprForm::SelectQuietly(int col, int row) {
  // The earlier value is put back, not false, so a caller that had already suppressed selecting,
  // such as xTwoDimClick, stays suppressed.
  const bool suppressed = selectingSuppressed;
  selectingSuppressed = true;
  const auto back = ScopeGuard([this, suppressed] { selectingSuppressed = suppressed; });
  Grid->SetRow(row);
  Grid->SetCol(col);
}

void TTextExprForm::GridDrawCell(TObject* sender, int col, int row, const TRect& rect, TGridDrawState state) {
  if (layoutDepth > 0) return;
  try {
    (*DrawCell)(sender, col, row, rect, state);
  } catch (...) {
    // A cell that cannot be painted keeps its background.
  }
}

void TTextExprForm::GridTopLeftChanged(TObject*) {
  try {
    CheckRowHeights();
  } catch (...) {
    // Rows keep the heights they have.
  }
}

// ---- the view controls -------------------------------------------------------------------------

void TTextExprForm::xTwoDimClick(TObject*) {
  // Read before the new state overwrites it, because the old view decides how the selected cell
  // turns into a position.
  const bool wasTwoDimensional = twoDimensional;
  twoDimensional = xTwoDim->Checked();
  xColCount->SetVisible(twoDimensional);
  DetailBox->SetVisible(!twoDimensional);
  if (initialising) return;
  // The selected definition stays selected in the other view.
  int position = Grid->Row();
  // The reverse of GotoExpression: column 3, row 3 of 11 rows is 2 * 10 + 3 = 23. It needs the old
  // row count and so must precede CalcDimensions.
  if (wasTwoDimensional && !twoDimensional) position = (Grid->Col() - 1) * (Grid->RowCount() - 1) + Grid->Row();
  const bool suppressed = selectingSuppressed;
  selectingSuppressed = true;
  const auto back = ScopeGuard([this, suppressed] { selectingSuppressed = suppressed; });
  CalcDimensions(position);
}

void TTextExprForm::xShrinkToFitClick(TObject*) {
  shrinkToFit = xShrinkToFit->Checked();
  if (shrinkToFit) {
    adjustWidth = false;
    xColCount->SetText(IntToStr(columnCount) + (Host.language == 1 ? u" Spalten" : u" columns"));
  }
  CalcDimensions(0);
}

void TTextExprForm::xColCountChange(TObject*) {
  const UnicodeString text = xColCount->Text();
  const int last = xColCount->Items()->Count() - 1;
  // The last entry of the list is no column count but the choice to adjust the width, which
  // excludes shrinking to fit.
  if (last >= 0 && text == xColCount->Items()->Strings(last)) {
    adjustWidth = true;
    xShrinkToFit->SetChecked(false);
  } else {
    adjustWidth = false;
    // SubString counts from 1, so this takes the first two characters: "5 columns" gives 5, "12
    // columns" gives 12, and text without a number gives the default. CalcDimensions brings the
    // result into 1 to 20.
    columnCount = StrToIntDef(Trim(text.SubString(1, 2)), kDefaultColumns);
  }
  CalcDimensions(0);
}

void TTextExprForm::xLargerClick(TObject*) {
  if (scale < kMaxScale) ++scale;
  ForgetRowHeights(TE->Count() + 1);
  CalcDimensions(0);
}

void TTextExprForm::xSmallerClick(TObject*) {
  if (scale > 1) --scale;
  ForgetRowHeights(TE->Count() + 1);
  CalcDimensions(0);
}

void TTextExprForm::DetailsClick(TObject*) { CalcDimensions(0); }

// Does no layout itself: a VCL check box fires its OnClick when its Checked value changes, and
// boxes already ticked fire nothing.
void TTextExprForm::dAllBtnClick(TObject*) {
  dFonts->SetChecked(true);
  dPlayback->SetChecked(true);
  dOthers->SetChecked(true);
}

void TTextExprForm::dAllStylesClick(TObject*) {
  // CalcDimensions adds the style columns only together with the font columns, so ticking the
  // styles alone would show nothing.
  if (dAllStyles->Checked()) dFonts->SetChecked(true);
  CalcDimensions(0);
}
