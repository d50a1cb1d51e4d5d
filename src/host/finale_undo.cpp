/*
 * Focuses the main window, then queues a Ctrl shortcut as synthetic keystrokes.
 */
#include "host/finale_undo.h"

#include <windows.h>

#include "host/host_globals.h"

namespace {

void TypeKey(BYTE vk, bool release) {
  keybd_event(vk, static_cast<BYTE>(MapVirtualKeyW(vk, 0)), release ? KEYEVENTF_KEYUP : 0, 0);
}

}  // namespace

void Undo(bool redo) {
  SetFocus(Host.hMainWindow);
  TypeKey(VK_CONTROL, false);
  // VkKeyScanW packs the shift state above the virtual key, hence the mask.
  const BYTE letter = static_cast<BYTE>(VkKeyScanW(redo ? u'y' : u'z') & 0xFF);
  TypeKey(letter, false);
  TypeKey(letter, true);
  TypeKey(VK_CONTROL, true);
}
