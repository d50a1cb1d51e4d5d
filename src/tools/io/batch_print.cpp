/*
 * Prints files one after another by alternating two halves. RunBatchPrintStep, called through the
 * engine, picks the next row, opens its document and sets BatchStep to 0; PrintStep then types the
 * print and close keys on the timer's ticks and calls the engine again. Both work on the TBatchRun
 * kept in the kernel and on the copy counters in the dialog. The ways out here turn the timer off
 * and give the saved enableassignments back.
 */
#include "tools/io/batch_print.h"

#include <windows.h>

#include <algorithm>

#include "engine/keystrokes.h"
#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "tools/io/batch_state.h"
#include "tools/io/batch_steps.h"
#include "tools/io/copies_form.h"
#include "tools/io/print_multiple_files.h"

namespace {

constexpr int kOpenDocumentFirstYear = 2004;

AnsiString FolderOf(const TFileListBox* list) { return AnsiString(list->Directory()); }

int ClampCopies(int copies) { return std::clamp(copies, 1, kMaxBatchCopies); }

bool Checked(const TRadioButton* button) { return button != nullptr && button->Checked(); }
bool Checked(const TCheckBox* box) { return box != nullptr && box->Checked(); }

void ShowCaption(TForm* form, const AnsiString& text) {
  if (form != nullptr) form->SetCaption(text);
}

// One step of the batch print: the counter is raised first, the new value
// selects. 1 prints (again for each further copy), 2 closes the document
// without saving, then the engine opens the next file.
void PrintStep(TMiscKernel& kernel, TTimer&) {
  TBatchRun& batch = BatchOf(kernel);
  TPrintMultipleFiles* form = batch.PrintForm;
  // A file starts at 0, so its first tick runs case 1, and setting the counter back to 0 there
  // repeats it. With CurrentCopies 3, CopiesPrinted goes 1, 2, 3: the first two passes reset the
  // counter, the third lets the next tick reach case 2.
  switch (++batch.BatchStep) {
    case 1: {
      ctrlkey('p');
      if (!Host.French && !Host.Italian) {
        menukey('L');
        if (form != nullptr && Checked(form->rbL)) vkey(kVkDown);
        if (form != nullptr && Checked(form->rbR)) {
          vkey(kVkDown);
          vkey(kVkDown);
        }
        menukey(form != nullptr && Checked(form->cb2Up) ? '2' : '1');
      }
      // With cbLeaveDlgOpenOnce checked, the first pass leaves the dialog to the user; the flag
      // makes later passes press Enter again.
      if (batch.LeavePrintDialogOpen || form == nullptr || !Checked(form->cbLeaveDlgOpenOnce)) {
        vkey(kVkEnter);
      } else {
        batch.LeavePrintDialogOpen = true;
        form->SetCaption(u"Please click OK in the Print dialog.");
      }
      // Each copy is one more pass through Finale's print dialog.
      if (form != nullptr && ++form->CopiesPrinted < form->CurrentCopies) batch.BatchStep = 0;
      break;
    }
    case 2:
      ShowCaption(form, TPrintMultipleFiles::kCaption);
      ctrlkey('w');
      key('n');
      break;
    default:
      SetFocus(Host.hMainWindow);
      kernel.Engine(kUtilityPrintFiles, 0, 0, false, false);
      break;
  }
}

bool RunPrintFiles(TMiscKernel& kernel, int) {
  RunBatchPrintStep(kernel);
  return false;
}

}  // namespace

void RunBatchPrintStep(TMiscKernel& kernel) {
  // Later files find the kernel already running. Beginning again for them would reset BatchIndex
  // and save the already cleared enableassignments as the user's setting.
  if (RunningBatch(kUtilityPrintFiles) == nullptr) BeginBatch(RunningBatch(kUtilityPrintFiles), kernel);
  TBatchRun& batch = BatchOf(kernel);

  TPrintMultipleFiles* form = batch.PrintForm;
  if (form == nullptr || form->ListBox == nullptr) {
    EndBatch(RunningBatch(kUtilityPrintFiles), kernel);
    return;
  }
  TFileListBox* list = form->ListBox;
  TStringGrid* grid = form->CopiesDialog != nullptr ? form->CopiesDialog->sgCopies : nullptr;
  // Row 0 of the grid holds no file: a RowCount of 4 means 3 files.
  const int rows = grid != nullptr ? grid->RowCount() - 1 : list->Items()->Count();

  // With the copies grid every row is printed; else the selected files.
  while (batch.BatchIndex < rows && grid == nullptr && !list->Selected(batch.BatchIndex)) ++batch.BatchIndex;
  if (batch.BatchIndex >= rows) {
    EndBatch(RunningBatch(kUtilityPrintFiles), kernel);
    return;
  }

  const int pauseEvery = kPrintPauseAfter.Value(kernel.OptionValues);
  // Asked only when another file is left: with 5, before the 6th and the 11th file. 0 or less
  // never asks.
  if (pauseEvery > 0 && batch.PrintedCount > 0 && batch.PrintedCount % pauseEvery == 0) {
    StopBatchTimer();
    if (!_Question(0, "%1 files have been printed. Continue?", "%1 Dateien gedruckt. Weiter?", 0,
                   batch.PrintedCount)) {
      // On No the timer stays off, and the rest of EndBatch's work is done here.
      if (RunningBatch(kUtilityPrintFiles) == &kernel) RunningBatch(kUtilityPrintFiles) = nullptr;
      Plugin.enableassignments = batch.SavedAssignments;
      return;
    }
    ResumeBatchTimer();
  }

  // Raised before the grid is read, because the count is also the grid row: the first file reads
  // row 1.
  ++batch.PrintedCount;
  SetFocus(Host.hMainWindow);

  AnsiString name;
  int copies = kPrintCopies.Value(kernel.OptionValues);
  if (grid != nullptr) {
    name = AnsiString(grid->Cells(0, batch.PrintedCount));
    // Text that is no number gives 1; ClampCopies below lifts 0 or a negative count to 1.
    copies = StrToIntDef(Trim(grid->Cells(1, batch.PrintedCount)), 1);
  } else {
    name = AnsiString(list->Items()->Strings(batch.BatchIndex));
  }
  form->CurrentCopies = ClampCopies(copies);
  form->CopiesPrinted = 0;
  const AnsiString path = BatchFilePath(FolderOf(list), name);

  if (Host.FinaleVersion >= kOpenDocumentFirstYear) {
    if (!OpenDocumentWide(path)) {
      // Ended before the message shows, or further ticks would print and close whatever document
      // is in front.
      EndBatch(RunningBatch(kUtilityPrintFiles), kernel);
      ReportNotLoaded();
      return;
    }
  } else {
    ctrlkey('o');
    keystring(path);
    vkey(kVkEnter);
    vkey(kVkEnter);
  }
  ++batch.BatchIndex;
  batch.BatchStep = 0;
}

// The timer goes off first, so that no step types keys into the warning or the message below.
void StopBatchPrint(TMiscKernel& kernel) {
  TBatchRun& batch = BatchOf(kernel);
  StopBatchTimer();
  Plugin.enableassignments = batch.SavedAssignments;
  if (batch.PrintForm != nullptr) batch.PrintForm->SetCaption(u"STOPPED");
  if (RunningBatch(kUtilityPrintFiles) == &kernel) RunningBatch(kUtilityPrintFiles) = nullptr;
  _AlertMessage(0, "There is a warning, so Print Multiple Files will stop.",
                "Es gibt eine Warnmeldung, daher wird das Drucken mehrerer Dateien abgebrochen.", 0, 0);
}

ToolSeat PrintFilesSeat() {
  return {.utility = kUtilityPrintFiles,
          .kind = RunKind::BatchStep,
          .asksToSaveFirst = true,
          .run = RunPrintFiles,
          .timerStep = PrintStep,
          .keepsOptionsDialogsOpen = true};
}

ToolOptionRows PrintFilesOptionRows() {
  static constexpr OptionRow kRows[] = {kPrintCopies, kPrintPauseAfter};
  return {kUtilityPrintFiles, kRows};
}
