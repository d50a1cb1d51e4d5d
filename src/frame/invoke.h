// Finale's call for every command: serves the continuations an earlier command
// left pending, else runs the command of the item through callform.
#pragma once

#include <finale_plugin.h>
#include <windows.h>

#include <cstdint>

// 1 when the command ran and reported success, else 0.
int16_t ExtensionInvoke(HWND mainWindow, int16_t index, const EREGION* selection,
                        const EREGION* document);

// Prepares the class library's application object (hints) and sets
// Initialized; the first command does it, or the keyboard hook before it.
void PrepareApplication();
