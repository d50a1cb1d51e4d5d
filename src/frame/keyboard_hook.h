// The keyboard hook on Finale's GUI thread: the Browser hotkey, the keypad
// and Alt hotkey presets, the key remapper, keyboard navigation in the
// library's modeless dialogs, and the re-entry key of multi-step tools.
#pragma once

#include <windows.h>

#include <cstdint>

#include "tools/keypad_presets.h"

// Frame.threadid is the thread of Finale's main window, for which the hook
// is installed.

// Installs the hook (again) for the thread of Finale's main window and
// creates the timer object once; shows HookErrorMsg when it cannot install.
void HookFinale();
// The alert that the keyboard hook could not be installed, with the last
// error code.
// The hook procedure: 1 swallows the key, else the next hook's answer.
LRESULT KeyboardProc(int code, WPARAM vk, LPARAM flags);
// Finale's Speedy Entry window of the front document, or null.
HWND FindSpeedyWindow(HWND mainWindow);
// Makes `request` the pending hotkey preset (Frame.HotKeyStart and its
// values), over the stored options of the tool that does it.
void SetKeypadPreset(const KeypadRequest& request);
// The spacing preset of a keypad key: `step` of space added in the measure at
// `place`; at place 2 the program option to add or remove space, turned
// round by `modifier`, chooses between that and the measures' spacing.
// Nothing without a selection.
void SetSpacingPreset(int step, bool modifier, int place);
// Types Ctrl+Z (Ctrl+Y with redo) into Finale's main window.
