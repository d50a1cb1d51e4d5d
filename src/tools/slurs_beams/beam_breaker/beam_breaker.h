// Beam Breaker as utility 8 ("QD &Beam Breaker..." of the options table):
// Engine runs it itself, filling a kernel of its own from the utility's
// option values (no partition rules; groups as long as a 16th or a 32nd
// note break in two).
#pragma once

#include "engine/tool_seat.h"
#include "forms/dialog_field.h"
#include "forms/option_rows.h"

class TSBBKernel;

// The kernel's settings from utility 8's options, field by field.
void FillFromOptions(TSBBKernel& kernel, const TOptionValues& values);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows BeamBreakerOptionRows();
// The seat of utility 8.
ToolSeat BeamBreakerSeat();
