// Ownership of the program's dialog windows by Finale's main window.
#pragma once

#include <windows.h>

// Makes Finale's main window (hMainWindow) the owner of the window; every
// dialog calls it when it is shown. The flag is not used.
void SetWindowProperties(bool flag, HWND window);
