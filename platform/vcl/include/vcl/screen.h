// TScreen (global Screen): the forms, the active form and control, the
// screen's size, pixels per inch and monitors (all from the Windows stand-in).
#pragma once

#include <vector>

#include "vcl/component.h"
#include "vcl/events.h"

class TForm;
class TWinControl;
class TControl;

class TMonitor : public TObject {
 public:
  UnicodeString ClassName() const override { return u"TMonitor"; }
  int MonitorNum() const { return num_; }
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  TRect BoundsRect() const { return bounds_; }
  TRect WorkareaRect() const { return work_; }
  bool Primary() const { return primary_; }

 private:
  friend class TScreen;
  int num_ = 0;
  TRect bounds_;
  TRect work_;
  bool primary_ = false;
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;
  UnicodeString ClassName() const override { return u"TScreen"; }

  // Existing forms, the most recently activated first (then creation order).
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TForm* Forms(int index) const;
  // The form whose window is the active window (null when another window,
  // e.g. Finale's, is active); the focused control when it is a control.
  TForm* ActiveForm() const;
  TWinControl* ActiveControl() const;

  int PixelsPerInch() const;   // GetDeviceCaps(LOGPIXELSY) of the screen
  int Width() const;           // GetSystemMetrics(SM_CXSCREEN)
  int Height() const;
  int MonitorCount() const;
  // The monitors in the Windows stand-in's order (read afresh on each call).
  TMonitor* Monitors(int index) const;

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

 private:
  friend class TForm;
  friend void ResetScreenState();
  void AddForm(TForm* form);
  void RemoveForm(TForm* form);
  void MoveToFront(TForm* form);
  void SetActiveForm(TForm* form);
  std::vector<TForm*> forms_;
  TForm* activeForm_ = nullptr;
  mutable std::vector<TMonitor*> monitors_;
};

extern TScreen* Screen;

// The mouse (global Mouse): cursor position from GetCursorPos, capture.
class TMouse : public TObject {
 public:
  UnicodeString ClassName() const override { return u"TMouse"; }
  TPoint CursorPos() const;
  void SetCursorPos(const TPoint& p);
  TControl* Capture() const { return capture_; }
  void SetCapture(TControl* c) { capture_ = c; }

 private:
  friend void ResetScreenState();
  friend class TControl;
  TControl* capture_ = nullptr;
};

extern TMouse* Mouse;

// The control that has captured the mouse, or null.
TControl* GetCaptureControl();
// The visible control under a screen point, the innermost first; disabled
// controls only when allowDisabled.
TControl* FindDragTarget(const TPoint& screenPos, bool allowDisabled);
TWinControl* FindVCLWindow(const TPoint& screenPos);
