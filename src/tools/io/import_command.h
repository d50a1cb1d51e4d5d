// "QD &Import..." (utility 59): its first page ("Auricle") runs the cue-sheet
// import, its other page ("Midi") the MIDI import.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The run of the page Go was pressed on.
bool Import(TMiscKernel& run, int arg);
ToolOptionRows ImportOptionRows();
ToolSeat ImportSeat();
