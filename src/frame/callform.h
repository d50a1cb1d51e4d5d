// Dispatch of one command: for tool ids 1 to 10 the frame's own dialogs
// (About, Options) or a tool's own dialog through its dialog seat
// (tools/seat_table.h), a utility run through the utility engine for every
// other tool id.
#pragma once

#include <windows.h>

#include "forms/dialog_field.h"

// Runs command `toolId`. Refuses (false) while an earlier call of the same
// command has not returned. Returns true when the command reported success (a
// dialog closed with OK, or a utility run that returned 1). The window and the
// third argument are not used.
bool callform(HWND window, int toolId, bool unused, bool skip, bool modelessOK,
              TOptionValues* preset, bool undo);
