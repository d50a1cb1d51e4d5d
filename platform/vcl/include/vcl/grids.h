// Grids: TDrawGrid and TStringGrid. Cells are addressed (column, row).
// Setting Col / Row asks OnSelectCell (may refuse), then fires OnClick, as
// the library. Repaint() calls OnDrawCell for every visible cell at once;
// InvalidateCell(c, r) calls it for that cell at once. A change of the
// grid's look (scrolling, column widths, row heights, counts, the current
// cell or the selection) repaints the visible cells at the next pump of the
// message loop (vcl_standin::PaintPending paints them at once), while the
// grid is shown. Before OnDrawCell the canvas gets the cell's brush and font
// colour (fixed: clBtnFace; selected: clHighlight with clHighlightText;
// else the grid's colour); each cell keeps what its last paint drew
// (vcl_standin::PaintedCellOf).
//
// The in-place editor: SetEditorMode(true) (only with goEditing) fetches the
// cell's text through OnGetEditText, all of it selected; typed characters
// replace the selection or append (Backspace takes the last one back), each
// change stored through SetEditText (OnSetEditText; TStringGrid: Cells);
// Enter, SetEditorMode(false) or the focus leaving the grid stores the text
// and closes the editor, Escape stores the text the editor started with; both keys stay in the grid while the editor is open.
// A printable character typed while the editor is closed and goEditing is
// set opens it with that character. vcl_standin::UserTypeInGrid replaces the
// editor's text at once (OnSetEditText).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "vcl/control.h"
#include "vcl/strings.h"

enum TGridOption {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
  goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
  goAlwaysShowEditor, goThumbTracking
};
typedef Set<TGridOption> TGridOptions;
enum TGridDrawStateValue { gdSelected, gdFocused, gdFixed };
typedef Set<TGridDrawStateValue> TGridDrawState;

struct TGridCoord {
  int X = 0;
  int Y = 0;
};
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

typedef std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>
    TDrawCellEvent;
typedef std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)> TSelectCellEvent;
typedef std::function<void(TObject* Sender, int ACol, int ARow, UnicodeString& Value)> TGetEditEvent;
typedef std::function<void(TObject* Sender, int ACol, int ARow, const UnicodeString& Value)> TSetEditEvent;

namespace vcl_detail {
struct PaintedCells;  // what each cell showed at its last paint
struct GridPaintAccess;
}

class TCustomGrid : public TWinControl {
 public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;
  UnicodeString ClassName() const override { return u"TCustomGrid"; }

  int ColCount() const { return colCount_; }
  void SetColCount(int c);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int r);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int f);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int f);
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int w);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int h);
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  int RowHeights(int row) const;
  void SetRowHeights(int row, int height);
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int w) { gridLineWidth_ = w; }

  int Col() const { return col_; }
  void SetCol(int c);
  int Row() const { return row_; }
  void SetRow(int r);
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int c);  // fires OnTopLeftChanged when it changes
  int TopRow() const { return topRow_; }
  void SetTopRow(int r);
  // Whole non-fixed columns / rows that fit in the client area.
  int VisibleColCount() const;
  int VisibleRowCount() const;
  TGridRect Selection() const { return selection_; }
  void SetSelection(const TGridRect& s);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions o);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool d) { defaultDrawing_ = d; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle s) { scrollBars_ = s; }
  bool EditorMode() const { return editorMode_; }
  void SetEditorMode(bool e);
  // Text in the open editor ("" when closed).
  const UnicodeString& EditorText() const { return editorText_; }

  // Client rectangle of a cell (empty when not visible).
  TRect CellRect(int col, int row) const;
  void MouseToCell(int x, int y, int& col, int& row) const;
  TGridCoord MouseCoord(int x, int y) const;
  void InvalidateCell(int col, int row);
  void Repaint();

  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;

 protected:
  friend struct VclUser;
  friend struct vcl_detail::GridPaintAccess;
  bool WantsKey(Word key) const override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  // The focus leaves the grid: an open editor stores its text and closes.
  void DoExit() override;
  virtual UnicodeString GetEditText(int col, int row);
  virtual void SetEditText(int col, int row, const UnicodeString& value);
  virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
  virtual void SizeChanged(int /*oldColCount*/, int /*oldRowCount*/) {}
  bool MoveCurrent(int col, int row);
  void DrawOneCell(int col, int row);
  void ClampTopLeft();
  // The look changed: repaint at the next pump.
  void LookChanged();
  // A typed character while the editor is open (Backspace takes one back).
  void EditorChar(char16_t key);

 private:
  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  int gridLineWidth_ = 1;
  std::map<int, int> colWidths_;
  std::map<int, int> rowHeights_;
  int col_ = 1;
  int row_ = 1;
  int leftCol_ = 1;
  int topRow_ = 1;
  TGridRect selection_{1, 1, 1, 1};
  TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  bool defaultDrawing_ = true;
  TScrollStyle scrollBars_ = ssBoth;
  bool editorMode_ = false;
  UnicodeString editorText_;
  UnicodeString editorStartText_;
  bool editorTextSelected_ = false;  // the next typed character replaces the text
  int editCol_ = -1;
  int editRow_ = -1;
  std::unique_ptr<vcl_detail::PaintedCells> painted_;
};

class TDrawGrid : public TCustomGrid {
 public:
  using TCustomGrid::TCustomGrid;
  UnicodeString ClassName() const override { return u"TDrawGrid"; }
};

class TStringGrid : public TDrawGrid {
 public:
  using TDrawGrid::TDrawGrid;
  UnicodeString ClassName() const override { return u"TStringGrid"; }
  // Cells outside the grid throw EInvalidGridOperation "Grid index out of range".
  UnicodeString Cells(int col, int row) const;
  void SetCells(int col, int row, const UnicodeString& text);
  TObject* Objects(int col, int row) const;
  void SetObjects(int col, int row, TObject* object);

 protected:
  UnicodeString GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const UnicodeString& value) override;
  void SizeChanged(int oldColCount, int oldRowCount) override;

 private:
  void CheckCell(int col, int row) const;
  std::map<std::pair<int, int>, UnicodeString> cells_;
  std::map<std::pair<int, int>, TObject*> objects_;
};
