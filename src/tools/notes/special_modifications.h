// Special Modifications (utility 65), by the page Go was pressed on: "Search
// And Modify" selects notes or whole entries by criteria and applies actions
// to them; "Alter Smart Shapes" replaces smart-shape types and scales the
// positions of measure-attached shapes; "Durations" makes notes and rests
// look shorter or longer while they keep their length (through tuplets), and
// brackets beam groups.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// Page 1 for the walk's entry; always true.
bool SpecialAlter(TMiscKernel& run, WalkStep& step);
// Page 3 for the walk's entry: true when it changed the entry.
bool ForgeDurations(TMiscKernel& run, WalkStep& step);
// Page 2, run instead of the walk: false when the user cancelled.
bool ModifySmartShapes(TMiscKernel& run);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows SpecialModificationsOptionRows();
// The seat of utility 65 ("QD &Special Modifications...").
ToolSeat SpecialModificationsSeat();
