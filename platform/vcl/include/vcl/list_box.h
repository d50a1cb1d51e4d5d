// List boxes. Programmatic ItemIndex / Selected fire nothing; the user's
// clicks (vcl_standin::UserSelect, UserToggleCheck) fire OnClick (and
// OnClickCheck for check list boxes).
#pragma once

#include "vcl/control.h"
#include "vcl/strings.h"

class TCustomListBox : public TWinControl {
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;
  UnicodeString ClassName() const override { return u"TCustomListBox"; }

  TStrings* Items() const { return items_; }
  int Count() const { return items_->Count(); }
  // The focused row; without MultiSelect also the one selected row.
  int ItemIndex() const;
  void SetItemIndex(int index);  // -1 clears; out of range gives -1
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool m);
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool e) { extendedSelect_ = e; }
  // Throws EListError "List index out of bounds (<i>)" out of range.
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  int SelCount() const;  // -1 without MultiSelect, as the library
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int t);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int h) { itemHeight_ = h; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool s);
  void Clear() { items_->Clear(); }
  void ClearSelection();
  void SelectAll();
  // Row at a client point, -1 below the last row (rows of ItemHeight from TopIndex).
  int ItemAtPos(const TPoint& p, bool existing) const;

 protected:
  friend struct VclUser;
  bool WantsKey(Word key) const override;
  virtual void ItemsChanged();
  static constexpr uint32_t kRowSelected = 1;
  static constexpr uint32_t kRowChecked = 2;
  static constexpr uint32_t kRowGrayed = 4;
  static constexpr uint32_t kRowDisabled = 8;
  uint32_t RowState(int index) const;
  void SetRowState(int index, uint32_t state);
  TStrings* items_;
  int itemIndex_ = -1;

 private:
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  int topIndex_ = 0;
  int itemHeight_ = 13;
  bool sorted_ = false;
};

class TListBox : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;
  UnicodeString ClassName() const override { return u"TListBox"; }
};

class TCheckListBox : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;
  UnicodeString ClassName() const override { return u"TCheckListBox"; }
  // Programmatic changes fire nothing.
  bool Checked(int index) const;
  void SetChecked(int index, bool checked);
  TCheckBoxState State(int index) const;
  void SetState(int index, TCheckBoxState state);
  bool ItemEnabled(int index) const;
  void SetItemEnabled(int index, bool enabled);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool a) { allowGrayed_ = a; }

  TNotifyEvent OnClickCheck;

 private:
  bool allowGrayed_ = false;
};
