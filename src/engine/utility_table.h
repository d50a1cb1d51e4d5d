// The seats of the utilities: which tool each utility number runs. A tool
// that is not built yet has an empty seat; its run shows that it is not
// available and changes nothing.
#pragma once

class TMiscKernel;

// Batch print (50) and batch save (89): no undo block, driven by the timer.
bool IsBatchUtility(int utility);
// Utilities that Engine runs itself instead of the dispatch.
bool RunsInsideEngine(int utility);
// Runs one of those: 1 when it ran, 0 when it was refused.
int RunEngineTool(TMiscKernel& run, int utility, int variant, int arg);

// A tool the dispatch calls: true when it ran to its end, false when it failed
// or the user cancelled.
using UtilityHandler = bool (*)(TMiscKernel& run, int arg);
struct UtilitySeat {
  UtilityHandler handler = nullptr;  // null: the tool is not built yet
  bool resultIgnored = false;        // the run counts as successful whatever it returns
};
UtilitySeat SeatOf(int utility);

// "This tool is not available in this version." in the user's language
// (for a utility, or a frame command whose dialog is not built).
void ReportToolNotAvailable(int utility);
