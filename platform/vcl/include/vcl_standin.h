// Control interface of the class-library stand-in, for tests and the host
// program (never for product code).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <vcl.h>

namespace vcl_standin {

// Destroys every form and component the application owns, clears the modal
// and file-dialog queues, the records below, the hint, FormatSettings and
// the random seed. The Windows stand-in is reset separately.
void Reset();

// The plug-in brings its own copy of the class library, so the terminate
// procedures it registered go when its module is unloaded. The plug-in host
// calls this right before it unloads the library.
void ForgetTerminateProcs();

// ---- The modal driver ---------------------------------------------------------
// Handlers run in the order queued, one per ShowModal (a handler may meet the
// next modal form: it takes the next handler). The handler sees the form
// shown, active and modal; it sets values, clicks buttons, may pump.
void ExpectModal(std::function<void(TForm&)> handler);
int PendingModalCount();
// Problems the driver met (a modal form nobody expected, a form still open
// after its handler, a form destroyed while modal), one line each, with the
// caption. The testkit fixture fails the test on any.
const std::vector<std::string>& ModalFailures();
void ClearModalFailures();
// Captions of the modal forms shown so far, in order.
const std::vector<UnicodeString>& ModalCaptions();

// ---- Forms coming and going -----------------------------------------------------
// What a watcher hears about a form: shown (after OnShow, the form active),
// hidden, closed (hidden by Close with caHide or caMinimize), or destroyed
// while still visible (a released form, a form deleted while shown). Modal
// forms are reported too; FormState() holds fsModal while they are modal.
// A destroyed form is passed while its TForm part still exists: read its
// Caption(), nothing of the class derived from it.
enum class FormChange { Shown, Hidden, Closed, Destroyed };
using FormWatcher = std::function<void(TForm& form, FormChange change)>;
// Watchers are called in registration order, after the change. Reset drops them.
int WatchForms(FormWatcher watcher);
void StopWatchingForms(int id);

// ---- File dialogs ------------------------------------------------------------------
// The handler sets the dialog's FileName (or Files) and answers OK (true).
void ExpectFileDialog(std::function<bool(TOpenDialog&)> handler);
int PendingFileDialogCount();

// ---- What the class library showed -----------------------------------------------
// Messages of Application->ShowException, in order.
const std::vector<UnicodeString>& ShownExceptions();
// The hint being shown ("" when none) and where.
const UnicodeString& ActiveHint();
TPoint ActiveHintPos();

// ---- The user's actions (each refuses a hidden or disabled control by
// throwing std::logic_error: a user cannot reach it) --------------------------------
// Mouse click: OnMouseDown, the control's click (check boxes toggle, radio
// buttons check, buttons set ModalResult), OnMouseUp.
void UserClick(TControl* control);
void UserDblClick(TControl* control);
// Chooses a row of a combo box (OnClick, OnChange; closes the list) or a list
// box (selects it; OnClick).
void UserSelect(TComboBox* combo, int index);
void UserSelect(TCustomListBox* list, int index);
// Toggles a check list box row (OnClickCheck).
void UserToggleCheck(TCheckListBox* list, int index);
// Replaces an edit's or a combo box's text as typing would (OnChange).
void UserType(TCustomEdit* edit, const UnicodeString& text);
void UserType(TComboBox* combo, const UnicodeString& text);
// Clicks a page control's tab (OnChanging, OnChange).
void UserSelectPage(TPageControl* pages, int index);
// Clicks an up-down arrow.
void UserClickUpDown(TUpDown* upDown, TUDBtnType button);
// Clicks a radio group's item.
void UserSelectRadio(TRadioGroup* group, int index);
// Replaces the text of the grid's open editor (OnSetEditText).
void UserTypeInGrid(TCustomGrid* grid, const UnicodeString& text);
// Clicks a grid cell (OnMouseDown, OnSelectCell, OnClick, OnMouseUp); a
// click on the current cell asks OnSelectCell again (a second click). A
// fixed cell is only clicked (OnMouseDown, OnClick, OnMouseUp).
void UserClickCell(TCustomGrid* grid, int col, int row);
// Drags the mouse from one cell to another: OnMouseDown, the first cell
// becomes current (OnSelectCell, OnClick), the selection grows to the
// rectangle of both cells without moving the current cell (with
// goRangeSelect; without it the selection stays the one cell), OnMouseUp.
void UserSelectCells(TCustomGrid* grid, int col1, int row1, int col2, int row2);
// Turns the mouse wheel over the grid by one notch: OnMouseWheelDown (or Up);
// unless a handler handled it, the current row moves by one (OnSelectCell,
// OnClick).
void UserWheel(TCustomGrid* grid, bool down);

// ---- What canvases and grids drew ------------------------------------------------------
// One thing a canvas drew, with the font or brush of the moment.
struct DrawnItem {
  enum class Kind { Text, Fill, FocusRect };
  Kind kind = Kind::Text;
  UnicodeString text;        // Text: the text
  int x = 0;                 // Text: where it starts
  int y = 0;
  TRect rect;                // Text: the clip rectangle (clipped); Fill, FocusRect: the area
  bool clipped = false;      // Text: drawn with TextRect
  UnicodeString fontName;    // Text: the font
  int fontSize = 0;          //   in points
  TFontStyles fontStyle;
  TColor color = clBlack;    // Text: the font's colour; Fill: the brush's colour
};
// What the canvas drew so far (since its creation or the last clear). A
// grid's canvas holds nothing of its cells: each cell keeps what its last
// paint drew (PaintedCell).
const std::vector<DrawnItem>& CanvasItems(const TCanvas& canvas);
void ClearCanvasItems(TCanvas& canvas);

// What a grid's cell showed at its last paint: its state then and what
// OnDrawCell drew. `painted` is false for a cell never painted (or forgotten
// when the grid lost its row or column).
struct PaintedCell {
  bool painted = false;
  TGridDrawState state;
  std::vector<DrawnItem> items;
};
PaintedCell PaintedCellOf(const TCustomGrid& grid, int col, int row);
// Paints now the grids whose look changed (scrolling, sizes, selection) and
// that wait for the next pump of the message loop to repaint.
void PaintPending();

// ---- Finding things -------------------------------------------------------------------
// The component of that name among owner's components (recursively through
// owned components), or null.
TComponent* FindByName(TComponent* owner, const UnicodeString& name);

}  // namespace vcl_standin
