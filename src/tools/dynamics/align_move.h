// Align/Move (utility 29, "QD &Align/Move..."): evens out the heights of the
// dynamics of the region staff by staff, with the hairpins and lines among
// them, group by group of measures; the other text expressions follow their
// nearest aligned neighbour. Also run without a dialog by the keypad presets
// (Alt with "*", "+" or "-").
#pragma once

#include <finale_plugin.h>

#include "engine/tool_seat.h"
#include "forms/dialog_field.h"
#include "forms/option_rows.h"
#include "tools/common/dynamics_alignment.h"
#include "tools/tools_state.h"

class TMiscKernel;

// Whether the message about percussion staves, and the one about
// articulation dynamics, has been shown since the library was loaded (each
// shows once): Tools.PercussionStavesReported and
// Tools.ArticulationDynamicsReported.

// Says once while the library is loaded that converting articulation
// dynamics is not implemented, and does nothing else.
void ConvertDynamicsArticulations();
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows AlignMoveOptionRows();
// The seat of utility 29.
ToolSeat AlignMoveSeat();
