#include "host/window_properties.h"

#include "frame/globals.h"

void SetWindowProperties(bool /*flag*/, HWND window) {
  SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hMainWindow));
}
