/*
 * Stores the main window's handle in the window's owner slot.
 */
#include "host/window_properties.h"

#include "host/host_globals.h"

void SetWindowProperties(bool /*flag*/, HWND window) {
  SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Host.hMainWindow));
}
