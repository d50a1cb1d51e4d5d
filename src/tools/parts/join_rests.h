// Join Rests (utility 25, "QD &Join rests of multiple layers"): rests that
// stand at the same place in several layers of a staff lose their note
// record and floating bit, so that Finale draws one rest for them. No
// options: the command runs at once over the region, one measure and staff
// at a time; Explode to Layers joins the rests of the staves it writes.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>

#include "engine/tool_seat.h"

constexpr int kJoinedLayers = 4;

// The frames of layers 1 to 4 of one staff in one measure, layer 1 first; a
// null frame holds no entries.
using StaffLayerFrames = std::array<EXTGF2005a*, kJoinedLayers>;

// Joins the coinciding rests of `frames` whose positions lie from `from` to
// `to` (EDU, both included), in the frames themselves: nothing is saved.
// True when a rest changed; the caller then saves the four frames while
// Host.CanAddNoteRecordToRests is off, so that the joined rests stay
// note-less.
bool JoinRestsInFrames(const StaffLayerFrames& frames, int32_t from, int32_t to);
// Joins the coinciding rests of the staff at `slot` in `measure` whose
// positions lie from `from` to `to` (EDU, both included). The frames load
// through the staff list of the run's region. Saves the four layers when a
// rest changed; true when it did.
bool JoinRests(int measure, int slot, int32_t from, int32_t to);
// The seat of utility 25.
ToolSeat JoinRestsSeat();
