#include "engine/batch_steps.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/keystrokes.h"
#include "engine/misc_kernel.h"
#include "frame/globals.h"
#include "frame/messages.h"
#include "frame/now_timer.h"
#include "frame/program_options.h"
#include "host/fx_calls.h"
#include "tools/io/copies_form.h"
#include "tools/io/print_multiple_files.h"
#include "tools/io/save_multiple_files.h"

namespace {

constexpr int kOptionCopies = 0;
constexpr int kOptionPause = 1;
constexpr int kOpenDocumentFirstYear = 2004;
constexpr int kImportMenuShiftYear = 2008;  // the import command moved one row down
constexpr int kImportMenuDowns = 14;
constexpr size_t kMaxPathChars = 259;       // a path spec holds this many and the terminator

void StopTimer() {
  if (NowEvent != nullptr) NowEvent->Timer1->SetEnabled(false);
}

// Ends a batch: the timer stops, the running pointer is cleared and the
// user's key assignments come back.
void EndBatch(TMiscKernel*& running, TMiscKernel& kernel) {
  StopTimer();
  if (running == &kernel) running = nullptr;
  enableassignments = kernel.SavedAssignments;
}

void ReportNotLoaded() {
  _AlertMessage(0, "A document could not be loaded.", "Ein Dokument konnte nicht geladen werden.", 0, 0);
}

// First call of a batch: the kernel becomes the running one and the timer
// starts stepping it.
void BeginBatch(TMiscKernel*& running, TMiscKernel& kernel) {
  kernel.SavedAssignments = enableassignments;
  enableassignments = false;
  running = &kernel;
  kernel.BatchIndex = 0;
  kernel.PrintedCount = 0;
  kernel.SavedCount = 0;
  if (NowEvent != nullptr) NowEvent->Restart(kTimerStartMs);
}

AnsiString FolderOf(const TFileListBox* list) { return AnsiString(list->Directory()); }

// Opens the file as Finale's front document through its UTF-16 path spec.
bool OpenDocumentWide(const AnsiString& path) {
  const std::u16string wide = UnicodeString(path).u16();
  if (wide.size() > kMaxPathChars) return false;
  FinPathSpec25 spec{};
  std::copy(wide.begin(), wide.end(), spec.path);
  return FX_OpenDocument(&spec, 0, 0, 0, 0, 1, kVersionCurrent) != 0;
}

// Opens the file through the older 8-bit path spec.
bool OpenDocumentNarrow(const AnsiString& path) {
  if (static_cast<size_t>(path.Length()) > kMaxPathChars) return false;
  FinPathSpec spec{};
  std::memcpy(spec.path, path.c_str(), static_cast<size_t>(path.Length()));
  return FX_OpenDocument(&spec, 0, 0, 0, 0, 1, kVersion2004) != 0;
}

int ClampCopies(int copies) { return std::clamp(copies, 1, kMaxBatchCopies); }

}  // namespace

AnsiString BatchFilePath(const AnsiString& folder, const AnsiString& name) {
  std::string path = std::string(folder.c_str()) + "\\" + name.c_str();
  const size_t keep = path.rfind("\\\\", 0) == 0 ? 2 : 0;  // a network path's leading pair stays
  for (size_t at = path.find("\\\\", keep); at != std::string::npos; at = path.find("\\\\", keep))
    path.erase(at, 1);
  return AnsiString(path.c_str());
}

void RunBatchPrintStep(TMiscKernel& kernel) {
  if (PrintingFiles == nullptr) BeginBatch(PrintingFiles, kernel);

  TPrintMultipleFiles* form = kernel.PrintForm;
  if (form == nullptr || form->ListBox == nullptr) {
    EndBatch(PrintingFiles, kernel);
    return;
  }
  TFileListBox* list = form->ListBox;
  TStringGrid* grid = form->CopiesDialog != nullptr ? form->CopiesDialog->sgCopies : nullptr;
  const int rows = grid != nullptr ? grid->RowCount() - 1 : list->Items()->Count();

  // With the copies grid every row is printed; else the selected files.
  while (kernel.BatchIndex < rows && grid == nullptr && !list->Selected(kernel.BatchIndex)) ++kernel.BatchIndex;
  if (kernel.BatchIndex >= rows) {
    EndBatch(PrintingFiles, kernel);
    return;
  }

  const int pauseEvery = kernel.OptionValues[kOptionPause].Value;
  if (pauseEvery > 0 && kernel.PrintedCount > 0 && kernel.PrintedCount % pauseEvery == 0) {
    StopTimer();
    if (!_Question(0, "%1 files have been printed. Continue?", "%1 Dateien gedruckt. Weiter?", 0,
                   kernel.PrintedCount)) {
      if (PrintingFiles == &kernel) PrintingFiles = nullptr;
      enableassignments = kernel.SavedAssignments;
      return;
    }
    if (NowEvent != nullptr) NowEvent->Timer1->SetEnabled(true);
  }

  ++kernel.PrintedCount;
  SetFocus(hMainWindow);

  AnsiString name;
  int copies = kernel.OptionValues[kOptionCopies].Value;
  if (grid != nullptr) {
    name = AnsiString(grid->Cells(0, kernel.PrintedCount));
    copies = StrToIntDef(Trim(grid->Cells(1, kernel.PrintedCount)), 1);
  } else {
    name = AnsiString(list->Items()->Strings(kernel.BatchIndex));
  }
  form->CurrentCopies = ClampCopies(copies);
  form->CopiesPrinted = 0;
  const AnsiString path = BatchFilePath(FolderOf(list), name);

  if (FinaleVersion >= kOpenDocumentFirstYear) {
    if (!OpenDocumentWide(path)) {
      EndBatch(PrintingFiles, kernel);
      ReportNotLoaded();
      return;
    }
  } else {
    ctrlkey('o');
    keystring(path);
    vkey(kVkEnter);
    vkey(kVkEnter);
  }
  ++kernel.BatchIndex;
  kernel.BatchStep = 0;
}

void RunBatchSaveStep(TMiscKernel& kernel) {
  if (SavingFiles == nullptr) BeginBatch(SavingFiles, kernel);

  TFSaveMultipleFiles* form = kernel.SaveForm;
  if (form == nullptr || form->ListBox == nullptr) {
    EndBatch(SavingFiles, kernel);
    return;
  }
  TFileListBox* list = form->ListBox;
  const int rows = list->Items()->Count();
  while (kernel.BatchIndex < rows && !list->Selected(kernel.BatchIndex)) ++kernel.BatchIndex;
  if (kernel.BatchIndex >= rows) {
    StopTimer();
    form->SetCaption(u"DONE");
    EndBatch(SavingFiles, kernel);
    return;
  }

  ++kernel.SavedCount;
  SetFocus(hMainWindow);
  kernel.BatchFile = BatchFilePath(FolderOf(list), AnsiString(list->Items()->Strings(kernel.BatchIndex)));

  if (form->rbXML->Checked()) {
    // Finale's import command, reached through its menus; the timer types
    // the path into the dialog it opens.
    vkey(kVkF10);
    vkey(kVkRight);
    const int downs = FinaleVersion >= kImportMenuShiftYear ? kImportMenuDowns + 1 : kImportMenuDowns;
    for (int i = 0; i < downs; ++i) vkey(kVkDown);
    vkey(kVkRight);
    vkey(kVkEnter);
    kernel.BatchStep = 0;
  } else {
    // A file that does not open must not let the following steps save and
    // close whatever document is in front.
    if (!OpenDocumentNarrow(kernel.BatchFile)) {
      EndBatch(SavingFiles, kernel);
      ReportNotLoaded();
      return;
    }
    kernel.BatchStep = 1;
  }
  ++kernel.BatchIndex;
}
