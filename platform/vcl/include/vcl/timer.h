// TTimer: OnTimer every Interval ms of the virtual clock, from the message
// loop (SetTimer of the Windows stand-in on the timer's own window).
// Changing Interval or Enabled restarts the count.
#pragma once

#include "vcl/component.h"
#include "vcl/events.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  UnicodeString ClassName() const override { return u"TTimer"; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  TNotifyEvent OnTimer;

 private:
  void UpdateTimer();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  HWND window_ = nullptr;
  bool running_ = false;
};
