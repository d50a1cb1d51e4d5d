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
  if (seat != nullptr && seat->timerStep != nullptr) seat->timerStep(kernel, timer);
}

// The dialog of the running batch save, or null.
TFSaveMultipleFiles* SaveDialog() {
  return Runs.SavingFiles != nullptr ? BatchOf(*Runs.SavingFiles).SaveForm : nullptr;
}

}  // namespace

bool EndBatchWithoutDialog() {
  if (Runs.SavingFiles == nullptr) return false;
  if (SaveDialog() == nullptr) {
    Runs.SavingFiles = nullptr;
    return true;
  }
  SaveDialog()->SetCaption(DateTimeToStr(Now()));
  return false;
}

bool MainWindowBatchRunning() { return Runs.PrintingFiles != nullptr; }

bool AnyWindowBatchRunning() { return Runs.SavingFiles != nullptr; }

void ShowFrontTitle(const std::string& title) {
  if (Runs.SavingFiles != nullptr) SaveDialog()->SetCaption(AnsiString(title.c_str()));
}

void StopMainWindowBatches() {
  if (Runs.PrintingFiles != nullptr) StopBatchPrint(*Runs.PrintingFiles);
}

void TakeMainWindowBatchStep(TTimer& timer) {
  if (Runs.PrintingFiles != nullptr) TakeBatchStep(kUtilityPrintFiles, *Runs.PrintingFiles, timer);
}

void TakeAnyWindowBatchStep(TTimer& timer) {
  if (Runs.SavingFiles != nullptr) TakeBatchStep(kUtilitySaveAudioFiles, *Runs.SavingFiles, timer);
}
