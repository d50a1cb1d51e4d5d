// The third-party button controls. Each keeps its own class name and
// behaves as the standard control it extends.
#pragma once

#include "vcl/button.h"

enum TLMDFocusStyle { fcNone, fcText, fcControl };
enum TLMDAlignment { agTopLeft, agTopCenter, agTopRight, agCenterLeft, agCenter, agCenterRight,
                     agBottomLeft, agBottomCenter, agBottomRight };

class TLMDButton : public TButton {
 public:
  using TButton::TButton;
  UnicodeString ClassName() const override { return u"TLMDButton"; }
};

// State may be set to grayed; a user click only toggles checked/unchecked.
class TLMDCheckBox : public TCheckBox {
 public:
  using TCheckBox::TCheckBox;
  UnicodeString ClassName() const override { return u"TLMDCheckBox"; }
  TLMDFocusStyle FocusStyle() const { return focusStyle_; }
  void SetFocusStyle(TLMDFocusStyle f) { focusStyle_ = f; }
  TLMDAlignment GlyphAlignment() const { return glyphAlignment_; }
  void SetGlyphAlignment(TLMDAlignment a) { glyphAlignment_ = a; }
  TLMDAlignment TextAlignment() const { return textAlignment_; }
  void SetTextAlignment(TLMDAlignment a) { textAlignment_ = a; }
  // The change event of the control (fires with OnClick on state changes).
  TNotifyEvent OnChange;

 protected:
  void StateChanged() override;

 private:
  TLMDFocusStyle focusStyle_ = fcText;
  TLMDAlignment glyphAlignment_ = agCenterLeft;
  TLMDAlignment textAlignment_ = agCenterLeft;
};

class TLMDRadioButton : public TRadioButton {
 public:
  using TRadioButton::TRadioButton;
  UnicodeString ClassName() const override { return u"TLMDRadioButton"; }
};

class TLMDSpeedButton : public TSpeedButton {
 public:
  using TSpeedButton::TSpeedButton;
  UnicodeString ClassName() const override { return u"TLMDSpeedButton"; }
};
