// Keys typed the way a user types them, for tests and scenario scripts.
#pragma once

#include <windows.h>

namespace testkit {

// Types `key` with `modifier` held (VK_CONTROL, VK_MENU ...; 0 = none) into
// the window with the keyboard focus, through keybd_event, and lets the
// messages be delivered.
void TypeKey(BYTE key, BYTE modifier = 0);

}  // namespace testkit
