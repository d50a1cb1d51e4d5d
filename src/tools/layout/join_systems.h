// Join Two Staff Systems (utility 53, "QD &Join Two Staff Systems"): merges
// the two systems the selection spans; every later system keeps its own
// staff list.
#pragma once

#include "engine/tool_seat.h"

ToolSeat JoinSystemsSeat();
