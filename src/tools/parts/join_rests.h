// Join Rests (utility 25, "QD &Join rests of multiple layers"): rests that
// stand at the same place in several layers of a staff lose their note
// record and floating bit, so that Finale draws one rest for them. No
// options: the command runs at once over the region, one measure and staff
// at a time; Explode to Layers calls it for the staves it wrote.
#pragma once

#include <cstdint>

#include "engine/tool_seat.h"

// Joins the coinciding rests of the staff at `slot` in `measure` whose
// positions lie from `from` to `to` (EDU, both included). The frames load
// through the staff list of the run's region. Saves the four layers when a
// rest changed; true when it did.
bool JoinRests(int measure, int slot, int32_t from, int32_t to);
// The seat of utility 25.
ToolSeat JoinRestsSeat();
