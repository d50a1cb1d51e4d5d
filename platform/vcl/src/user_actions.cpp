// What a user does with the mouse and keyboard, for tests and scenario
// scripts: each action refuses a control the user cannot reach.
#include <vcl_standin.h>

#include <algorithm>
#include <stdexcept>

#include "vcl_state.h"

// Plays user actions on controls as a mouse or keyboard would cause them: it checks that the
// control can be reached, moves the focus, changes the state and fires the events in order. The
// free functions below forward to it. Refusals are thrown as std::logic_error, so a script that
// clicks something hidden fails loudly instead of passing.
struct VclUser {
  // The checks run from the control outwards: null first, as the later ones read the control, then
  // showing, enabled, and finally a visible parent form. The action word goes into the message.
  static void Reachable(const TControl* c, const char* action) {
    if (c == nullptr) throw std::logic_error(std::string("stand-in: ") + action + " on no control");
    if (!c->IsShowing()) throw std::logic_error(std::string("stand-in: ") + action + " on hidden control " + c->Name().Utf8());
    if (!c->IsEffectivelyEnabled())
      throw std::logic_error(std::string("stand-in: ") + action + " on disabled control " + c->Name().Utf8());
    const TForm* form = GetParentForm(c);
    if (form == nullptr || !form->Visible())
      throw std::logic_error(std::string("stand-in: ") + action + " on control " + c->Name().Utf8() +
                             " of a form that is not shown");
  }

  // The part of a click that depends on the kind of control.
  static void ClickAction(TControl* c) {
    if (auto* check = dynamic_cast<TCheckBox*>(c)) {
      check->Toggle();
    } else if (auto* radio = dynamic_cast<TRadioButton*>(c)) {
      // A radio button that is already checked has no state to change, so its click is raised
      // directly; otherwise SetChecked carries the action.
      if (radio->Checked())
        radio->Click();
      else
        radio->SetChecked(true);
    } else {
      c->Click();
    }
  }

  static void Focus(TControl* c) {
    // Does nothing for a control without a window, one that cannot take the focus or one that is
    // no tab stop, so a click on a label leaves the focus where it was.
    if (auto* w = dynamic_cast<TWinControl*>(c); w != nullptr && w->CanFocus() && w->TabStop()) w->SetFocus();
  }

  static void Click(TControl* c) {
    Reachable(c, "click");
    // Handlers may free the control they are called for. The weak pointer expires then, and the
    // rest of the click is dropped instead of touching the freed object.
    const std::weak_ptr<void> alive = c->Liveness();
    const TShiftState shift = vcl_detail::CurrentShiftState();
    // The click lands in the middle of the control, in its own coordinates: a size of 75 by 25
    // gives (37, 12).
    const int x = c->Width() / 2, y = c->Height() / 2;
    // ssLeft is added while the button is down and left out of the mouse-up call, where the button
    // is already released.
    if (c->OnMouseDown) c->OnMouseDown(c, mbLeft, shift + TShiftState{ssLeft}, x, y);
    if (alive.expired()) return;
    Focus(c);
    if (alive.expired()) return;
    ClickAction(c);
    if (alive.expired()) return;
    if (c->OnMouseUp) c->OnMouseUp(c, mbLeft, shift, x, y);
  }

  static void DblClick(TControl* c) {
    Click(c);
    if (c->OnDblClick) c->OnDblClick(c);
  }

  static void Select(TComboBox* combo, int index) {
    Reachable(combo, "select");
    // Row -1, which stands for no selection in code, is refused here because a user has no such
    // row to pick.
    if (index < 0 || index >= combo->Items()->Count())
      throw std::logic_error("stand-in: no row " + std::to_string(index) + " in " + combo->Name().Utf8());
    const std::weak_ptr<void> alive = combo->Liveness();
    Focus(combo);
    // The new row is in place and the list is closed before OnSelect, Click and OnChange run, so
    // handlers read the new choice.
    combo->SetItemIndex(index);
    combo->SetDroppedDown(false);
    if (alive.expired()) return;
    if (combo->OnSelect) combo->OnSelect(combo);
    if (alive.expired()) return;
    combo->Click();
    if (alive.expired()) return;
    if (combo->OnChange) combo->OnChange(combo);
  }

  static void Select(TCustomListBox* list, int index) {
    Reachable(list, "select");
    if (index < 0 || index >= list->Count())
      throw std::logic_error("stand-in: no row " + std::to_string(index) + " in " + list->Name().Utf8());
    Focus(list);
    if (list->MultiSelect()) {
      // Ctrl extends the selection only in a list with extended selection; otherwise the click
      // starts a new one.
      const bool extend = list->ExtendedSelect() && vcl_detail::CurrentShiftState().Contains(ssCtrl);
      if (!extend) list->ClearSelection();
      // With rows 1 and 3 selected, a Ctrl click on 3 deselects it and keeps 1, while a plain
      // click leaves 3 alone selected.
      list->SetSelected(index, extend ? !list->Selected(index) : true);
      // The current row follows the click even when Ctrl has just deselected that row.
      list->itemIndex_ = index;
    } else {
      list->SetItemIndex(index);
    }
    list->Click();
  }

  static void ToggleCheck(TCheckListBox* list, int index) {
    Reachable(list, "check");
    if (!list->ItemEnabled(index)) throw std::logic_error("stand-in: row " + std::to_string(index) + " is disabled");
    Focus(list);
    const TCheckBoxState s = list->State(index);
    // The cycle is unchecked, grayed, checked, unchecked; without AllowGrayed the grayed step is
    // left out. A row that is already grayed goes to checked in both cases.
    list->SetState(index, s == cbUnchecked ? (list->AllowGrayed() ? cbGrayed : cbChecked)
                                           : (s == cbChecked ? cbUnchecked : cbChecked));
    if (list->OnClickCheck) list->OnClickCheck(list);
  }

  static void Type(TCustomEdit* edit, const UnicodeString& text) {
    Reachable(edit, "type");
    if (edit->ReadOnly()) throw std::logic_error("stand-in: typing into read-only " + edit->Name().Utf8());
    Focus(edit);
    edit->SetModified(true);
    edit->SetText(text);
  }

  static void Type(TComboBox* combo, const UnicodeString& text) {
    Reachable(combo, "type");
    if (combo->Style() == csDropDownList) throw std::logic_error("stand-in: typing into a drop-down list");
    Focus(combo);
    combo->SetText(text);
    // OnChange is raised here after the text is set; the overload for edits raises no event of its
    // own and leaves that to SetText.
    if (combo->OnChange) combo->OnChange(combo);
  }

  static void SelectPage(TPageControl* pages, int index) {
    Reachable(pages, "select page");
    TTabSheet* page = pages->Pages(index);
    if (!page->TabVisible()) throw std::logic_error("stand-in: the tab of page " + std::to_string(index) + " is hidden");
    // Choosing the page that is already active fires neither OnChanging nor OnChange.
    if (page == pages->ActivePage()) return;
    bool allow = true;
    // The handler gets allow by reference and can veto the change; the page and OnChange are then
    // left alone.
    if (pages->OnChanging) pages->OnChanging(pages, allow);
    if (!allow) return;
    pages->SetActivePage(page);
    if (pages->OnChange) pages->OnChange(pages);
  }

  static void ClickUpDown(TUpDown* upDown, TUDBtnType button) {
    Reachable(upDown, "click");
    const std::weak_ptr<void> alive = upDown->Liveness();
    bool allow = true;
    if (upDown->OnChanging) upDown->OnChanging(upDown, allow);
    // A veto also drops OnClick and OnMouseUp.
    if (alive.expired() || !allow) return;
    const int lo = std::min(upDown->Min(), upDown->Max()), hi = std::max(upDown->Min(), upDown->Max());
    // Position() reads the associate's text again, so a number typed there is the starting point
    // of the step.
    int p = upDown->Position() + (button == btNext ? upDown->Increment() : -upDown->Increment());
    // With a range of 0 to 100 and an increment of 10, btNext at 95 gives 105, which becomes 100,
    // or 0 with Wrap. The overshoot is not carried over.
    if (p > hi) p = upDown->Wrap() ? lo : hi;
    if (p < lo) p = upDown->Wrap() ? hi : lo;
    upDown->SetPosition(p);
    if (alive.expired()) return;
    if (upDown->OnClick) upDown->OnClick(upDown, button);
    if (alive.expired()) return;
    if (upDown->OnMouseUp) upDown->OnMouseUp(upDown, mbLeft, TShiftState(), 0, 0);
  }

  static void SelectRadio(TRadioGroup* group, int index) {
    Reachable(group, "select");
    // The group was checked above; Click checks the button itself, so a single disabled button is
    // refused too.
    Click(group->Buttons(index));
  }

  static void TypeInGrid(TCustomGrid* grid, const UnicodeString& text) {
    Reachable(grid, "type");
    if (!grid->EditorMode()) grid->SetEditorMode(true);
    // The grid may decline to open its editor, so the mode is read back before any text goes in.
    if (!grid->EditorMode()) throw std::logic_error("stand-in: grid " + grid->Name().Utf8() + " does not edit");
    // The text replaces the whole editor content; OnSetEditText then reports it with the cell
    // being edited.
    grid->editorText_ = text;
    if (grid->OnSetEditText) grid->OnSetEditText(grid, grid->editCol_, grid->editRow_, text);
  }

  static void CheckCell(const TCustomGrid* grid, int col, int row) {
    if (col < 0 || col >= grid->ColCount() || row < 0 || row >= grid->RowCount())
      throw std::logic_error("stand-in: no cell " + std::to_string(col) + "," + std::to_string(row) + " in grid " +
                             grid->Name().Utf8());
  }

  // Mouse down on a cell: OnMouseDown, the focus, the cell made current
  // (asked again when it is current already) and the click.
  static bool PressCell(TCustomGrid* grid, int col, int row, const TShiftState& shift) {
    const std::weak_ptr<void> alive = grid->Liveness();
    // The rectangle is taken before any handler runs; the mouse point lies one pixel inside its
    // top left corner.
    const TRect r = grid->CellRect(col, row);
    if (grid->OnMouseDown) grid->OnMouseDown(grid, mbLeft, shift + TShiftState{ssLeft}, r.left + 1, r.top + 1);
    if (alive.expired()) return false;
    Focus(grid);
    if (alive.expired()) return false;
    if (col >= grid->FixedCols() && row >= grid->FixedRows()) {
      // MoveCurrent may refuse the cell, and then no click follows. Fixed cells cannot become
      // current, so they go straight to the click below.
      if (grid->MoveCurrent(col, row)) grid->Click();
    } else {
      grid->Click();
    }
    // On false the grid is gone and the caller must not touch it again.
    return !alive.expired();
  }

  static void ReleaseOnCell(TCustomGrid* grid, int col, int row, const TShiftState& shift) {
    // Asked anew, since handlers of the press may have changed the grid's layout.
    const TRect r = grid->CellRect(col, row);
    if (grid->OnMouseUp) grid->OnMouseUp(grid, mbLeft, shift, r.left + 1, r.top + 1);
  }

  static void ClickCell(TCustomGrid* grid, int col, int row) {
    Reachable(grid, "click");
    CheckCell(grid, col, row);
    const TShiftState shift = vcl_detail::CurrentShiftState();
    if (PressCell(grid, col, row, shift)) ReleaseOnCell(grid, col, row, shift);
  }

  static void SelectCells(TCustomGrid* grid, int col1, int row1, int col2, int row2) {
    Reachable(grid, "select cells");
    CheckCell(grid, col1, row1);
    CheckCell(grid, col2, row2);
    // Both corners must lie outside the fixed rows and columns, as the current cell and the
    // selection belong to the data area.
    if (col1 < grid->FixedCols() || row1 < grid->FixedRows() || col2 < grid->FixedCols() || row2 < grid->FixedRows())
      throw std::logic_error("stand-in: a drag over fixed cells of grid " + grid->Name().Utf8());
    const TShiftState shift = vcl_detail::CurrentShiftState();
    if (!PressCell(grid, col1, row1, shift)) return;
    // The range is set only if the press really made the first cell current; a refusal or a
    // handler that moved on leaves the selection alone. A drag from (4, 5) to (2, 3) is put in
    // order as left 2, top 3, right 4, bottom 5. The mouse-up follows in either case.
    if (grid->Col() == col1 && grid->Row() == row1 && grid->Options().Contains(goRangeSelect))
      grid->SetSelection(TGridRect{std::min(col1, col2), std::min(row1, row2), std::max(col1, col2),
                                   std::max(row1, row2)});
    ReleaseOnCell(grid, col2, row2, shift);
  }

  static void Wheel(TCustomGrid* grid, bool down) {
    Reachable(grid, "turn the wheel");
    const std::weak_ptr<void> alive = grid->Liveness();
    const TShiftState shift = vcl_detail::CurrentShiftState();
    // The wheel events get a screen position, unlike the mouse-down and mouse-up events, which use
    // the control's own coordinates.
    const TPoint at = grid->ClientToScreen(TPoint{grid->Width() / 2, grid->Height() / 2});
    bool handled = false;
    const auto& event = down ? grid->OnMouseWheelDown : grid->OnMouseWheelUp;
    if (event) event(grid, shift, at, handled);
    // A handler that sets handled has taken the turn over, so the current row stays.
    if (alive.expired() || handled) return;
    const int row = grid->Row() + (down ? 1 : -1);
    // The row stops at the ends: with one fixed row and five rows in all it moves between 1 and 4.
    if (row < grid->FixedRows() || row >= grid->RowCount()) return;
    if (grid->MoveCurrent(grid->Col(), row)) grid->Click();
  }
};

namespace vcl_standin {

void UserClick(TControl* control) { VclUser::Click(control); }
void UserDblClick(TControl* control) { VclUser::DblClick(control); }
void UserSelect(TComboBox* combo, int index) { VclUser::Select(combo, index); }
void UserSelect(TCustomListBox* list, int index) { VclUser::Select(list, index); }
void UserToggleCheck(TCheckListBox* list, int index) { VclUser::ToggleCheck(list, index); }
void UserType(TCustomEdit* edit, const UnicodeString& text) { VclUser::Type(edit, text); }
void UserType(TComboBox* combo, const UnicodeString& text) { VclUser::Type(combo, text); }
void UserSelectPage(TPageControl* pages, int index) { VclUser::SelectPage(pages, index); }
void UserClickUpDown(TUpDown* upDown, TUDBtnType button) { VclUser::ClickUpDown(upDown, button); }
void UserSelectRadio(TRadioGroup* group, int index) { VclUser::SelectRadio(group, index); }
void UserTypeInGrid(TCustomGrid* grid, const UnicodeString& text) { VclUser::TypeInGrid(grid, text); }
void UserClickCell(TCustomGrid* grid, int col, int row) { VclUser::ClickCell(grid, col, row); }
void UserSelectCells(TCustomGrid* grid, int col1, int row1, int col2, int row2) {
  VclUser::SelectCells(grid, col1, row1, col2, row2);
}
void UserWheel(TCustomGrid* grid, bool down) { VclUser::Wheel(grid, down); }

}  // namespace vcl_standin
