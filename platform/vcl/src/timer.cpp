/*
 * Delivers periodic ticks through a zero-sized popup window whose handler turns WM_TIMER into
 * OnTimer calls. The constructor makes the window and installs the handler before UpdateTimer
 * first runs. The setters store a changed value and go through UpdateTimer, which stops and
 * restarts the system timer from the enabled flag and the interval.
 */
#include "vcl/timer.h"

#include <win_standin.h>

#include <stdexcept>

namespace {
constexpr UINT_PTR kTimerId = 1;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  window_ = CreateWindowExW(0, u"TTimerWindow", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (window_ == nullptr) throw std::logic_error("stand-in: TTimer could not create its window");
  win_standin::SetWindowHandler(window_, [this](HWND h, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_TIMER && wParam == kTimerId) {
      if (OnTimer) OnTimer(this);
      return 0;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
  });
  UpdateTimer();
}

TTimer::~TTimer() {
  if (running_ && IsWindow(window_)) KillTimer(window_, kTimerId);
  if (IsWindow(window_)) {
    // The handler captures this, so it is taken off before DestroyWindow can send messages to a
    // half-destroyed timer.
    win_standin::SetWindowHandler(window_, nullptr);
    DestroyWindow(window_);
  }
}

void TTimer::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (!IsWindow(window_)) return;  // the desktop was reset under the timer
  // The running timer is stopped before its settings are read again, so a new interval replaces
  // the old one.
  if (running_) KillTimer(window_, kTimerId);
  running_ = false;
  // Runs while enabled with an interval; a tick without OnTimer does nothing.
  if (enabled_ && interval_ > 0) {
    SetTimer(window_, kTimerId, interval_, nullptr);
    running_ = true;
  }
}
