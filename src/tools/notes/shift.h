// Shift (utility 57, "QD S&hift..."): moves whole and double whole notes,
// whole-measure notes (centred), single flagged grace notes, the ends of
// note-attached glissandi before accidentals, and the accidentals of chords.
// The options page Go was pressed on chooses what; the sixth page rotates
// music instead of walking.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The run: RotateMusic on the sixth page, else the measure walk.
bool RunShift(TMiscKernel& run, int arg);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows ShiftOptionRows();
// The seat of utility 57.
ToolSeat ShiftSeat();
