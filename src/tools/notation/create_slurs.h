// Create Slurs (utility 46, "QD Create S&lurs..."): the staff walk's branch
// of the slur tool, which puts slurs over runs of notes inside each measure.
// The slurs themselves are the slur tool's (CreateSlurs); until it is there
// the command says that the tool is not available.
#pragma once

#include "engine/tool_seat.h"

// The seat of utility 46.
ToolSeat CreateSlursSeat();
