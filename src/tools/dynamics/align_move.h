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
#include "tools/tools_state.h"

class TMiscKernel;
class TInstruments;
class TMeasureExpressionIndex;
class TStaffSystems;

// Whether the message about percussion staves, and the one about
// articulation dynamics, has been shown since the library was loaded (each
// shows once): Tools.PercussionStavesReported and
// Tools.ArticulationDynamicsReported.

// Aligns the region with these option values (option 8 is switched on in
// place when only one side is aligned). Staff systems and staff lists not
// given are built for the run. `progress` is used as it is; without one the
// driver opens a mass edit of its own over the region (one step per staff),
// unless `progressSize` is -1: then it reports no progress at all. With
// `refreshCache` the smart-shape cache is brought up to date first. False
// when the user cancelled; the staves done before stay aligned. `index`, when
// given, holds the measure expressions of (at least) the region's measures
// as they stand, and the run reads none of its own; the caller keeps it
// while the run lasts.
bool AlignDynamics(EREGION region, TOptionValues& values, bool refreshCache, const TStaffSystems* systems,
                   const TInstruments* staves, FXMASSEDIT progress, int progressSize,
                   const TMeasureExpressionIndex* index = nullptr);
// Says once while the library is loaded that converting articulation
// dynamics is not implemented, and does nothing else.
void ConvertDynamicsArticulations();
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows AlignMoveOptionRows();
// The seat of utility 29.
ToolSeat AlignMoveSeat();
