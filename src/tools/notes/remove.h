// Remove (utility 1): manual adjustments removed (rest displacements,
// horizontal offsets, stem and beam alterations), notes turned into rests
// with a chance that can ramp across the region, stems (and beams) removed,
// or hidden rests deleted, by the page Go was pressed on.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The chance in percent that a note of `measure` becomes a rest: from `left`
// at the region's first measure to `right` at its last, in steps truncated
// toward zero; the mean of the two for a region of one measure.
int RemovePercentage(int left, int right, int measure, int firstMeasure, int lastMeasure);
// The walk's hook: true when it changed the entry or asked for it to be
// deleted.
bool Remove(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows RemoveOptionRows();
// The seat of utility 1 ("QD Re&move...").
ToolSeat RemoveSeat();
