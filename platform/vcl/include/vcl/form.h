// TForm. Forms are headless: Show() makes a form visible and active at once;
// ShowModal() never blocks, it hands the form to the modal driver
// (vcl_standin::ExpectModal) and returns the ModalResult the driver's handler
// left. Release() destroys the form at the next pump of the message loop.
//
// Frame: Width - ClientWidth and Height - ClientHeight depend on BorderStyle
// (see platform/vcl/README.md). Product forms derive from TForm, build their
// controls in their constructor and override ClassName().
#pragma once

#include "vcl/control.h"

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;
  UnicodeString ClassName() const override { return u"TForm"; }

  // As the library's form loader: when the owner already has a component of
  // that name, the form takes the first free "name_1", "name_2" ...
  void SetName(const UnicodeString& name) override;
  void AfterConstruction() override;   // fires OnCreate (once)
  void BeforeDestruction() override;   // fires OnDestroy (once)

  // Modeless: visible, OnShow, activated (WM_ACTIVATE, OnActivate).
  void Show();
  // Throws EInvalidOperation "Cannot make a visible window modal" when the
  // form is visible. Pops the next handler of the modal driver, runs it with
  // the form shown, active and fsModal in FormState, then closes the form:
  // OnCloseQuery (a refusal keeps ModalResult at 0, a failure), OnClose
  // (caFree releases). A modal form nobody expected throws
  // std::runtime_error naming its caption (and is recorded).
  int ShowModal();
  // Modal: sets ModalResult to mrCancel. Modeless: OnCloseQuery (may refuse),
  // then OnClose with caHide (caFree = Release, caNone = stay, caMinimize = hide).
  void Close();
  // Destroys the form at the next pump (never inside its own handler).
  void Release();
  void Hide() { SetVisible(false); }
  bool CloseQuery();

  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r) { modalResult_ = r; }
  TFormState FormState() const { return formState_; }
  bool Active() const;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle b);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons b) { borderIcons_ = b; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle s) { formStyle_ = s; }
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool k) { keyPreview_ = k; }
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool a) { autoScroll_ = a; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool s) { scaled_ = s; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int p) { pixelsPerInch_ = p; }

  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientWidth(int v) override;
  void SetClientHeight(int v) override;
  TPoint ClientOrigin() const override;
  // Frame thickness per side and caption height for the border style.
  int FrameSide() const;
  int CaptionHeight() const;

  // The focused control of this form (may be null).
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);
  // Moves the focus to the next (or previous) control in tab order.
  void SelectNext(TWinControl* current, bool forward, bool checkTabStop);

  void WndProc(TMessage& message) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TCanResizeEvent OnCanResize;

 protected:
  DWORD WindowStyle() const override;
  void CreateWnd() override;
  void VisibleChanged() override;
  bool CanResize(int& newWidth, int& newHeight) override;
  // CM_DIALOGKEY: Tab / Shift+Tab move the focus through the tab order,
  // arrows among the focused control's siblings; other keys are offered to
  // the controls (Enter: the focused push button, else the Default one;
  // Escape: the Cancel button). CM_DIALOGCHAR is offered to the controls (a
  // control whose caption has "&" + the character handles it).
  virtual bool DialogKey(Word key);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TWinControl;
  void DoClose(TCloseAction& action);
  TModalResult modalResult_ = mrNone;
  TFormState formState_;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDesigned;
  TFormStyle formStyle_ = fsNormal;
  bool keyPreview_ = false;
  bool autoScroll_ = false;
  bool scaled_ = true;
  int pixelsPerInch_ = 96;
  TWinControl* activeControl_ = nullptr;
  bool createFired_ = false;
  bool destroyFired_ = false;
  bool releasePending_ = false;
  bool closing_ = false;  // Close() is hiding the form
  bool inShowModal_ = false;
};

typedef TForm TCustomForm;
