// Create Slurs (utility 46, "QD Create S&lurs..."): puts entry-attached
// slurs over runs of notes inside each measure of the region, voice by voice
// in the staff walk: over every run of a given number of notes, or over each
// whole run. The slurs take their contour from the document's slur contour
// settings or a fixed inset and height, optionally fixed distances at their
// ends, and optionally the host's engraver-slur form.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The staff walk's branch at an entry: a slur over the run of notes that
// starts there; the walk then goes on behind the run's last note. True when
// it marked the run's entries (the frame is saved).
bool CreateSlurs(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows CreateSlursOptionRows();
// The seat of utility 46.
ToolSeat CreateSlursSeat();
