// TTextExprForm: the text expression browser, a modal window (the frame's
// tool 5, "QD &Browser...", also reached by the Browser hotkey) showing the
// document's text expression definitions in a grid, where the user edits
// them in place, filters and sorts the view, makes new ones and duplicates;
// OK writes the changed definitions and gives the browser's metatool key to
// the selected one.
//
// The window is split by concern:
//   text_expr_form.cpp     controls, construction, showing, closing, resizing,
//                          German captions, stored custom values
//   text_expr_layout.cpp   CalcDimensions, CheckRowHeights, GotoExpression and
//                          the view controls (dimensions, scale, columns, details)
//   text_expr_filter.cpp   the "show:" box and the instant sorting
//   text_expr_editing.cpp  selecting, styles, in-place editing, keys and mouse,
//                          the font box, New and Duplicate
// The cell painter is TGridDrawCell (grid_draw_cell.h) with the playback
// values of each type (playback_fields.h), the help window TTextExprInfo
// (text_expr_info.h); numbers typed into cells are read by number_text.h.
#pragma once

#include <vcl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/my_draw_grid.h"
#include "forms/qd_form.h"
#include "tools/text_expressions/text_expr_sorter.h"
#include "tools/tools_state.h"

class TGridDrawCell;

class TTextExprForm : public QDForm {
 public:
  explicit TTextExprForm(TComponent* owner);
  ~TTextExprForm() override;
  UnicodeString ClassName() const override { return u"TTextExprForm"; }

  // ---- the window (text_expr_form.cpp) ----
  void FormShow(TObject* sender);
  // Saves the settings; unless cancelled writes the changed definitions and
  // moves the metatool key to the selected definition.
  void FormClose(TObject* sender, TCloseAction& action);
  void OkBtnClick(TObject* sender);
  void CancelBtnClick(TObject* sender);
  // True unless more than one definition changed and the user answers No.
  bool OkToCancelChanges();
  void UpdateBtnClick(TObject* sender);
  void BitBtn1Click(TObject* sender);
  void Translate();
  void FormCanResize(TObject* sender, int& newWidth, int& newHeight, bool& resize);
  // Moves the boxes right by dx and the panel down by dy; the grid grows.
  void AdjustControls(int dx, int dy);
  // Integer 1 the scale, integer 2 the font size for new definitions,
  // string 1 the font name for new definitions.
  int getcustomvalue(int i) override;
  void setcustomvalue(int i, int value) override;
  AnsiString getcustomstring(int i) override;
  void setcustomstring(int i, AnsiString text) override;

  // ---- layout (text_expr_layout.cpp) ----
  // Recalculates the grid's columns, rows, sizes and contents; a position
  // above 0 (1-based in the shown list) is selected.
  void CalcDimensions(int position);
  // Sets the heights of the one-dimensional view's rows near the visible ones.
  void CheckRowHeights();
  // Selects the cell of a position (1-based in the shown list).
  void GotoExpression(int position);
  void xTwoDimClick(TObject* sender);
  void xShrinkToFitClick(TObject* sender);
  void xColCountChange(TObject* sender);
  void xLargerClick(TObject* sender);
  void xSmallerClick(TObject* sender);
  void DetailsClick(TObject* sender);
  void dAllBtnClick(TObject* sender);
  void dAllStylesClick(TObject* sender);
  void GridDrawCell(TObject* sender, int col, int row, const TRect& rect, TGridDrawState state);
  void GridTopLeftChanged(TObject* sender);
  // Clears the row-measured flags: `rows` entries, all false.
  void ForgetRowHeights(int rows);

  // ---- the "show:" box and instant sorting (text_expr_filter.cpp) ----
  void xAllClick(TObject* sender);
  void xTextualClick(TObject* sender);
  void xMusicalClick(TObject* sender);
  void xSearchTextChange(TObject* sender);
  void xUsageClick(TObject* sender);
  void xAtLeastChange(TObject* sender);
  void xAtMostChange(TObject* sender);
  void xCalcUsageClick(TObject* sender);
  void xSortedClick(TObject* sender);
  void xOptionsClick(TObject* sender);
  // The filter flags the "show:" box sets.
  int FilterFlags() const;

  // ---- editing (text_expr_editing.cpp) ----
  // The sender of GridSelectCell and ManageStyle after a drag over a range.
  static TObject* MouseUpMarker();
  void GridSelectCell(TObject* sender, int col, int row, bool& canSelect);
  bool onlyOne() const;
  void ManageStyle(TObject* sender, int bit);
  void GridGetEditText(TObject* sender, int col, int row, UnicodeString& value);
  void GridSetEditText(TObject* sender, int col, int row, const UnicodeString& value);
  void GridClick(TObject* sender);
  void GridKeyPress(TObject* sender, char16_t& key);
  void GridKeyDown(TObject* sender, Word& key, TShiftState shift);
  void GridMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void GridMouseWheelDown(TObject* sender, TShiftState shift, const TPoint& at, bool& handled);
  void GridMouseWheelUp(TObject* sender, TShiftState shift, const TPoint& at, bool& handled);
  void FontBoxChange(TObject* sender);
  void FontBoxKeyDown(TObject* sender, Word& key, TShiftState shift);
  void FontBoxExit(TObject* sender);
  void NewBtnClick(TObject* sender);
  void DuplicateBtnClick(TObject* sender);
  // The definition at model index `index` changed: counted once per run of
  // changes to one definition.
  void CountChange(int index);

  MyDrawGrid* Grid;
  TGroupBox* ShowBox;
  TCheckBox* xTextual;
  TCheckBox* xMusical;
  TCheckBox* xMeta;
  TCheckBox* xPlayback;
  TCheckBox* xSearch;
  TButton* xAll;
  TComboBox* xSearchText;
  TRadioGroup* xUsage;
  TEdit* xAtLeast;
  TUpDown* UpDown1;
  TEdit* xAtMost;
  TUpDown* UpDown2;
  TButton* xCalcUsage;
  TGroupBox* SortBox;
  TCheckBox* xSorted;
  TButton* xOptions;
  TGroupBox* DetailBox;
  TCheckBox* dFonts;
  TCheckBox* dAllStyles;
  TCheckBox* dPlayback;
  TCheckBox* dOthers;
  TButton* dAllBtn;
  TComboBox* xColCount;
  TPanel* Panel1;
  TButton* xLarger;
  TButton* xSmaller;
  TCheckBox* xShrinkToFit;
  TCheckBox* xTwoDim;
  TButton* NewBtn;
  TButton* DuplicateBtn;
  TButton* OkBtn;
  TButton* CancelBtn;
  TButton* BitBtn1;
  TCheckBox* QuickMode;
  TButton* UpdateBtn;
  TComboBox* FontBox;

  // ---- state ----
  std::unique_ptr<TGridDrawCell> DrawCell;  // the cell painter
  bool initialising = false;                // values are being restored: handlers skip work
  bool painted = false;                     // a cell was painted
  bool twoDimensional = true;               // the view mode, as xTwoDim
  bool adjustWidth = false;                 // two-dimensional columns widen to their longest expression
  bool shrinkToFit = false;                 // expressions too big for their cell are drawn smaller
  bool filtered = false;                    // the filter flags filter something
  bool cancelled = false;                   // left with Cancel (or an edit being abandoned)
  int32_t lastFilterFlags = -2;             // of the last filter run; -2 and 0 force a new run
  int32_t columnCount = 5;                  // columns of the two-dimensional view, 1..20
  int32_t scale = 10;                       // tenths: factor on the definitions' sizes, 1..20
  int32_t shownCount = 0;                   // definitions the grid shows
  int32_t addedCount = 0;                   // made here since the last filter run, shown behind
  std::vector<uint8_t> fieldCodes;          // what each column of the one-dimensional view shows
  bool fontEntered = false;                 // Enter in the font box
  bool clicked = false;                     // a click in the grid or the font box
  bool verticalArrow = false;               // the last key was Up or Down
  int32_t layoutDepth = 0;                  // above 0 while the layout is recalculated
  TDateTime lastKeyTime = 0;                // of the last key press or wheel turn
  std::vector<bool> rowMeasured;            // per grid row: its height is set from its definition
  bool selectingSuppressed = false;         // a change of view moves the selection
  int32_t changedCount = 0;                 // definitions changed (a run of changes counts once)
  int32_t lastChangedIndex = -1;            // model index of the last one counted
  bool mayEdit = false;
  bool secondClick = false;
  int32_t lastSelectedRow = -1;
  int32_t lastSelectedColumn = -1;
  std::string textAtEditStart;              // 8-bit
  std::string fontNameForNew;               // 8-bit, the font of definitions made here
  int32_t fontSizeForNew = 0;

 private:
  void BuildControls();
  void ConnectEvents();
  // Selects a cell for the program, not for the user: styles and editing stay.
  void SelectQuietly(int col, int row);
  // The number a number box holds, 0 when it holds none.
  static int NumberIn(const TEdit* edit);
  // The field code of a column in the current view.
  int FieldCodeOf(int col) const;
  // The selection is one column of several rows.
  bool OneColumnRange() const;
  // The prepared definition is one the model read (or made) and may change.
  bool PreparedReadable() const;
  // Marks the prepared definition changed and counts it; repaints the cell
  // and its row's expression cell.
  void MarkChanged(int col, int row);
  // Adds the grid's editing option and opens its editor.
  void OpenEditor();
  // Places the font box over the cell with the names of every font.
  void OpenFontBox(int col, int row);
  // Scrolls down when the selected row lies below the visible rows.
  void ScrollSelectedIntoView();
};

// Tools.TextExprForm is the open browser and Tools.TextExprSorter the sorter
// that serves it as the options of its instant sorting (inactive); both null
// when none is open.

// Tool 5: creates the sorter (inactive) and the browser, shows the browser
// modally, and destroys both, the browser first. True when the browser
// wrote definitions into the document.
bool ShowTextExpressionBrowser();
// The dialog seat of the frame's tool 5: the browser; the command answers 1
// when it wrote definitions into the document.
DialogSeat TextExpressionBrowserDialogSeat();
