// Character <-> virtual key <-> scan code on the US English layout.
#include <windows.h>

#include "desktop_internal.h"
#include "us_keyboard_table.h"

namespace {

using win_standin::detail::KeyboardRow;
using win_standin::detail::UsKeyboard;

// Answers layout questions by linear search of one table, UsKeyboard(), whose rows tie a virtual
// key to a scan code, a plain and a shifted character, and flags. RowOfKey and RowOfScan give the
// first matching row or null, and their callers turn null into their own "no key" answer.
// VkKeyScanW goes from character to key, CharacterOfKey from key and modifiers to character, and
// OemKeyScan chains VkKeyScanW with MapVirtualKeyW.
constexpr SHORT kNoKey = -1;
constexpr WORD kShiftBit = 0x0100;
constexpr WORD kCtrlBit = 0x0200;

const KeyboardRow* RowOfKey(UINT vk) {
  for (const auto& row : UsKeyboard()) {
    if (row.vk == vk) return &row;
  }
  return nullptr;
}

const KeyboardRow* RowOfScan(UINT scan) {
  for (const auto& row : UsKeyboard()) {
    if (row.scan == scan) return &row;
  }
  return nullptr;
}

}  // namespace

namespace win_standin::detail {

BYTE ScanCodeOf(BYTE vk) {
  const KeyboardRow* row = RowOfKey(vk);
  return row == nullptr ? 0 : row->scan;
}

bool IsExtendedKey(BYTE vk) {
  const KeyboardRow* row = RowOfKey(vk);
  return row != nullptr && row->extended;
}

std::optional<char16_t> CharacterOfKey(BYTE vk, bool shift, bool ctrl, bool capsLock) {
  const KeyboardRow* row = RowOfKey(vk);
  if (row == nullptr || row->plain == 0) return std::nullopt;
  const bool letter = vk >= 'A' && vk <= 'Z';
  // Ctrl is settled before Shift and Caps Lock, which have no effect here: Ctrl+C gives 0x43 -
  // 0x41 + 1 = 3.
  if (ctrl) {
    if (letter) return static_cast<char16_t>(vk - 'A' + 1);
    switch (vk) {
      case VK_RETURN: return u'\n';
      case VK_BACK: return u'\x7F';
      case VK_SPACE: return u' ';
      case VK_ESCAPE: return u'\x1B';
      default: return std::nullopt;
    }
  }
  // For letters Shift and Caps Lock cancel each other out; the other keys below ignore Caps Lock.
  if (letter) return shift != capsLock ? row->shifted : row->plain;
  if (shift && row->shifted != 0) return row->shifted;
  return row->plain;
}

}  // namespace win_standin::detail

SHORT VkKeyScanW(WCHAR ch) {
  for (const auto& row : UsKeyboard()) {
    if (!row.typeable) continue;
    if (row.plain == ch) return static_cast<SHORT>(row.vk);
    // The high byte carries the modifiers and the low byte the key, so 'A' gives 0x0141.
    if (row.shifted != 0 && row.shifted == ch) return static_cast<SHORT>(kShiftBit | row.vk);
  }
  if (ch == u'\n') return static_cast<SHORT>(kCtrlBit | VK_RETURN);
  // Reached only when no typeable row has the character; 0x03 becomes 'C' with Ctrl, 0x0243.
  if (ch >= 0x01 && ch <= 0x1A) return static_cast<SHORT>(kCtrlBit | ('A' + ch - 1));
  return kNoKey;
}

UINT MapVirtualKeyW(UINT uCode, UINT uMapType) {
  switch (uMapType) {
    case MAPVK_VK_TO_VSC: {
      const KeyboardRow* row = RowOfKey(uCode);
      return row == nullptr ? 0 : row->scan;
    }
    case MAPVK_VSC_TO_VK: {
      // This map does not tell left from right: both Shift keys are VK_SHIFT.
      const KeyboardRow* row = RowOfScan(uCode);
      if (row == nullptr) return 0;
      if (row->vk == VK_LSHIFT || row->vk == VK_RSHIFT) return VK_SHIFT;
      return row->vk;
    }
    case MAPVK_VK_TO_CHAR: {
      const KeyboardRow* row = RowOfKey(uCode);
      if (row == nullptr) return 0;
      return win_standin::detail::UpperChar(row->plain);
    }
    default:
      win_standin::detail::Unsupported("MapVirtualKeyW map type " + std::to_string(uMapType));
  }
}

DWORD OemKeyScan(WORD wOemChar) {
  const SHORT key = VkKeyScanW(static_cast<WCHAR>(wOemChar));
  if (key == kNoKey) return 0xFFFFFFFF;
  const auto k = static_cast<WORD>(key);
  // Moves the modifiers to the high word and puts the scan code in the low word.
  return (static_cast<DWORD>(HIBYTE(k)) << 16) | MapVirtualKeyW(LOBYTE(k), MAPVK_VK_TO_VSC);
}
