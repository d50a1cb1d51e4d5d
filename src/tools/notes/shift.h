// Shift (utility 57, "QD S&hift..."): moves whole and double whole notes,
// whole-measure notes (centred), single flagged grace notes, the ends of
// note-attached glissandi before accidentals, and the accidentals of chords.
// The options page Go was pressed on chooses what; the sixth page rotates
// music instead of walking.
#pragma once

#include "engine/tool_seat.h"

class TMiscKernel;

// The run: RotateMusic on the sixth page, else the measure walk.
bool RunShift(TMiscKernel& run, int arg);
// The seat of utility 57.
ToolSeat ShiftSeat();
