// The US English keyboard: one row per virtual key.
#pragma once

#include <windows.h>

#include <span>

namespace win_standin::detail {

struct KeyboardRow {
  BYTE vk;
  BYTE scan;        // set-1 make code
  bool extended;    // the keyboard sends it with the E0 prefix
  char16_t plain;   // character typed without Shift (0 = none)
  char16_t shifted; // character typed with Shift (0 = none)
  bool typeable;    // VkKeyScanW answers this key for its characters
};

std::span<const KeyboardRow> UsKeyboard();

}  // namespace win_standin::detail
