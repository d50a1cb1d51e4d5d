/*
 * A combo box that keeps its item list, selected index and text in step, plus a drive combo box
 * built on it. Changes to the list come back through a hook to ItemsChanged, while selecting by
 * index or by text updates the other value. Typed keys edit the text through SetTextValue, which
 * looks the result up in the list, and then fire OnChange.
 */
#include "vcl/combo_box.h"

#include "items_access.h"
#include "vcl/exception.h"
#include "vcl/file_controls.h"

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner), items_(new TStringList) {
  SetBoundsQuietly(0, 0, 145, 21);
  SetColor(clWindow);
  TItemsAccess::SetHook(*items_, [this] { ItemsChanged(); });
}

TComboBox::~TComboBox() { delete items_; }

void TComboBox::ItemsChanged() {
  // An index past the shortened list is dropped, but the text is left alone.
  if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
  if (sorted_) {
    // The cast holds because the constructor creates items_ as a TStringList.
    auto* list = static_cast<TStringList*>(items_);
    if (!list->Sorted()) list->SetSorted(true);
  }
}

void TComboBox::SetItemIndex(int index) {
  if (index < 0 || index >= items_->Count()) {
    itemIndex_ = -1;
    TWinControl::SetTextValue(UnicodeString());
    return;
  }
  itemIndex_ = index;
  // Calls the inherited setter because the override here would search for the text and pick its
  // first match: with items a, b, a, choosing index 2 would end up as 0.
  TWinControl::SetTextValue(items_->Strings(index));
}

void TComboBox::SetTextValue(const UnicodeString& text) {
  int found = -1;
  for (int i = 0; i < items_->Count(); ++i)
    if (items_->Strings(i) == text) {
      found = i;
      break;
    }
  // A pure drop-down list can show only its own items, so unknown text clears it. Other styles
  // keep the text with index -1.
  if (style_ == csDropDownList && found < 0) {
    itemIndex_ = -1;
    TWinControl::SetTextValue(UnicodeString());
    return;
  }
  itemIndex_ = found;
  TWinControl::SetTextValue(text);
}

void TComboBox::SetDroppedDown(bool d) {
  if (d == droppedDown_) return;
  // Stored before the events fire, so a handler that sets the same value again causes no second
  // event.
  droppedDown_ = d;
  if (d && OnDropDown) OnDropDown(this);
  if (!d && OnCloseUp) OnCloseUp(this);
}

void TComboBox::SetSorted(bool s) {
  sorted_ = s;
  static_cast<TStringList*>(items_)->SetSorted(s);
}

void TComboBox::Clear() {
  items_->Clear();
  itemIndex_ = -1;
  TWinControl::SetTextValue(UnicodeString());
}

bool TComboBox::WantsKey(Word key) const {
  // Enter and Escape are claimed only while the list is open; KeyDown then closes it and zeroes
  // the key to mark it as used.
  if (key == VK_RETURN || key == VK_ESCAPE) return droppedDown_;
  return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT;
}

void TComboBox::KeyDown(Word& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  if (key == 0) return;
  if ((key == VK_RETURN || key == VK_ESCAPE) && droppedDown_) {
    SetDroppedDown(false);
    key = 0;
  }
}

void TComboBox::KeyPress(char16_t& key) {
  TWinControl::KeyPress(key);
  if (key == 0 || style_ == csDropDownList) return;
  UnicodeString t = Text();
  // Code 8 is backspace. Editing happens at the end of the text, and other control characters are
  // ignored.
  if (key == 8) {
    if (!t.IsEmpty()) t.Delete(t.Length(), 1);
  } else if (key >= u' ') {
    t += key;
  } else {
    return;
  }
  SetTextValue(t);
  if (OnChange) OnChange(this);
}

// ---- TDriveComboBox ---------------------------------------------------------------------

TDriveComboBox::TDriveComboBox(TComponent* AOwner) : TComboBox(AOwner) {
  SetStyle(csDropDownList);
  Items()->Add(u"c: []");
  SetItemIndex(0);
}

void TDriveComboBox::SetDrive(char16_t drive) {
  // Drive c, in either case, is the one drive offered, so accepting it needs no change of state.
  if (drive != u'c' && drive != u'C') throw EInOutError(u"Drive not ready");
}

void TDriveComboBox::SetDirList(TDirectoryListBox* d) {
  // The old link is removed before the new one is made, so the former list no longer notifies this
  // control through it.
  if (dirList_ != nullptr) RemoveFreeNotification(dirList_);
  dirList_ = d;
  if (d != nullptr) FreeNotification(d);
}

void TDriveComboBox::Notification(TComponent* component, TOperation operation) {
  TComboBox::Notification(component, operation);
  // Clears the pointer before it can dangle. The component may be partly destroyed by now, so it
  // is only compared, not used.
  if (operation == opRemove && component == dirList_) dirList_ = nullptr;
}
