// Edits. Setting Text fires OnChange (also when the text is the same, as the
// edit control reports every WM_SETTEXT). Typed characters (WM_CHAR) replace
// the selection at the caret; backspace (8) deletes before it.
#pragma once

#include "vcl/control.h"
#include "vcl/strings.h"

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TCustomEdit"; }

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool r) { readOnly_ = r; }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int m) { maxLength_ = m; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b) { borderStyle_ = b; }
  char16_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char16_t c) { passwordChar_ = c; }
  bool Modified() const { return modified_; }
  void SetModified(bool m) { modified_ = m; }
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool a) { autoSelect_ = a; }

  // Selection: 0-based caret position and length, clamped to the text.
  int SelStart() const { return selStart_; }
  void SetSelStart(int s);
  int SelLength() const { return selLength_; }
  void SetSelLength(int l);
  UnicodeString SelText() const;
  void SetSelText(const UnicodeString& text);  // replaces the selection (OnChange)
  void SelectAll();
  void Clear() { SetText(u""); }

  TNotifyEvent OnChange;

 protected:
  void SetTextValue(const UnicodeString& text) override;
  void TextChanged() override;
  bool WantsKey(Word key) const override;
  void KeyPress(char16_t& key) override;
  void DoEnter() override;

 private:
  bool readOnly_ = false;
  int maxLength_ = 0;
  TBorderStyle borderStyle_ = bsSingle;
  char16_t passwordChar_ = 0;
  bool modified_ = false;
  bool autoSelect_ = true;
  int selStart_ = 0;
  int selLength_ = 0;
};

class TEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  UnicodeString ClassName() const override { return u"TEdit"; }
};

// A masked edit: the mask is kept; the text is not checked against it.
class TMaskEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  UnicodeString ClassName() const override { return u"TMaskEdit"; }
  const UnicodeString& EditMask() const { return editMask_; }
  void SetEditMask(const UnicodeString& m) { editMask_ = m; }
  UnicodeString EditText() const { return Text(); }
  void SetEditText(const UnicodeString& t) { SetText(t); }

 private:
  UnicodeString editMask_;
};

// A memo: Lines and Text are the same content (Text = lines each ended
// by CR LF). Changing either fires OnChange.
class TMemo : public TCustomEdit {
 public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;
  UnicodeString ClassName() const override { return u"TMemo"; }
  TStrings* Lines() const { return lines_; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle s) { scrollBars_ = s; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool w) { wordWrap_ = w; }
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool w) { wantReturns_ = w; }
  bool WantTabs() const { return wantTabs_; }
  void SetWantTabs(bool w) { wantTabs_ = w; }

 protected:
  UnicodeString GetText() const override;
  void SetTextValue(const UnicodeString& text) override;
  bool WantsKey(Word key) const override;

 private:
  void LinesChanged();
  TStrings* lines_;
  bool syncing_ = false;
  TScrollStyle scrollBars_ = ssNone;
  TAlignment alignment_ = taLeftJustify;
  bool wordWrap_ = true;
  bool wantReturns_ = true;
  bool wantTabs_ = false;
};
