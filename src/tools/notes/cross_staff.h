// Cross-Staff (utility 85, "QD Cr&oss-Staff..."): moves whole entries of the
// selected staves into the staff above or below as cross-staff notes, chosen
// by kind (single notes, octaves, chords), by pitch against a split point and
// by their place in the sequence of entries; adjusts the beams and noteheads
// of beamed notes, fills empty destination measures with hidden whole rests
// and removes existing cross-staff data. Alt+Up/Down run it with the last
// settings.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The staff walk's hook at an entry: note entries with notes cross (or come
// home); true when it changed the entry.
bool CrossStaff(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows CrossStaffOptionRows();
// The seat of utility 85.
ToolSeat CrossStaffSeat();
