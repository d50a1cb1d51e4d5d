// Push buttons, check boxes and radio buttons: the "button controls".
#pragma once

#include "vcl/control.h"
#include "vcl/graphics.h"

class TButtonControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  UnicodeString ClassName() const override { return u"TButtonControl"; }
};

// Click(): sets the parent form's ModalResult to this button's ModalResult
// (mrNone too), then fires OnClick. A modal form closes when its handler is
// done and ModalResult is not mrNone; a modeless form stays.
class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TButton"; }
  bool Default() const { return default_; }
  void SetDefault(bool d) { default_ = d; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool c) { cancel_ = c; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r) { modalResult_ = r; }
  void Click() override;
  // CM_DIALOGKEY: Enter clicks the focused push button, or the Default one
  // when no push button has the focus; Escape clicks a Cancel button.
  // CM_DIALOGCHAR: the accelerator of the caption clicks.
  void WndProc(TMessage& message) override;

 protected:
  void KeyPress(char16_t& key) override;  // space clicks

 private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;
  UnicodeString ClassName() const override { return u"TBitBtn"; }
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind k);  // OK/Cancel/Yes/No... set ModalResult (and Default/Cancel)
  TBitmap* Glyph() const { return glyph_; }

 private:
  TBitBtnKind kind_ = bkCustom;
  TBitmap* glyph_;
};

// SetChecked / SetState fire OnClick when the state changes. A user click
// (vcl_standin::UserClick) fires OnMouseDown first, then toggles:
// unchecked -> (AllowGrayed ? grayed : checked), checked -> unchecked,
// grayed -> checked. Click() itself only fires OnClick.
class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TCheckBox"; }
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool c) { SetState(c ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState s);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool a) { allowGrayed_ = a; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }
  void Toggle();
  // CM_DIALOGCHAR: the accelerator focuses and toggles.
  void WndProc(TMessage& message) override;

 protected:
  void KeyPress(char16_t& key) override;  // space toggles
  // After OnClick of a state change.
  virtual void StateChanged() {}

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  TAlignment alignment_ = taRightJustify;
};

// SetChecked(true) unchecks the radio buttons with the same parent and fires
// OnClick; SetChecked(false) fires nothing. A user click checks it.
class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TRadioButton"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool c);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }
  // CM_DIALOGCHAR: the accelerator focuses and checks.
  void WndProc(TMessage& message) override;

 protected:
  void KeyPress(char16_t& key) override;

 private:
  bool checked_ = false;
  TAlignment alignment_ = taRightJustify;
};

// A windowless button; with GroupIndex, Down stays.
class TSpeedButton : public TGraphicControl {
 public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  UnicodeString ClassName() const override { return u"TSpeedButton"; }
  TBitmap* Glyph() const { return glyph_; }
  bool Down() const { return down_; }
  void SetDown(bool d) { down_ = d; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int g) { groupIndex_ = g; }
  bool Flat() const { return flat_; }
  void SetFlat(bool f) { flat_ = f; }

 private:
  TBitmap* glyph_;
  bool down_ = false;
  int groupIndex_ = 0;
  bool flat_ = false;
};
