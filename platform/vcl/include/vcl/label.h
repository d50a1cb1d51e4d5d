// TLabel (windowless) and TStaticText (windowed). With AutoSize (the default)
// and no WordWrap, setting the caption or the font sizes the label to its
// text by the canvas metric ("&x" shows as "x" when ShowAccelChar).
#pragma once

#include "vcl/control.h"

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TLabel"; }

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout l) { layout_ = l; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool w);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool s);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool t) { transparent_ = t; }
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* c);
  // CM_DIALOGCHAR with this label's accelerator focuses FocusControl.
  void WndProc(TMessage& message) override;

 protected:
  void TextChanged() override { AdjustBounds(); }
  void FontChanged() override;
  void Notification(TComponent* component, TOperation operation) override;
  void AdjustBounds();

 private:
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool autoSize_ = true;
  bool showAccelChar_ = true;
  bool transparent_ = false;
  TWinControl* focusControl_ = nullptr;
};

class TStaticText : public TWinControl {
 public:
  explicit TStaticText(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TStaticText"; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }
  TStaticBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TStaticBorderStyle b) {
    borderStyle_ = b;
    AdjustBounds();
  }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);

 protected:
  void TextChanged() override { AdjustBounds(); }
  void FontChanged() override;
  void AdjustBounds();

 private:
  TAlignment alignment_ = taLeftJustify;
  TStaticBorderStyle borderStyle_ = sbsNone;
  bool autoSize_ = true;
};

// Caption without its accelerator marks: "&&" -> "&", "&x" -> "x".
UnicodeString StripHotkey(const UnicodeString& caption);
// Whether caption has "&" followed by ch (case-insensitive).
bool IsAccel(char16_t ch, const UnicodeString& caption);
