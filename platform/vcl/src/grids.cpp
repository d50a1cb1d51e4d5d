/*
 * Keeps a grid's size, current cell, scroll position, open editor and painted cells. Column, row
 * and key changes go through MoveCurrent, which asks OnSelectCell, closes the editor, moves the
 * current cell and scrolls to it. LookChanged only queues a repaint; when it runs, DrawOneCell
 * lets the draw handler paint on the canvas and then moves what was drawn into painted_. Editor
 * text is fetched with GetEditText and stored with SetEditText, for which TStringGrid has versions
 * that use its own map of cells.
 */
#include "vcl/grids.h"

#include <algorithm>

#include "canvas_record.h"
#include "grid_painting.h"
#include "vcl/exception.h"

namespace {

constexpr char16_t kBackspace = 8;
// Codes below this are control characters: they do not open the editor, and except for Backspace
// they do not change its text.
constexpr char16_t kFirstPrintable = 32;

}  // namespace

TCustomGrid::TCustomGrid(TComponent* AOwner)
    : TWinControl(AOwner), painted_(std::make_unique<vcl_detail::PaintedCells>()) {
  SetBoundsQuietly(0, 0, 320, 120);
  SetColor(clWindow);
}

// Defaulted here, where PaintedCells is a complete type, as a unique_ptr needs in order to delete
// it.
TCustomGrid::~TCustomGrid() = default;

// Queues the painting for the next pump, so the draw handlers do not run inside the setter that
// called this.
void TCustomGrid::LookChanged() { vcl_detail::ScheduleGridRepaint(*this); }

// Stores the range without moving the current cell or asking OnSelectCell. The next MoveCurrent
// shrinks it to a single cell again.
void TCustomGrid::SetSelection(const TGridRect& s) {
  selection_ = s;
  LookChanged();
}

// Counts below 1 become 1. The fixed columns are cut first so that at least one other column
// remains, and the current column is then fitted between them and the end. With 2 fixed columns
// and column 4 current, a count of 2 leaves 1 fixed column and column 1 current.
void TCustomGrid::SetColCount(int c) {
  if (c < 1) c = 1;
  const int oldCols = colCount_;
  colCount_ = c;
  if (fixedCols_ >= colCount_) fixedCols_ = colCount_ - 1;
  if (col_ >= colCount_) col_ = colCount_ - 1;
  if (col_ < fixedCols_) col_ = fixedCols_;
  ClampTopLeft();
  // Records of removed columns would otherwise show up again if the grid grew back.
  std::erase_if(painted_->cells, [this](const auto& kv) { return kv.first.first >= colCount_; });
  // Must follow the change of colCount_, because TStringGrid drops its cells by comparing them
  // with the new count.
  SizeChanged(oldCols, rowCount_);
  LookChanged();
}

// Works as SetColCount does, for rows: a count of 1 leaves no fixed row and makes row 0 current.
void TCustomGrid::SetRowCount(int r) {
  if (r < 1) r = 1;
  const int oldRows = rowCount_;
  rowCount_ = r;
  if (fixedRows_ >= rowCount_) fixedRows_ = rowCount_ - 1;
  if (row_ >= rowCount_) row_ = rowCount_ - 1;
  if (row_ < fixedRows_) row_ = fixedRows_;
  ClampTopLeft();
  std::erase_if(painted_->cells, [this](const auto& kv) { return kv.first.second >= rowCount_; });
  SizeChanged(colCount_, oldRows);
  LookChanged();
}

// At least one column must stay outside the fixed ones, hence the exception. A current cell that
// would fall inside them is pushed out without asking OnSelectCell.
void TCustomGrid::SetFixedCols(int f) {
  if (f < 0 || f >= colCount_) throw EInvalidGridOperation(u"Fixed column count must be less than column count");
  fixedCols_ = f;
  if (col_ < f) col_ = f;
  ClampTopLeft();
}

void TCustomGrid::SetFixedRows(int f) {
  if (f < 0 || f >= rowCount_) throw EInvalidGridOperation(u"Fixed row count must be less than row count");
  fixedRows_ = f;
  if (row_ < f) row_ = f;
  ClampTopLeft();
}

void TCustomGrid::SetDefaultColWidth(int w) {
  defaultColWidth_ = w;
  // Widths set for single columns are dropped, so every column takes the new default.
  colWidths_.clear();
  LookChanged();
}

void TCustomGrid::SetDefaultRowHeight(int h) {
  defaultRowHeight_ = h;
  rowHeights_.clear();
  LookChanged();
}

// Only columns with a width of their own are in the map. The index is not checked: an unknown
// column gets the default.
int TCustomGrid::ColWidths(int col) const {
  const auto it = colWidths_.find(col);
  return it == colWidths_.end() ? defaultColWidth_ : it->second;
}

void TCustomGrid::SetColWidths(int col, int width) {
  if (col < 0 || col >= colCount_) throw EInvalidGridOperation(u"Grid index out of range");
  // Setting the width a column already has adds no entry and queues no repaint.
  if (ColWidths(col) == width) return;
  colWidths_[col] = width;
  LookChanged();
}

int TCustomGrid::RowHeights(int row) const {
  const auto it = rowHeights_.find(row);
  return it == rowHeights_.end() ? defaultRowHeight_ : it->second;
}

void TCustomGrid::SetRowHeights(int row, int height) {
  if (row < 0 || row >= rowCount_) throw EInvalidGridOperation(u"Grid index out of range");
  if (RowHeights(row) == height) return;
  rowHeights_[row] = height;
  LookChanged();
}

// Returns false, with nothing changed, when OnSelectCell refuses the cell. A cell outside the grid
// throws. Click is left to the callers, which call it only after a true result.
bool TCustomGrid::MoveCurrent(int col, int row) {
  if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
    throw EInvalidGridOperation(u"Grid index out of range");
  bool canSelect = true;
  if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
  if (!canSelect) return false;
  // Comes after the handler's consent, so a refused move leaves the editor open, and before the
  // move, so the text is stored while its cell is still current.
  if (editorMode_) SetEditorMode(false);
  col_ = col;
  row_ = row;
  selection_ = TGridRect{col, row, col, row};
  LookChanged();
  // Scroll the current cell into view.
  int left = leftCol_, top = topRow_;
  // A cell before the first scrolled one becomes the first; fixed cells need no scrolling. The
  // loops below go forward by the visible count measured at the old position: from left 1 with 3
  // columns visible, column 5 gives left 3, showing 3 to 5. Stopping at the cell itself ends them
  // even when nothing fits.
  if (col >= fixedCols_ && col < left) left = col;
  if (row >= fixedRows_ && row < top) top = row;
  while (col >= left + VisibleColCount() && left < col) ++left;
  while (row >= top + VisibleRowCount() && top < row) ++top;
  // Both fields are set before the handler runs, so it sees the new position, and it is called
  // once even if both changed.
  if (left != leftCol_ || top != topRow_) {
    leftCol_ = left;
    topRow_ = top;
    if (OnTopLeftChanged) OnTopLeftChanged(this);
  }
  return true;
}

// Choosing the column that is already current does nothing: no OnSelectCell and no Click.
void TCustomGrid::SetCol(int c) {
  if (c == col_) return;
  if (MoveCurrent(c, row_)) Click();
}

void TCustomGrid::SetRow(int r) {
  if (r == row_) return;
  if (MoveCurrent(col_, r)) Click();
}

void TCustomGrid::SetLeftCol(int c) {
  // Fixed columns cannot be scrolled to. std::clamp requires a low bound not above the high one,
  // which std::max ensures.
  c = std::clamp(c, fixedCols_, std::max(fixedCols_, colCount_ - 1));
  if (c == leftCol_) return;
  leftCol_ = c;
  LookChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::SetTopRow(int r) {
  r = std::clamp(r, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
  if (r == topRow_) return;
  topRow_ = r;
  LookChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// Brings the scroll position back into range after the counts or fixed cells change, without
// calling OnTopLeftChanged.
void TCustomGrid::ClampTopLeft() {
  leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, colCount_ - 1));
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
}

// Counts the scrolled columns that fit whole, after the fixed ones have taken their room. With a
// width of 320, one fixed column, all columns 64 wide and lines of 1, 255 remains; three columns
// leave 60, and the fourth no longer fits, so the result is 3.
int TCustomGrid::VisibleColCount() const {
  int room = ClientWidth();
  for (int c = 0; c < fixedCols_; ++c) room -= ColWidths(c) + gridLineWidth_;
  int n = 0;
  for (int c = leftCol_; c < colCount_; ++c) {
    room -= ColWidths(c) + gridLineWidth_;
    if (room < 0) break;
    ++n;
  }
  return n;
}

int TCustomGrid::VisibleRowCount() const {
  int room = ClientHeight();
  for (int r = 0; r < fixedRows_; ++r) room -= RowHeights(r) + gridLineWidth_;
  int n = 0;
  for (int r = topRow_; r < rowCount_; ++r) {
    room -= RowHeights(r) + gridLineWidth_;
    if (room < 0) break;
    ++n;
  }
  return n;
}

void TCustomGrid::SetOptions(TGridOptions o) {
  options_ = o;
  // Taking goEditing away closes an open editor and stores its text.
  if (!o.Contains(goEditing) && editorMode_) SetEditorMode(false);
}

// Opening needs goEditing and is otherwise ignored. Closing writes the editor's text to the cell
// it was opened on.
void TCustomGrid::SetEditorMode(bool e) {
  if (e == editorMode_) return;
  if (e) {
    if (!options_.Contains(goEditing)) return;
    // The cell is remembered apart from col_ and row_, so the text returns to it even if the
    // current cell changes meanwhile.
    editCol_ = col_;
    editRow_ = row_;
    editorText_ = GetEditText(col_, row_);
    editorStartText_ = editorText_;
    // The whole text counts as selected, so the first typed character replaces it.
    editorTextSelected_ = true;
    editorMode_ = true;
  } else {
    // The editor is marked closed and emptied before the text is stored. A handler called from
    // SetEditText that moves the current cell then finds no open editor and does not store the
    // text twice.
    editorMode_ = false;
    const UnicodeString text = editorText_;
    editorText_ = UnicodeString();
    SetEditText(editCol_, editRow_, text);
  }
}

// This class keeps no text itself: without a handler the editor starts empty.
UnicodeString TCustomGrid::GetEditText(int col, int row) {
  UnicodeString value;
  if (OnGetEditText) OnGetEditText(this, col, row, value);
  return value;
}

void TCustomGrid::SetEditText(int col, int row, const UnicodeString& value) {
  if (OnSetEditText) OnSetEditText(this, col, row, value);
}

// Gives the shown part of a cell, cut at the client area's edge, or an empty rectangle if none of
// it shows. The lambda walks the fixed cells first and then those from the scroll position on,
// adding sizes and line widths, once for columns and once for rows.
TRect TCustomGrid::CellRect(int col, int row) const {
  auto span = [this](int target, int fixed, int first, int count, auto size) -> std::pair<int, int> {
    int pos = 0;
    for (int i = 0; i < fixed; ++i) {
      if (i == target) return {pos, pos + size(i)};
      pos += size(i) + gridLineWidth_;
    }
    // The cell is scrolled away behind the fixed ones. A far edge of 0 marks it as not shown for
    // the check below.
    if (target < first) return {0, 0};
    for (int i = first; i < count; ++i) {
      if (i == target) return {pos, pos + size(i)};
      pos += size(i) + gridLineWidth_;
    }
    return {0, 0};
  };
  const auto [l, r] = span(col, fixedCols_, leftCol_, colCount_, [this](int i) { return ColWidths(i); });
  const auto [t, b] = span(row, fixedRows_, topRow_, rowCount_, [this](int i) { return RowHeights(i); });
  if (r == 0 || b == 0 || l >= ClientWidth() || t >= ClientHeight()) return TRect();
  return TRect(l, t, std::min(r, ClientWidth()), std::min(b, ClientHeight()));
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
  const TGridCoord c = MouseCoord(x, y);
  col = c.X;
  row = c.Y;
}

// Walks the cells in the same order as CellRect. A grid line belongs to the cell before it: with
// 64 wide columns and lines of 1, x 64 is the first column and 65 the next. Outside the client
// area both parts are -1; beyond the last column only X is.
TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
  TGridCoord result{-1, -1};
  auto find = [this](int p, int fixed, int first, int count, auto size) {
    int pos = 0;
    for (int i = 0; i < fixed; ++i) {
      if (p >= pos && p < pos + size(i) + gridLineWidth_) return i;
      pos += size(i) + gridLineWidth_;
    }
    for (int i = first; i < count; ++i) {
      if (p >= pos && p < pos + size(i) + gridLineWidth_) return i;
      pos += size(i) + gridLineWidth_;
    }
    return -1;
  };
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return result;
  result.X = find(x, fixedCols_, leftCol_, colCount_, [this](int i) { return ColWidths(i); });
  result.Y = find(y, fixedRows_, topRow_, rowCount_, [this](int i) { return RowHeights(i); });
  return result;
}

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

// Works out the cell's state, sets the colours, runs the draw handler and keeps what it drew as
// the cell's record. A cell with no visible area is skipped and keeps its earlier record.
void TCustomGrid::DrawOneCell(int col, int row) {
  const TRect rect = CellRect(col, row);
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  TGridDrawState state;
  if (col < fixedCols_ || row < fixedRows_) state << gdFixed;
  // Relies on gdFixed being set above: fixed cells are not shown as selected even inside the
  // selection.
  if (col >= selection_.Left && col <= selection_.Right && row >= selection_.Top && row <= selection_.Bottom &&
      !state.Contains(gdFixed))
    state << gdSelected;
  if (col == col_ && row == row_ && Focused()) state << gdFocused;
  // The cell's colours, as the library sets them before the cell is drawn.
  TCanvas* canvas = Canvas();
  if (state.Contains(gdFixed)) {
    canvas->Brush()->SetColor(clBtnFace);
    canvas->Font()->SetColor(clWindowText);
  } else if (state.Contains(gdSelected)) {
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clHighlightText);
  } else {
    canvas->Brush()->SetColor(Color());
    canvas->Font()->SetColor(clWindowText);
  }
  // What this paint draws becomes the cell's record; a paint inside it (a
  // handler repainting another cell) takes its own part first.
  auto& drawn = vcl_detail::CanvasAccess::Items(*canvas);
  // Items before this mark belong to someone else, such as an outer paint, and must stay on the
  // canvas.
  const size_t mark = drawn.size();
  // The handler may free this grid. The weak pointer expires then, and neither members nor the
  // canvas may be touched afterwards.
  const std::weak_ptr<void> alive = Liveness();
  try {
    DrawCell(col, row, rect, state);
  } catch (...) {
    // Takes away what a failed paint drew, so it does not end up in another record; the cell's
    // previous record stays.
    if (!alive.expired() && drawn.size() > mark) drawn.erase(drawn.begin() + static_cast<std::ptrdiff_t>(mark), drawn.end());
    throw;
  }
  if (alive.expired()) return;
  vcl_standin::PaintedCell& cell = painted_->cells[{col, row}];
  cell.painted = true;
  cell.state = state;
  // The handler may have left fewer items than there were at the mark; std::min then makes the
  // copied range empty.
  cell.items.assign(drawn.begin() + static_cast<std::ptrdiff_t>(std::min(mark, drawn.size())), drawn.end());
  if (drawn.size() > mark) drawn.erase(drawn.begin() + static_cast<std::ptrdiff_t>(mark), drawn.end());
}

// Paints at once instead of queueing as LookChanged does. Cells outside the grid are ignored.
void TCustomGrid::InvalidateCell(int col, int row) {
  if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) return;
  DrawOneCell(col, row);
}

// Paints the fixed cells and the scrolled ones in view. The extra 1 adds the column or row cut by
// the edge, which the visible counts leave out: from column 1 with 3 visible, columns 1 to 4 are
// drawn.
void TCustomGrid::Repaint() {
  std::vector<int> cols, rows;
  for (int c = 0; c < fixedCols_; ++c) cols.push_back(c);
  for (int c = leftCol_; c < colCount_ && c < leftCol_ + VisibleColCount() + 1; ++c) cols.push_back(c);
  for (int r = 0; r < fixedRows_; ++r) rows.push_back(r);
  for (int r = topRow_; r < rowCount_ && r < topRow_ + VisibleRowCount() + 1; ++r) rows.push_back(r);
  for (int r : rows)
    for (int c : cols) DrawOneCell(c, r);
}

// Names the keys the grid handles itself: arrows in any case, Tab only with goTabs, Enter and
// Escape only while the editor is open.
bool TCustomGrid::WantsKey(Word key) const {
  if (key == VK_TAB) return options_.Contains(goTabs);
  if (key == VK_ESCAPE || key == VK_RETURN) return editorMode_;
  return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT;
}

// The base class sees the key first and may clear it. Here too, a key set to 0 means it has been
// used up.
void TCustomGrid::KeyDown(Word& key, TShiftState shift) {
  // Enter and Escape meet the open editor, also when OnKeyDown closes it.
  const bool editing = editorMode_;
  TWinControl::KeyDown(key, shift);
  if (editing && (key == VK_ESCAPE || key == VK_RETURN)) {
    if (editorMode_ && key == VK_ESCAPE) {
      // Back to the text the editor started with.
      editorMode_ = false;
      // SetEditorMode(false) is avoided because it would store the typed text. EditorChar has
      // already written each change to the cell, so the starting text must be written back.
      editorText_ = UnicodeString();
      SetEditText(editCol_, editRow_, editorStartText_);
    } else if (editorMode_) {
      SetEditorMode(false);
    }
    key = 0;
    return;
  }
  if (key == 0) return;
  if (editorMode_ && (key == VK_LEFT || key == VK_RIGHT)) {
    key = 0;  // they move the caret within the editor's text
    return;
  }
  if (key == VK_F2 && options_.Contains(goEditing)) {
    SetEditorMode(true);
    key = 0;
    return;
  }
  int c = col_, r = row_;
  switch (key) {
    case VK_LEFT: --c; break;
    case VK_RIGHT: ++c; break;
    case VK_UP: --r; break;
    case VK_DOWN: ++r; break;
    case VK_TAB: c += shift.Contains(ssShift) ? -1 : 1; break;
    default: return;
  }
  // Keys cannot reach fixed cells or leave the grid. At an edge the cell stays, so Tab in the last
  // column does not go on to the next row, yet the key is used up.
  c = std::clamp(c, fixedCols_, colCount_ - 1);
  r = std::clamp(r, fixedRows_, rowCount_ - 1);
  if (c != col_ || r != row_) {
    if (MoveCurrent(c, r)) Click();
  }
  key = 0;
}

void TCustomGrid::DoExit() {
  // Leaving the grid stores the open editor's text before the base class handles the exit.
  if (editorMode_) SetEditorMode(false);
  TWinControl::DoExit();
}

// A printable character opens the editor when goEditing is set and then becomes its first input,
// replacing the cell's text.
void TCustomGrid::KeyPress(char16_t& key) {
  TWinControl::KeyPress(key);
  if (key == 0) return;
  if (!editorMode_) {
    if (key < kFirstPrintable || !options_.Contains(goEditing)) return;
    SetEditorMode(true);
    if (!editorMode_) return;
  }
  EditorChar(key);
  key = 0;
}

// Changes the editor's text and writes it to the cell at once, not only on closing. With "abc"
// just opened, typing x gives "x", then y gives "xy", and Backspace gives "x"; Backspace as the
// first key would empty the text.
void TCustomGrid::EditorChar(char16_t key) {
  if (key == kBackspace) {
    if (editorTextSelected_)
      editorText_ = UnicodeString();
    else if (!editorText_.IsEmpty())
      editorText_ = editorText_.SubString(1, editorText_.Length() - 1);
  } else if (key >= kFirstPrintable) {
    const UnicodeString typed(std::u16string(1, key));
    editorText_ = editorTextSelected_ ? typed : editorText_ + typed;
  } else {
    return;
  }
  editorTextSelected_ = false;
  SetEditText(editCol_, editRow_, editorText_);
}

// ---- TStringGrid -------------------------------------------------------------------------

void TStringGrid::CheckCell(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
    throw EInvalidGridOperation(u"Grid index out of range");
}

// A cell with no entry reads as empty text; one outside the grid throws.
UnicodeString TStringGrid::Cells(int col, int row) const {
  CheckCell(col, row);
  const auto it = cells_.find({col, row});
  return it == cells_.end() ? UnicodeString() : it->second;
}

// Empty text removes the entry, so the map holds only cells with text. The cell is then painted
// immediately if it is in view.
void TStringGrid::SetCells(int col, int row, const UnicodeString& text) {
  CheckCell(col, row);
  if (text.IsEmpty())
    cells_.erase({col, row});
  else
    cells_[{col, row}] = text;
  InvalidateCell(col, row);
}

TObject* TStringGrid::Objects(int col, int row) const {
  CheckCell(col, row);
  const auto it = objects_.find({col, row});
  return it == objects_.end() ? nullptr : it->second;
}

// Only the pointer is kept, and a null one is stored like any other.
void TStringGrid::SetObjects(int col, int row, TObject* object) {
  CheckCell(col, row);
  objects_[{col, row}] = object;
}

// The handler receives the stored text and may replace what the editor will show.
UnicodeString TStringGrid::GetEditText(int col, int row) {
  UnicodeString value = Cells(col, row);
  if (OnGetEditText) OnGetEditText(this, col, row, value);
  return value;
}

// Stores the text before the base class calls OnSetEditText, so a handler reading Cells finds the
// new value.
void TStringGrid::SetEditText(int col, int row, const UnicodeString& value) {
  SetCells(col, row, value);
  TDrawGrid::SetEditText(col, row, value);
}

void TStringGrid::SizeChanged(int /*oldColCount*/, int /*oldRowCount*/) {
  // Cells outside the grid are forgotten.
  std::erase_if(cells_, [this](const auto& kv) { return kv.first.first >= ColCount() || kv.first.second >= RowCount(); });
  // The pointers are dropped without deleting the objects they point to.
  std::erase_if(objects_,
                [this](const auto& kv) { return kv.first.first >= ColCount() || kv.first.second >= RowCount(); });
}
