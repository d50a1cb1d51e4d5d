// Smart Distribution of grouped parts (utility 27) and Smart Explosion of
// multi-part staves (utility 35): not built yet. Their seats already hold the
// rules the dispatch applies before they run: the keyboard hook, the
// Selection tool, complete measures, and all staves in scroll view.
#pragma once

#include "engine/tool_seat.h"

// The seats of utilities 27 and 35.
ToolSeat SmartDistributionSeat();
ToolSeat SmartExplosionSeat();
