// Copy System Optimization (utility 16, "QD C&opy System Optimization..."):
// copies one system's staff list to a range of systems. Engine runs it, and
// the staff list manager runs it with option values of its own.
#pragma once

#include "engine/tool_seat.h"
#include "forms/dialog_field.h"
#include "forms/option_rows.h"

class TMiscKernel;

ToolOptionRows CopySystemOptimizationOptionRows();
ToolSeat CopySystemOptimizationSeat();
// Copies with these option values; false after a refusal or a cancel.
bool CopyStaves(TMiscKernel& run, const TOptionValues& options);
