/*
 * Sizes labels and static texts to their captions and handles the access key marked by an
 * ampersand. Changes of font or sizing options lead to AdjustBounds, which measures the caption
 * without its markers. A label passes its access key on by moving the focus to its linked control.
 */
#include "vcl/label.h"

#include "text_case.h"

// Drops single ampersands and turns a double one into one: "&Save && Exit" becomes "Save & Exit".
// A single one at the end is dropped too.
UnicodeString StripHotkey(const UnicodeString& caption) {
  std::u16string out;
  const std::u16string& s = caption.u16();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return UnicodeString(std::move(out));
}

// The first single ampersand decides, and later ones are not looked at. Case is ignored: for "A&&B
// &Open" both o and O match.
bool IsAccel(char16_t ch, const UnicodeString& caption) {
  const std::u16string& s = caption.u16();
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != u'&') continue;
    if (s[i + 1] == u'&') {
      ++i;
      continue;
    }
    return vcl_detail::UpperUnit(s[i + 1]) == vcl_detail::UpperUnit(ch);
  }
  return false;
}

// ---- TLabel ------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBoundsQuietly(0, 0, 65, 17);
  AdjustBounds();
}

void TLabel::SetWordWrap(bool w) {
  wordWrap_ = w;
  AdjustBounds();
}

void TLabel::SetAutoSize(bool a) {
  autoSize_ = a;
  AdjustBounds();
}

void TLabel::SetShowAccelChar(bool s) {
  showAccelChar_ = s;
  AdjustBounds();
}

void TLabel::SetFocusControl(TWinControl* c) {
  // The label is told when its linked control is destroyed, so the old link is given up before the
  // new one is made.
  if (focusControl_ != nullptr) RemoveFreeNotification(focusControl_);
  focusControl_ = c;
  if (c != nullptr) FreeNotification(c);
}

void TLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}

void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // Clears the link so that the label does not keep a pointer to a destroyed control.
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

// With word wrap or without automatic sizing the bounds stay as set. Ampersands are measured only
// when they are shown as plain text.
void TLabel::AdjustBounds() {
  if (!autoSize_ || wordWrap_) return;
  const UnicodeString shown = showAccelChar_ ? StripHotkey(Caption()) : Caption();
  TCanvas* canvas = Canvas();
  SetBounds(Left(), Top(), canvas->TextWidth(shown), canvas->TextHeight(shown));
}

void TLabel::WndProc(TMessage& m) {
  // A result of 1 tells the sender that the key was used; 0 lets it try other controls.
  if (m.Msg == CM_DIALOGCHAR) {
    if (focusControl_ != nullptr && Enabled() && showAccelChar_ && IsAccel(static_cast<char16_t>(m.WParam), Caption()) &&
        focusControl_->CanFocus()) {
      focusControl_->SetFocus();
      m.Result = 1;
      return;
    }
    m.Result = 0;
    return;
  }
  TGraphicControl::WndProc(m);
}

// ---- TStaticText ---------------------------------------------------------------------

TStaticText::TStaticText(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(false);
  SetBoundsQuietly(0, 0, 65, 17);
  AdjustBounds();
}

void TStaticText::SetAutoSize(bool a) {
  autoSize_ = a;
  AdjustBounds();
}

void TStaticText::FontChanged() {
  TWinControl::FontChanged();
  AdjustBounds();
}

void TStaticText::AdjustBounds() {
  if (!autoSize_) return;
  const UnicodeString shown = StripHotkey(Caption());
  // The border counts on both sides, so it adds 4 to the width and to the height.
  const int border = borderStyle_ == sbsNone ? 0 : 2;
  TCanvas* canvas = Canvas();
  SetBounds(Left(), Top(), canvas->TextWidth(shown) + 2 * border, canvas->TextHeight(shown) + 2 * border);
}
