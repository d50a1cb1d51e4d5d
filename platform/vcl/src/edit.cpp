/*
 * Keeps the text, selection and caret of edit controls. Typing and backspace both end in
 * SetSelText, which replaces the selected part and goes through SetText, so length limits and
 * change events apply in one place. TMemo keeps its text in lines_ and uses syncing_ to tell its
 * own writes from outside ones.
 */
#include "vcl/edit.h"

#include <algorithm>

#include "items_access.h"

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetBoundsQuietly(0, 0, 121, 21);
  SetColor(clWindow);
}

void TCustomEdit::SetTextValue(const UnicodeString& text) {
  UnicodeString t = text;
  if (maxLength_ > 0 && t.Length() > maxLength_) t = t.SubString(1, maxLength_);
  if (t == GetText()) {
    TextChanged();  // the edit control reports every change of its text
    return;
  }
  TWinControl::SetTextValue(t);
}

void TCustomEdit::TextChanged() {
  const int len = GetText().Length();
  // The start is clamped first because the length limit depends on it. With start 8 and length 2,
  // a text cut to 5 characters gives start 5 and length 0.
  selStart_ = std::min(selStart_, len);
  selLength_ = std::min(selLength_, len - selStart_);
  if (OnChange) OnChange(this);
}

void TCustomEdit::SetSelStart(int s) {
  const int len = GetText().Length();
  selStart_ = std::clamp(s, 0, len);
  selLength_ = 0;
}

void TCustomEdit::SetSelLength(int l) {
  const int len = GetText().Length();
  selLength_ = std::clamp(l, 0, len - selStart_);
}

UnicodeString TCustomEdit::SelText() const { return GetText().SubString(selStart_ + 1, selLength_); }

// Positions are zero-based while the string calls count from 1, hence the + 1. Replacing "bc" in
// "abcd" (start 1, length 2) with "X" gives "aXd" and caret 2.
void TCustomEdit::SetSelText(const UnicodeString& text) {
  UnicodeString t = GetText();
  t.Delete(selStart_ + 1, selLength_);
  t.Insert(text, selStart_ + 1);
  const int caret = selStart_ + text.Length();
  modified_ = true;
  SetText(t);
  // Set after SetText, whose change handling may move the selection. The limit matters when
  // maxLength_ has cut the new text.
  selStart_ = std::min(caret, GetText().Length());
  selLength_ = 0;
}

void TCustomEdit::SelectAll() {
  selStart_ = 0;
  selLength_ = GetText().Length();
}

bool TCustomEdit::WantsKey(Word key) const {
  return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

void TCustomEdit::KeyPress(char16_t& key) {
  TWinControl::KeyPress(key);
  if (key == 0 || readOnly_) return;
  if (key == 8) {  // backspace
    // With nothing selected, backspace selects the character before the caret and deletes that:
    // caret 3 becomes start 2, length 1.
    if (selLength_ == 0 && selStart_ > 0) {
      --selStart_;
      selLength_ = 1;
    }
    SetSelText(UnicodeString());
    return;
  }
  if (key < u' ') return;
  SetSelText(UnicodeString(std::u16string(1, key)));
}

void TCustomEdit::DoEnter() {
  if (autoSelect_) SelectAll();
  TWinControl::DoEnter();
}

// ---- TMemo ------------------------------------------------------------------------------

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner), lines_(new TStringList) {
  SetBoundsQuietly(0, 0, 185, 89);
  SetAutoSelect(false);
  TItemsAccess::SetHook(*lines_, [this] {
    // Edits made through the line list arrive here. While SetTextValue fills the list the hook
    // stays silent, so that one assignment is reported once.
    if (!syncing_) LinesChanged();
  });
}

TMemo::~TMemo() { delete lines_; }

UnicodeString TMemo::GetText() const { return lines_->Text(); }

void TMemo::SetTextValue(const UnicodeString& text) {
  syncing_ = true;
  lines_->SetText(text);
  syncing_ = false;
  LinesChanged();
}

void TMemo::LinesChanged() {
  // The window text is updated only if a window already exists, so a change of lines does not
  // create one.
  if (HandleAllocated()) SetWindowTextW(Handle(), lines_->Text().c_str());
  TextChanged();
}

bool TMemo::WantsKey(Word key) const {
  if (key == VK_RETURN) return wantReturns_;
  if (key == VK_TAB) return wantTabs_;
  return TCustomEdit::WantsKey(key);
}
