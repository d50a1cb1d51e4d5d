// Special Measure Regions (utility 74, "QD S&pecial Measure Regions..."):
// divides the selected measures into sections and gives every section a
// measure-number region of its own, so that measure numbers count sections.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

ToolOptionRows SpecialMeasureRegionsOptionRows();
ToolSeat SpecialMeasureRegionsSeat();
