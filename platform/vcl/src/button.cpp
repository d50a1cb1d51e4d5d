/*
 * Click, keyboard and checked-state behaviour of the button controls. Keys arrive in two ways:
 * KeyPress handles the space bar, while WndProc answers the dialog messages for Enter, Escape and
 * accelerators, with Result 1 meaning handled. Both lead to Click, or to the state setters, which
 * call Click themselves. Because Click can run code that destroys the control, little or nothing
 * of the object is touched afterwards.
 */
#include "vcl/button.h"

#include "vcl/form.h"
#include "vcl/label.h"

// ---- TButton ---------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBoundsQuietly(0, 0, 75, 25); }

void TButton::Click() {
  // The form's result is set before the inherited click, so code run by that click can still
  // change it.
  if (TForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::WndProc(TMessage& m) {
  if (m.Msg == CM_DIALOGKEY) {
    const Word key = static_cast<Word>(m.WParam);
    bool mine = false;
    if (key == VK_RETURN) {
      const TForm* form = GetParentForm(this);
      TWinControl* focused = form != nullptr ? form->ActiveControl() : nullptr;
      // A focused button takes Enter for itself, and the default button gets it only when the
      // focus is not on a TButton. With the focus on Cancel, Enter clicks Cancel and not the
      // default OK.
      mine = dynamic_cast<TButton*>(focused) != nullptr ? focused == this : default_;
    } else if (key == VK_ESCAPE) {
      mine = cancel_;
    }
    if (mine && CanFocus()) {
      Click();
      m.Result = 1;
      return;
    }
    m.Result = 0;
    return;
  }
  if (m.Msg == CM_DIALOGCHAR) {
    if (IsAccel(static_cast<char16_t>(m.WParam), Caption()) && CanFocus()) {
      Click();
      m.Result = 1;
      return;
    }
    m.Result = 0;
    return;
  }
  TButtonControl::WndProc(m);
}

void TButton::KeyPress(char16_t& key) {
  TButtonControl::KeyPress(key);
  // The inherited call receives key by reference and may change it, so the space is tested only
  // afterwards.
  if (key == u' ') Click();
}

// ---- TBitBtn -----------------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(new TBitmap) {}
// The glyph bitmap is created by the constructor and owned by the button.
TBitBtn::~TBitBtn() { delete glyph_; }

// The kinds in the last case carry no preset, so they leave the modal result and the default and
// cancel flags as they are.
void TBitBtn::SetKind(TBitBtnKind k) {
  kind_ = k;
  switch (k) {
    case bkOK: SetModalResult(mrOk); SetDefault(true); break;
    case bkCancel: SetModalResult(mrCancel); SetCancel(true); break;
    case bkYes: SetModalResult(mrYes); SetDefault(true); break;
    case bkNo: SetModalResult(mrNo); break;
    case bkAbort: SetModalResult(mrAbort); break;
    case bkRetry: SetModalResult(mrRetry); break;
    case bkIgnore: SetModalResult(mrIgnore); break;
    case bkClose: case bkHelp: case bkAll: case bkCustom: break;
  }
}

// ---- TCheckBox ---------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) { SetBoundsQuietly(0, 0, 97, 17); }

// Changing the state from code also counts as a click. The new state is stored first so that click
// code sees it, and setting the same state again does nothing, which stops recursion.
void TCheckBox::SetState(TCheckBoxState s) {
  if (s == state_) return;
  state_ = s;
  // Click may destroy this check box, so the weak pointer tells whether StateChanged can still be
  // called.
  const std::weak_ptr<void> alive = Liveness();
  Click();
  if (!alive.expired()) StateChanged();
}

// With grayed allowed the cycle is unchecked, grayed, checked, unchecked. Without it a box that is
// already grayed still moves on to checked.
void TCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCheckBox::KeyPress(char16_t& key) {
  TButtonControl::KeyPress(key);
  if (key == u' ') Toggle();
}

void TCheckBox::WndProc(TMessage& m) {
  if (m.Msg == CM_DIALOGCHAR) {
    m.Result = 0;
    if (IsAccel(static_cast<char16_t>(m.WParam), Caption()) && CanFocus()) {
      SetFocus();
      // The focus change may fail or be redirected, so the box toggles only if it really has the
      // focus. The accelerator counts as handled either way.
      if (Focused()) Toggle();
      m.Result = 1;
    }
    return;
  }
  TButtonControl::WndProc(m);
}

// ---- TRadioButton ------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBoundsQuietly(0, 0, 113, 17); }

void TRadioButton::SetChecked(bool c) {
  if (c == checked_) return;
  checked_ = c;
  // Unchecking ends here without a click. This also ends the recursion from the loop below, where
  // the newly checked button clears its siblings.
  if (!c) return;
  if (TWinControl* parent = Parent()) {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other != nullptr && other != this)
        other->SetChecked(false);
  }
  // Clicking comes last, so click code finds the other radio buttons of this parent already
  // cleared.
  Click();
}

void TRadioButton::KeyPress(char16_t& key) {
  TButtonControl::KeyPress(key);
  if (key == u' ') SetChecked(true);
}

void TRadioButton::WndProc(TMessage& m) {
  if (m.Msg == CM_DIALOGCHAR) {
    m.Result = 0;
    if (IsAccel(static_cast<char16_t>(m.WParam), Caption()) && CanFocus()) {
      SetFocus();
      if (Focused()) SetChecked(true);
      m.Result = 1;
    }
    return;
  }
  TButtonControl::WndProc(m);
}

// ---- TSpeedButton ------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(new TBitmap) {
  SetBoundsQuietly(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() { delete glyph_; }
