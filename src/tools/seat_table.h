// The seat table: one row per tool that has taken its seat.
#pragma once

#include <span>

#include "engine/tool_seat.h"

// Every seat, one a utility. The frame registers the table with the engine
// when the plug-in starts (RegisterToolSeats).
std::span<const ToolSeat> ToolSeatTable();
