// TApplication: the application object (global Application).
#pragma once

#include <functional>
#include <vector>

#include "vcl/component.h"
#include "vcl/events.h"
#include "vcl/exception.h"

class TForm;

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;
  UnicodeString ClassName() const override { return u"TApplication"; }

  void Initialize() { initialized_ = true; }
  bool Initialized() const { return initialized_; }

  // Creates a form owned by the application, stores it in reference, then
  // runs AfterConstruction (OnCreate). Works before Initialize().
  template <typename T>
  void CreateForm(T*& reference) {
    T* form = new T(this);
    reference = form;
    form->AfterConstruction();
  }

  // MessageBoxW of the Windows stand-in (recorded; answered from its queue),
  // owned by the active window.
  int MessageBox(const UnicodeString& text, const UnicodeString& caption, int flags = MB_OK);
  // Records the exception's message (vcl_standin::ShownExceptions); EAbort is
  // silent. Shows nothing and answers nothing.
  void ShowException(const Exception* e);
  // Calls ShowException for the exception being handled (inside a catch);
  // a non-Exception std::exception is shown by its what().
  void HandleException(TObject* Sender);
  // Delivers posted messages and typed keys (win_standin::Pump).
  void ProcessMessages();

  // Hints.
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool s) { showHint_ = s; }
  int HintPause() const { return hintPause_; }
  void SetHintPause(int ms) { hintPause_ = ms; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int ms) { hintHidePause_ = ms; }
  const UnicodeString& Hint() const { return hint_; }
  void SetHint(const UnicodeString& h) { hint_ = h; }
  // Shows the hint of the control under the screen point (a control with
  // ShowHint and a hint text; disabled controls included); no control, no hint.
  void ActivateHint(const TPoint& cursorPos);
  void CancelHint();
  void HideHint() { CancelHint(); }

  const UnicodeString& Title() const { return title_; }
  void SetTitle(const UnicodeString& t) { title_ = t; }
  HWND Handle() const { return handle_; }
  void SetHandle(HWND h) { handle_ = h; }
  TForm* MainForm() const { return nullptr; }

  // Terminate procedures: each answers whether the application may end.
  // Terminate() asks them in order; any false leaves Terminated() false.
  void AddTerminateProc(std::function<bool()> proc);
  void Terminate();
  bool Terminated() const { return terminated_; }

  TNotifyEvent OnHint;

 private:
  friend void ResetApplicationState();
  friend void ForgetApplicationTerminateProcs();
  bool initialized_ = false;
  bool showHint_ = true;
  int hintPause_ = 500;
  int hintHidePause_ = 2500;
  UnicodeString hint_;
  UnicodeString title_;
  HWND handle_ = nullptr;
  std::vector<std::function<bool()>> terminateProcs_;
  bool terminated_ = false;
};

extern TApplication* Application;
