/*
 * Sets the starting sizes of group boxes, panels and bevels, and keeps a radio group's buttons
 * matched to its item list. A hook on the list runs RebuildButtons, which adds or frees buttons,
 * lays them out and restores the checked one. Button clicks and SetItemIndex both set itemIndex_
 * and end in Click; updating_ makes the button handlers ignore checks set by code.
 */
#include "vcl/group_box.h"

#include "items_access.h"
#include "vcl/exception.h"
#include "vcl/sysutils.h"

namespace {
constexpr int kGroupCaptionHeight = 16;  // room for the caption above the first button
constexpr int kGroupMargin = 8;
}  // namespace

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(false);
  SetBoundsQuietly(0, 0, 185, 105);
}

// ---- TRadioGroup --------------------------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* AOwner) : TWinControl(AOwner), items_(new TStringList) {
  SetBoundsQuietly(0, 0, 185, 105);
  TItemsAccess::SetHook(*items_, [this] { RebuildButtons(); });
}

TRadioGroup::~TRadioGroup() {
  // Without this, a change made while the list is destroyed could call RebuildButtons on a
  // half-destroyed group.
  TItemsAccess::SetHook(*items_, nullptr);
  delete items_;
}

TRadioButton* TRadioGroup::Buttons(int index) const {
  if (index < 0 || index >= ButtonCount()) throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  return buttons_[static_cast<size_t>(index)];
}

void TRadioGroup::RebuildButtons() {
  updating_ = true;
  while (static_cast<int>(buttons_.size()) > items_->Count()) {
    TRadioButton* b = buttons_.back();
    // Taken off the list before it is freed, so buttons_ holds no dead pointer.
    buttons_.pop_back();
    b->Free();
  }
  while (static_cast<int>(buttons_.size()) < items_->Count()) {
    auto* b = new TRadioButton(this);
    const int index = static_cast<int>(buttons_.size());
    b->SetParent(this);
    // The captured index stays right because buttons are added and removed only at the end.
    b->OnClick = [this, index](TObject*) {
      if (updating_) return;
      if (index < 0 || index >= ButtonCount() || !buttons_[static_cast<size_t>(index)]->Checked()) return;
      itemIndex_ = index;
      Click();
    };
    buttons_.push_back(b);
  }
  // The selection is lost when its item no longer exists, without a Click.
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  // Rows are rounded up and filled column by column. Five items in 2 columns give 3 rows, and item
  // 4 lands in column 1, row 1.
  const int rows = (items_->Count() + columns_ - 1) / (columns_ > 0 ? columns_ : 1);
  const int colWidth = (Width() - 2 * kGroupMargin) / (columns_ > 0 ? columns_ : 1);
  const int rowHeight = rows > 0 ? (Height() - kGroupCaptionHeight - kGroupMargin) / rows : 0;
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    TRadioButton* b = buttons_[static_cast<size_t>(i)];
    b->SetCaption(items_->Strings(i));
    const int col = rows > 0 ? i / rows : 0;
    const int row = rows > 0 ? i % rows : 0;
    b->SetBounds(kGroupMargin + col * colWidth, kGroupCaptionHeight + row * rowHeight, colWidth, rowHeight);
    b->SetChecked(i == itemIndex_);
  }
  updating_ = false;
}

void TRadioGroup::SetColumns(int c) {
  columns_ = c < 1 ? 1 : c;
  RebuildButtons();
}

// An index out of range clears the selection. A real change calls Click once, even when it comes
// from code.
void TRadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= items_->Count()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  updating_ = true;
  for (int i = 0; i < ButtonCount(); ++i) buttons_[static_cast<size_t>(i)]->SetChecked(i == index);
  updating_ = false;
  Click();
}

// ---- TPanel, TBevel ------------------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(false);
  SetBoundsQuietly(0, 0, 185, 41);
}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBoundsQuietly(0, 0, 50, 50); }
