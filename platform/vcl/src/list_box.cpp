/*
 * Keeps a list box's current row, scroll position and row flags on top of a string list.
 * Selection, check and enabled marks are bits stored with each row in the list, reached through
 * RowState and SetRowState. With single selection the selected bit follows itemIndex_; with
 * multiple selection the two are independent. The hook on the list runs ItemsChanged, which brings
 * the indexes back into range.
 */
#include "vcl/list_box.h"

#include "items_access.h"
#include "vcl/exception.h"
#include "vcl/sysutils.h"

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner), items_(new TStringList) {
  SetBoundsQuietly(0, 0, 121, 97);
  SetColor(clWindow);
  TItemsAccess::SetHook(*items_, [this] { ItemsChanged(); });
}

TCustomListBox::~TCustomListBox() { delete items_; }

// A current row past the end becomes none, while the scroll position moves to the last row: when
// 10 rows shrink to 4, a top row of 8 becomes 3.
void TCustomListBox::ItemsChanged() {
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  if (topIndex_ >= items_->Count()) topIndex_ = items_->Count() > 0 ? items_->Count() - 1 : 0;
  if (sorted_) {
    auto* list = static_cast<TStringList*>(items_);
    if (!list->Sorted()) list->SetSorted(true);
  }
}

// Checks the index here because TItemsAccess reads the row without checking.
uint32_t TCustomListBox::RowState(int index) const {
  if (index < 0 || index >= items_->Count())
    throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  return TItemsAccess::State(*items_, index);
}

void TCustomListBox::SetRowState(int index, uint32_t state) {
  if (index < 0 || index >= items_->Count())
    throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  TItemsAccess::SetState(*items_, index, state);
}

int TCustomListBox::ItemIndex() const { return itemIndex_ < items_->Count() ? itemIndex_ : -1; }

// An index out of range means no row. With single selection all bits are cleared before the new
// one is set, so at most one row is selected; with multiple selection only the current row moves.
void TCustomListBox::SetItemIndex(int index) {
  if (index < 0 || index >= items_->Count()) index = -1;
  if (!multiSelect_) {
    for (int i = 0; i < items_->Count(); ++i) SetRowState(i, RowState(i) & ~kRowSelected);
    if (index >= 0) SetRowState(index, RowState(index) | kRowSelected);
  }
  itemIndex_ = index;
}

void TCustomListBox::SetMultiSelect(bool m) {
  multiSelect_ = m;
  // Back to single selection, only the current row stays selected.
  if (!m) SetItemIndex(itemIndex_);
}

bool TCustomListBox::Selected(int index) const { return (RowState(index) & kRowSelected) != 0; }

// With single selection, deselecting has an effect only on the current row.
void TCustomListBox::SetSelected(int index, bool selected) {
  const uint32_t state = RowState(index);
  if (!multiSelect_) {
    if (selected)
      SetItemIndex(index);
    else if (index == itemIndex_)
      SetItemIndex(-1);
    return;
  }
  SetRowState(index, selected ? (state | kRowSelected) : (state & ~kRowSelected));
}

// The count has a meaning only with multiple selection; otherwise it is -1, whatever is selected.
int TCustomListBox::SelCount() const {
  if (!multiSelect_) return -1;
  int n = 0;
  for (int i = 0; i < items_->Count(); ++i)
    if (Selected(i)) ++n;
  return n;
}

void TCustomListBox::SetTopIndex(int t) {
  if (t < 0) t = 0;
  if (t >= items_->Count()) t = items_->Count() > 0 ? items_->Count() - 1 : 0;
  topIndex_ = t;
}

void TCustomListBox::SetSorted(bool s) {
  sorted_ = s;
  static_cast<TStringList*>(items_)->SetSorted(s);
}

void TCustomListBox::ClearSelection() {
  for (int i = 0; i < items_->Count(); ++i) SetRowState(i, RowState(i) & ~kRowSelected);
  // With multiple selection the current row stays, since it does not depend on the selected bits.
  if (!multiSelect_) itemIndex_ = -1;
}

void TCustomListBox::SelectAll() {
  if (!multiSelect_) return;
  for (int i = 0; i < items_->Count(); ++i) SetRowState(i, RowState(i) | kRowSelected);
}

// With the top row at 5 and rows 16 high, y 40 gives row 7. Below the last row the result is -1,
// or the row count if existing is false. The x position is not looked at.
int TCustomListBox::ItemAtPos(const TPoint& p, bool existing) const {
  if (p.y < 0 || itemHeight_ <= 0) return -1;
  const int row = topIndex_ + p.y / itemHeight_;
  if (row < items_->Count()) return row;
  return existing ? -1 : items_->Count();
}

bool TCustomListBox::WantsKey(Word key) const {
  return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT;
}

// ---- TCheckListBox ---------------------------------------------------------------------

bool TCheckListBox::Checked(int index) const { return State(index) == cbChecked; }

void TCheckListBox::SetChecked(int index, bool checked) { SetState(index, checked ? cbChecked : cbUnchecked); }

// The grayed bit is tested first and wins over the checked bit.
TCheckBoxState TCheckListBox::State(int index) const {
  const uint32_t s = RowState(index);
  if (s & kRowGrayed) return cbGrayed;
  return (s & kRowChecked) ? cbChecked : cbUnchecked;
}

void TCheckListBox::SetState(int index, TCheckBoxState state) {
  // Both bits are cleared before one is set, so a row is not left checked and grayed at once.
  uint32_t s = RowState(index) & ~(kRowChecked | kRowGrayed);
  if (state == cbChecked) s |= kRowChecked;
  if (state == cbGrayed) s |= kRowGrayed;
  SetRowState(index, s);
}

// The bit marks disabled rows, so a row with no bits set is enabled.
bool TCheckListBox::ItemEnabled(int index) const { return (RowState(index) & kRowDisabled) == 0; }

void TCheckListBox::SetItemEnabled(int index, bool enabled) {
  const uint32_t s = RowState(index);
  SetRowState(index, enabled ? (s & ~kRowDisabled) : (s | kRowDisabled));
}
