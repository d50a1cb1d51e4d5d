// Accidentals (utility 41, "QD &Accidentals..."): decides which notes show
// their accidentals, voice by voice in time order: unfreezes them, lets
// Finale recheck them, forces them on all notes, takes them off immediate
// repetitions and tied notes, and forces them at the start of every staff
// system. Before the run Finale checks the region's accidentals itself.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"
#include "tools/tools_state.h"

class TMiscKernel;

// Tools.warnedNonLinearKey: a key with a custom scale was met and said so;
// once while the library is loaded.

// The staff walk's hook at a note entry; true when it changed the entry.
bool Accidentals(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows AccidentalsOptionRows();
// The seat of utility 41.
ToolSeat AccidentalsSeat();
