// TComboBox. Programmatic changes fire no events, as in the library:
// SetItemIndex(i) shows item i (-1 clears the text); SetText selects the item
// with exactly that text (else ItemIndex -1). The user's actions
// (vcl_standin::UserSelect / UserType) fire OnChange (typing) or OnClick then
// OnChange (choosing from the list). DroppedDown is the open-list state; an
// open list keeps Enter and Escape (they close it).
#pragma once

#include "vcl/control.h"
#include "vcl/strings.h"

class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;
  UnicodeString ClassName() const override { return u"TComboBox"; }

  TStrings* Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);  // out of range gives -1
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle s) { style_ = s; }
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool d);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int c) { dropDownCount_ = c; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool s);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int m) { maxLength_ = m; }
  void Clear();  // items and text

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

 protected:
  void SetTextValue(const UnicodeString& text) override;
  bool WantsKey(Word key) const override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;

 private:
  friend struct VclUser;
  void ItemsChanged();
  TStrings* items_;
  int itemIndex_ = -1;
  TComboBoxStyle style_ = csDropDown;
  bool droppedDown_ = false;
  int dropDownCount_ = 8;
  bool sorted_ = false;
  int maxLength_ = 0;
};

// Lists the drives; here the one root of the file system as drive 'c'.
class TDirectoryListBox;
class TDriveComboBox : public TComboBox {
 public:
  explicit TDriveComboBox(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TDriveComboBox"; }
  char16_t Drive() const { return u'c'; }
  void SetDrive(char16_t drive);  // only 'c'/'C'; others throw EInOutError
  TDirectoryListBox* DirList() const { return dirList_; }
  void SetDirList(TDirectoryListBox* d);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TDirectoryListBox* dirList_ = nullptr;
};
