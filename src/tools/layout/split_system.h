// Split Staff System (utility 45, "QD &Split Staff System..."): cuts the
// selected system into several, each later system keeping its own staff
// list, and balances the pieces.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;
class TStaffSystems;

ToolOptionRows SplitSystemOptionRows();
ToolSeat SplitSystemSeat();
// Splits the system of the selection into `count` systems; false after a
// refusal or a cancel, each with its message.
bool SplitSystem(TMiscKernel& run, int count, TStaffSystems& systems, bool redistribute);
