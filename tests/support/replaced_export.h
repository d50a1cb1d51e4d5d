// ReplacedExport: a test's own function in place of one of Finale's exports,
// for as long as the guard lives. What stood under the name before is put back
// when the guard goes out of scope, on every way out of the test (a failed
// ASSERT included), or earlier through Restore(). Publishing tells the call
// layer that the export table changed, so its next call sees the swap both ways.
#pragma once

#include <win_standin.h>
#include <windows.h>

#include <string>

class ReplacedExport {
 public:
  template <typename Function>
  ReplacedExport(const char* name, Function* replacement)
      : name_(name), original_(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name))) {
    win_standin::PublishExport(name, reinterpret_cast<void*>(replacement));
  }
  ~ReplacedExport() { Restore(); }
  ReplacedExport(const ReplacedExport&) = delete;
  ReplacedExport& operator=(const ReplacedExport&) = delete;

  // What stood under the name before, for a replacement that passes calls on;
  // null when the name was not offered.
  template <typename Function>
  Function Original() const {
    return reinterpret_cast<Function>(original_);
  }

  // Puts the original back now; the guard then does nothing more. A name that
  // was not offered before is withdrawn again.
  void Restore() {
    if (restored_) return;
    restored_ = true;
    if (original_ != nullptr) {
      win_standin::PublishExport(name_.c_str(), original_);
    } else {
      win_standin::WithdrawExport(name_.c_str());
    }
  }

 private:
  std::string name_;
  void* original_;
  bool restored_ = false;
};
