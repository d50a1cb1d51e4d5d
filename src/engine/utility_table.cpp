// One row per tool that has taken its seat. Utilities without a row run
// nothing and say so.
#include "engine/utility_table.h"

#include <array>

#include <vcl.h>

#include "engine/batch_steps.h"
#include "engine/misc_kernel.h"
#include "frame/messages.h"

namespace {

bool RunMeasureWalk(TMiscKernel& run, int arg) { return run.MainLoop(arg); }

struct SeatRow {
  int utility;
  UtilitySeat seat;
};

// Tools the dispatch runs (by utility number).
constexpr std::array<SeatRow, 2> kDispatchSeats = {{
    {69, {RunMeasureWalk, false}},  // Replace Pitches: walk with its hook
    {82, {RunMeasureWalk, false}},  // Transpose: walk with its hook
}};

// Tools Engine runs itself.
constexpr std::array<int, 7> kEngineUtilities = {8, 9, 14, 16, 21, 24, 62};
constexpr int kUtilityOptions = 21;  // the options window is the frame's; nothing runs here
constexpr int kUtilityPrintFiles = 50;  // batch print: the step that opens the next file
constexpr int kUtilitySaveAudio = 89;   // batch save as audio: the step that opens the next file

}  // namespace

bool IsBatchUtility(int utility) { return utility == kUtilityPrintFiles || utility == kUtilitySaveAudio; }

bool RunsInsideEngine(int utility) {
  for (int u : kEngineUtilities)
    if (u == utility) return true;
  return false;
}

int RunEngineTool(TMiscKernel& run, int utility, int, int) {
  if (utility == kUtilityOptions) return 1;
  if (utility == kUtilityPrintFiles) {
    RunBatchPrintStep(run);
    return 0;
  }
  if (utility == kUtilitySaveAudio) {
    RunBatchSaveStep(run);
    return 0;
  }
  ReportToolNotAvailable(utility);
  return 0;
}

UtilitySeat SeatOf(int utility) {
  for (const SeatRow& row : kDispatchSeats)
    if (row.utility == utility) return row.seat;
  return {};
}

void ReportToolNotAvailable(int) {
  _AlertMessage(0, AnsiString("This tool is not available in this version."),
                AnsiString("Dieses Werkzeug ist in dieser Version nicht verf\xFCgbar."), 0, 0);
}
