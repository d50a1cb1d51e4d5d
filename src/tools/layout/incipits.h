// Incipits (utility 68, "QD &Incipits..."): makes each page-view system of
// the selection as wide as its measures are in scroll view, optionally no
// wider than the page allows, through the support library's layout calls.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

ToolOptionRows IncipitsOptionRows();
ToolSeat IncipitsSeat();
