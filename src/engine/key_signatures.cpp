// Key-signature words: bits 14 and 15 set mark a non-linear key; the high
// byte of a linear key is its mode.
#include "engine/misc_kernel.h"

namespace {
constexpr uint16_t kKeyNonLinearBits = 0xC000;
constexpr int kModeMinor = 1;
}  // namespace

int GetLinearKeyMode(uint16_t key) { return (key >> 8) & 0xFF; }

bool IsStandardKey(uint16_t key) {
  return (key & kKeyNonLinearBits) == 0 && GetLinearKeyMode(key) <= kModeMinor;
}

bool IsEditableKey(uint16_t key) { return !IsStandardKey(key); }
