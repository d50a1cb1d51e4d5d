// Shift System Optimization (utility 54, "QD Shi&ft System Optimization..."):
// moves the staff lists (and, if asked, the margins and scaling) of every
// system from the selected one on by a number of systems.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

ToolOptionRows ShiftSystemOptimizationOptionRows();
// The seat of utility 54.
ToolSeat ShiftSystemOptimizationSeat();
