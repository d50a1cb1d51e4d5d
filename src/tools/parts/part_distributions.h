// The seats of Smart Distribution of grouped parts (utility 27) and Smart
// Explosion of multi-part staves (utility 35): the keyboard hook and the
// Selection tool before the region, complete measures and all staves in
// scroll view after it, no mass edit of the dispatch (the steps make their
// own), and the run of the engine in part_distribution.h.
#pragma once

#include "engine/tool_seat.h"

// The seats of utilities 27 and 35.
ToolSeat SmartDistributionSeat();
ToolSeat SmartExplosionSeat();
