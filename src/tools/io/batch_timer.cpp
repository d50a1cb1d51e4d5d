/*
 * Passes the frame timer's questions and ticks on to the two batches through the kernel pointers
 * that RunningBatch keeps per utility number, where null means that no such batch runs. Steps go
 * through the timerStep of the tool's seat; captions and stopping reach the tools directly.
 * ShowFrontTitle uses the save dialog without testing it, so EndBatchWithoutDialog has to come
 * first in a tick.
 */
#include "tools/io/batch_timer.h"

#include <vcl.h>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "engine/tool_seats.h"
#include "forms/utility_ids.h"
#include "tools/io/batch_print.h"
#include "tools/io/batch_state.h"
#include "tools/io/save_multiple_files.h"

namespace {

// The batch tool's own step between two files, as its seat registers it.
void TakeBatchStep(int utility, TMiscKernel& kernel, TTimer& timer) {
  const ToolSeat* seat = SeatOf(utility);
  // A utility without a seat, or a seat without a timerStep, lets the tick pass without a step.
  if (seat != nullptr && seat->timerStep != nullptr) seat->timerStep(kernel, timer);
}

// The dialog of the running batch save, or null.
TFSaveMultipleFiles* SaveDialog() {
  return RunningBatch(kUtilitySaveAudioFiles) != nullptr ? BatchOf(*RunningBatch(kUtilitySaveAudioFiles)).SaveForm : nullptr;
}

}  // namespace

bool EndBatchWithoutDialog() {
  if (RunningBatch(kUtilitySaveAudioFiles) == nullptr) return false;
  if (SaveDialog() == nullptr) {
    // This clears the shared pointer itself, so AnyWindowBatchRunning answers false from here on.
    RunningBatch(kUtilitySaveAudioFiles) = nullptr;
    return true;
  }
  SaveDialog()->SetCaption(DateTimeToStr(Now()));
  return false;
}

bool MainWindowBatchRunning() { return RunningBatch(kUtilityPrintFiles) != nullptr; }

bool AnyWindowBatchRunning() { return RunningBatch(kUtilitySaveAudioFiles) != nullptr; }

void ShowFrontTitle(const std::string& title) {
  if (RunningBatch(kUtilitySaveAudioFiles) != nullptr) SaveDialog()->SetCaption(AnsiString(title.c_str()));
}

void StopMainWindowBatches() {
  if (RunningBatch(kUtilityPrintFiles) != nullptr) StopBatchPrint(*RunningBatch(kUtilityPrintFiles));
}

void TakeMainWindowBatchStep(TTimer& timer) {
  if (RunningBatch(kUtilityPrintFiles) != nullptr) TakeBatchStep(kUtilityPrintFiles, *RunningBatch(kUtilityPrintFiles), timer);
}

void TakeAnyWindowBatchStep(TTimer& timer) {
  if (RunningBatch(kUtilitySaveAudioFiles) != nullptr) TakeBatchStep(kUtilitySaveAudioFiles, *RunningBatch(kUtilitySaveAudioFiles), timer);
}
