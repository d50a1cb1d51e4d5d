// Checks a tool's seat makes before a run (ToolSeat::precondition and
// ToolSeat::regionCheck): each tells the user why it refuses and answers
// false. They name no tool; the seats that need them call them.
#pragma once

#include <finale_plugin.h>

// The keyboard hook is installed; else the hook error message.
bool RequireKeyboardHook();
// Finale's Selection tool is active on hosts that have one to choose (older
// than Finale 2013), as seen when the run started; else "Please choose the
// Selection tool before using this plug-in.".
bool RequireSelectionTool(bool selectionToolActive);
// The region covers its first and last measure completely; else "This plug-in
// requires that complete measures be selected.".
bool RequireCompleteMeasures(const EREGION& region);
// The region is in scroll view with all staves (staff list 0); else "This
// plug-in can be used in scroll view only, and only with staff set: All
// Staves".
bool RequireAllStavesInScrollView(const EREGION& region);
