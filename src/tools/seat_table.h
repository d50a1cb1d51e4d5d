// The seat table: one row per tool that has taken its seat, and the dialog
// seats of the commands that open a tool's own dialog.
#pragma once

#include <span>

#include "engine/tool_seat.h"

// Every seat, one a utility. The frame registers the table with the engine
// when the plug-in starts (RegisterToolSeats).
std::span<const ToolSeat> ToolSeatTable();

// Every dialog seat, one a frame command (tool ids 1 to 10 without the
// frame's own About, Options and manual).
std::span<const DialogSeat> DialogSeatTable();
// The dialog seat of the frame's command `toolId`, or null when it has none.
const DialogSeat* DialogSeatOf(int toolId);
