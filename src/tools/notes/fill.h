// Fill (utility 49, "QD &Fill..."): on its "With Rests" page it fills the
// measures of the region with rests up to a share of their duration, in the
// staff walk; its "Rhythms" and "Definitions" pages fill with rhythmic
// patterns instead (fill_patterns.h).
#pragma once

#include <cstdint>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The rests to add to a measure with `gap` EDU left: `percent` of the gap,
// moved by `deviation` percent towards the full gap (coin 1) or towards
// nothing (coin 0), rounded down to a multiple of an eighth.
int32_t FillAmount(int32_t gap, int percent, int deviation, int coin);

// The staff walk's step at a frame, in place of its entries: appends the rests.
bool FillWithRests(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows FillOptionRows();
// The seat of utility 49.
ToolSeat FillSeat();
