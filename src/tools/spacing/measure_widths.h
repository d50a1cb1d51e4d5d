// Measure Widths (utility 38, "QD Measure &Widths..."): gives multimeasure
// rests, empty measures and measures with one note per layer fixed widths,
// scaled by the measure's duration.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

ToolOptionRows MeasureWidthsOptionRows();
ToolSeat MeasureWidthsSeat();
// The width a measure of `duration` EDU gets for `width`, with the time
// signature scaling `percent`: a 4/4 measure keeps it; none is wider than
// a measure's width can be (32767 EVPU).
int ScaledMeasureWidth(int width, int duration, int percent);
