/*
 * Tracks the application's forms in front-to-back order, reports display and monitor data, and
 * finds the control under a screen point. MoveToFront keeps the front form at index 0, and
 * FindDragTarget relies on that order to search the topmost form first. Active window, focus,
 * screen size and monitor data are asked from the system on each call instead of being stored.
 */
#include "vcl/screen.h"

#include <win_standin.h>

#include <algorithm>

#include "vcl/exception.h"
#include "vcl/form.h"
#include "vcl/sysutils.h"
#include "vcl_state.h"

TScreen* Screen = nullptr;
TMouse* Mouse = nullptr;

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() {
  // The monitor objects belong to the screen; the forms in forms_ are not deleted here.
  for (TMonitor* m : monitors_) delete m;
}

TForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FormCount()) throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  return forms_[static_cast<size_t>(index)];
}

void TScreen::AddForm(TForm* form) {
  // A form already listed keeps its place, so adding it again cannot create a duplicate.
  if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
}

void TScreen::RemoveForm(TForm* form) {
  std::erase(forms_, form);
  // The pointer is cleared directly, so removing the active form does not raise
  // OnActiveFormChange.
  if (activeForm_ == form) activeForm_ = nullptr;
}

void TScreen::MoveToFront(TForm* form) {
  // Erasing first keeps the form listed once; a form not yet listed is simply added at the front.
  std::erase(forms_, form);
  forms_.insert(forms_.begin(), form);
  SetActiveForm(form);
}

void TScreen::SetActiveForm(TForm* form) {
  if (form == activeForm_) return;
  // The field is updated before the event, so a handler that sets the same form again returns
  // early instead of recursing.
  activeForm_ = form;
  if (OnActiveFormChange) OnActiveFormChange(this);
}

// Asks the system for the active window and does not read activeForm_, so the two can differ.
TForm* TScreen::ActiveForm() const { return dynamic_cast<TForm*>(FindControl(GetActiveWindow())); }

TWinControl* TScreen::ActiveControl() const {
  TWinControl* focused = FindControl(GetFocus());
  // A form that holds the focus itself does not count as an active control.
  if (focused == nullptr || dynamic_cast<TForm*>(focused) != nullptr) return nullptr;
  return focused;
}

int TScreen::PixelsPerInch() const {
  HDC dc = GetDC(nullptr);
  const int ppi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return ppi;
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

namespace {

BOOL CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
  // TRUE keeps the enumeration going; FALSE would stop it after this monitor.
  return TRUE;
}

std::vector<HMONITOR> MonitorHandles() {
  std::vector<HMONITOR> list;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

}  // namespace

int TScreen::MonitorCount() const { return static_cast<int>(MonitorHandles().size()); }

// Objects are created on demand and reused by index, so a returned pointer lasts as long as the
// screen. Its contents are refreshed by the next call with the same index, and the pool does not
// shrink when a monitor is unplugged.
TMonitor* TScreen::Monitors(int index) const {
  const std::vector<HMONITOR> list = MonitorHandles();
  if (index < 0 || index >= static_cast<int>(list.size()))
    throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  while (monitors_.size() < list.size()) monitors_.push_back(new TMonitor);
  TMonitor* m = monitors_[static_cast<size_t>(index)];
  MONITORINFO info{};
  // GetMonitorInfoW checks cbSize to learn which structure it was given, so it must be set before
  // the call.
  info.cbSize = sizeof info;
  GetMonitorInfoW(list[static_cast<size_t>(index)], &info);
  m->num_ = index;
  m->bounds_ = TRect(info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom);
  m->work_ = TRect(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
  m->primary_ = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  return m;
}

// ---- Mouse -----------------------------------------------------------------------------

TPoint TMouse::CursorPos() const {
  POINT p{0, 0};
  GetCursorPos(&p);
  return TPoint(p.x, p.y);
}

void TMouse::SetCursorPos(const TPoint& p) { ::SetCursorPos(p.x, p.y); }

TControl* GetCaptureControl() { return Mouse != nullptr ? Mouse->Capture() : nullptr; }

namespace {

// Returns the deepest control containing the point, or null. A hidden control, or a disabled one
// when these are not allowed, rules out its whole subtree, and children are tried only where the
// parent itself contains the point. Left and Top are relative to the parent's client area; without
// a parent they are taken as screen coordinates.
TControl* Innermost(TControl* c, const TPoint& screenPos, bool allowDisabled) {
  if (!c->Visible() || (!allowDisabled && !c->Enabled())) return nullptr;
  const TPoint topLeft = c->Parent() != nullptr ? c->Parent()->ClientToScreen(TPoint(c->Left(), c->Top()))
                                                : TPoint(c->Left(), c->Top());
  const TRect r(topLeft.x, topLeft.y, topLeft.x + c->Width(), topLeft.y + c->Height());
  if (!r.Contains(screenPos)) return nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    // Counts down so that of two overlapping siblings the one with the higher index wins.
    for (int i = w->ControlCount() - 1; i >= 0; --i)
      if (TControl* hit = Innermost(w->Controls(i), screenPos, allowDisabled)) return hit;
  }
  return c;
}

}  // namespace

TControl* FindDragTarget(const TPoint& screenPos, bool allowDisabled) {
  if (Screen == nullptr) return nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (TControl* hit = Innermost(Screen->Forms(i), screenPos, allowDisabled)) return hit;
  return nullptr;
}

TWinControl* FindVCLWindow(const TPoint& screenPos) {
  // Climbs from the hit to the nearest windowed control. Disabled controls are passed over, so a
  // point on a disabled button can yield the panel beneath it.
  for (TControl* c = FindDragTarget(screenPos, false); c != nullptr; c = c->Parent())
    if (auto* w = dynamic_cast<TWinControl*>(c)) return w;
  return nullptr;
}
