/*
 * Marks utility 4 as one that redraws the beat chart.
 */
#include "tools/layout/space_in_measure.h"

#include "forms/utility_ids.h"

ToolSeat SpaceInMeasureSeat() { return {.utility = kUtilitySpaceInMeasure, .redrawsBeatChart = true}; }
