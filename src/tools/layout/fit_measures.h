// Fit Measures (utility 34, "QD &Fit Measures..."): puts a measure range (the
// selection's, or the one typed in) into a given number of staff systems,
// the systems' own staff lists moving along with them.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

ToolOptionRows FitMeasuresOptionRows();
ToolSeat FitMeasuresSeat();
