// A guard for a test whose work could hang (a loop whose 16-bit counter wraps
// and starts over): while it lives, an alarm is armed; when the alarm rings
// first, the program prints what hung and exits with a failure, so that the
// hang fails the test instead of blocking the run.
#pragma once

namespace testkit {

class HangGuard {
 public:
  // `what` names the work in the message; it must outlive the guard.
  HangGuard(const char* what, unsigned seconds);
  ~HangGuard();
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

}  // namespace testkit
