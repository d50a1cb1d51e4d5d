/*
 * Ends a test program that hangs, by way of SIGALRM. The guard's constructor installs a handler
 * and starts the alarm; its destructor stops the alarm first and then puts the saved action back.
 */
#include "testkit/hang_guard.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace testkit {
namespace {

// What the armed guard watches; read by the signal handler alone.
const char* volatile watched = nullptr;
struct sigaction before {};

// Runs inside the signal handler, so it uses plain write, which is async-signal-safe, rather than
// stdio.
void Write(const char* text) {
  if (text != nullptr) (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

extern "C" void Rang(int) {
  Write("hung: ");
  Write(watched);
  Write("\n");
  ::_exit(1);
}

}  // namespace

HangGuard::HangGuard(const char* what, unsigned seconds) {
  watched = what;
  struct sigaction action {};
  action.sa_handler = Rang;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, &before);
  ::alarm(seconds);
}

void EndProgramAfter(unsigned seconds) {
  // The default action of SIGALRM ends the process without a handler or a message.
  struct sigaction ending {};
  ending.sa_handler = SIG_DFL;
  sigemptyset(&ending.sa_mask);
  ::sigaction(SIGALRM, &ending, nullptr);
  ::alarm(seconds);
}

HangGuard::~HangGuard() {
  ::alarm(0);
  ::sigaction(SIGALRM, &before, nullptr);
  watched = nullptr;
}

}  // namespace testkit
