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

// The same alarm for another program a test starts: called in the child
// process after fork and before exec, it arms an alarm that the program
// keeps across the exec (with SIGALRM's default, which ends it), so that a
// program that hangs (waiting on a fifo, reading a device without end) is
// ended after `seconds` and fails its test, instead of blocking the test or
// running on after it.
void EndProgramAfter(unsigned seconds);

}  // namespace testkit
