// New Spacing (utility 20): not built yet. Its seat already holds the rules
// the dispatch applies before it runs: the keyboard hook on hosts before
// Finale 2004, the Selection tool, and in its first step complete measures
// (asked for, never the whole document) and, with Complementary Rhythm in the
// score, all staves in scroll view and no grace notes.
#pragma once

#include "engine/misc_kernel.h"
#include "engine/tool_seat.h"
#include "forms/option_rows.h"
#include "tools/spacing/new_spacing/hooks.h"

// What New Spacing carries from its first step to its second.
struct NewSpacingState : TToolState {
  bool step2 = false;  // the second step is due or running
  TNSPchangeList changes;  // what the first step changed, by entry, for the second
};

// The seat of utility 20.
ToolSeat NewSpacingSeat();
// The option rows its seat's checks read.
ToolOptionRows NewSpacingOptionRows();
