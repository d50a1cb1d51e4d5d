// Enclosures (utility 73, "QD En&closures..."): removes the enclosure of the
// text expression definitions chosen in the options dialog's list, or copies
// the enclosure of one definition and pastes it onto others at the next Go.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The run: exactly one of Remove, Get and Put; true when a definition was
// written. Get keeps the enclosure in the run's state for the dialog's next
// Go and turns the run's options to Put.
bool Enclosures(TMiscKernel& run, int arg);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows EnclosuresOptionRows();
// The seat of utility 73.
ToolSeat EnclosuresSeat();
