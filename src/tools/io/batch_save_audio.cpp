/*
 * Saves the selected files as audio by driving Finale's menus and dialogs with typed keys.
 * RunBatchSaveStep opens a document itself and starts the timer's steps at 1, or opens the import
 * dialog and starts them at 0, where the path is typed. SaveStep then checks on each tick which
 * window is in front, and goes on, waits or steps back accordingly. BatchStep and BatchFile in the
 * kernel's TBatchRun carry the progress between ticks; the last step calls the engine for the next
 * file.
 */
#include "tools/io/batch_save_audio.h"

#include <windows.h>

#include <string>

#include "engine/frame_links.h"
#include "engine/keystrokes.h"
#include "engine/misc_kernel.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "tools/io/batch_state.h"
#include "tools/io/batch_steps.h"
#include "tools/io/instrument_list.h"
#include "tools/io/save_multiple_files.h"

namespace {

constexpr int kImportMenuShiftYear = 2008;  // the import command moved one row down
constexpr int kImportMenuDowns = 14;
constexpr int kTitleChars = 999;
constexpr unsigned kTypePathMs = 2000;    // after the path went into Finale's open dialog
constexpr unsigned kSaveAudioMs = 1000;   // after the audio file's name went into Finale's dialog
constexpr unsigned kNextFileMs = kTimerStartMs;
constexpr int kSaveAudioMenuDowns = 10;
constexpr int kEnterAfterFinaleBoxTicks = 2;  // Enter from the tick after this many
constexpr const char* kSaveInstrumentsTitle = "Save Instrument List";

AnsiString FolderOf(const TFileListBox* list) { return AnsiString(list->Directory()); }

// The zeroed buffer makes a window without a title, or no window at all, give an empty string;
// longer titles are cut at 999 characters.
std::string TitleOf(HWND window) {
  char buffer[kTitleChars + 1] = {};
  GetWindowTextA(window, buffer, kTitleChars + 1);
  return buffer;
}

void ShowCaption(TForm* form, const AnsiString& text) {
  if (form != nullptr) form->SetCaption(text);
}

// One step of the batch save as audio: the value before the counter is
// raised selects; a step that must wait lowers the counter again.
void SaveStep(TMiscKernel& kernel, TTimer& timer) {
  TBatchRun& batch = BatchOf(kernel);
  TFSaveMultipleFiles* form = batch.SaveForm;
  // Read once, before any key is typed, so the whole tick decides on the same state.
  const bool mainInFront = GetForegroundWindow() == Host.hMainWindow;
  switch (batch.BatchStep++) {
    case 0:
      keystring(batch.BatchFile);
      vkey(kVkEnter);
      timer.SetInterval(kTypePathMs);
      Tools.stepwaited = 0;
      break;
    case 1:
      if (mainInFront) {
        if (form != nullptr && form->Instruments) {
          // The instrument list is saved inside a Finale edit, which must be closed again before
          // the menu keys are typed.
          FX_StartFinaleEdit(kSaveInstrumentsTitle, kVersionCurrent);
          form->Instruments->Save();
          FX_EndFinaleEdit(kVersionCurrent);
        }
        vkey(kVkF10);
        if (FX_GetWindowCount(kVersionCurrent) > 0) vkey(kVkRight);
        for (int i = 0; i < kSaveAudioMenuDowns; ++i) vkey(kVkDown);
        vkey(kVkRight);
        vkey(kVkEnter);
        ShowCaption(form, "Typed Keys For Save As Audio Menu Item");
      } else {
        // Undoes the increment in the switch, so the next tick tries this step again.
        --batch.BatchStep;
        const std::string title = TitleOf(GetForegroundWindow());
        ShowCaption(form, AnsiString(("Waiting (" + title + ":" + std::to_string(Tools.stepwaited) +
                                      ") To Type Keys For Save As Audio Menu Item")
                                         .c_str()));
        if (title == "Finale") {
          // A message box of Finale that stays is confirmed.
          if (++Tools.stepwaited > kEnterAfterFinaleBoxTicks) {
            // The first two ticks only count; the third presses Enter. Lowering the count from 3
            // to 2 makes each further tick press Enter too, as long as the box stays in front.
            vkey(kVkEnter);
            --Tools.stepwaited;
          }
        } else {
          Tools.stepwaited = 0;
        }
      }
      break;
    case 2:
      // The main window in front means that no save dialog opened. The escapes leave any open
      // menu, and the counter goes from 3 to 1, so the menu keys are typed again.
      if (mainInFront) {
        vkey(kVkEscape);
        vkey(kVkEscape);
        batch.BatchStep -= 2;
        ShowCaption(form, "Expecting Save As Audio Dlg, going back");
      } else {
        // From here on BatchFile is only the bare name: "C:\Scores\Song.mus" becomes "Song". Step
        // 0 needs the full path and has run by now; RunBatchSaveStep builds a new one for the next
        // file.
        batch.BatchFile = AnsiString(ChangeFileExt(ExtractFileName(UnicodeString(batch.BatchFile)), u""));
        keystring(batch.BatchFile);
        vkey(kVkEnter);
        key('j');
        key('y');
        timer.SetInterval(kSaveAudioMs);
      }
      break;
    case 3:
      if (!mainInFront) {
        --batch.BatchStep;
        ShowCaption(form, "Waiting To Type Ctrl-W");
      } else {
        ctrlkey('w');
        ShowCaption(form, "Typed Ctrl-W");
      }
      break;
    case 4:
      // A window is still open after Ctrl-W. If the main window is in front, the counter goes from
      // 5 to 3 and Ctrl-W is typed again; otherwise n answers the window in front and the next
      // tick goes on to the next file. With no window left, that happens at once.
      if (FX_GetWindowCount(kVersionCurrent) > 0) {
        if (mainInFront) {
          batch.BatchStep -= 2;
          ShowCaption(form, "Waiting LONGER");
        } else {
          key('n');
          ShowCaption(form, "Typed N");
          // Ends the longer interval set by the earlier steps.
          timer.SetInterval(kNextFileMs);
        }
        break;
      }
      [[fallthrough]];
    default:
      SetFocus(Host.hMainWindow);
      kernel.Engine(kUtilitySaveAudioFiles, 0, 0, false, false);
      break;
  }
}

bool RunSaveAudioFiles(TMiscKernel& kernel, int) {
  RunBatchSaveStep(kernel);
  return false;
}

}  // namespace

void RunBatchSaveStep(TMiscKernel& kernel) {
  if (RunningBatch(kUtilitySaveAudioFiles) == nullptr) BeginBatch(RunningBatch(kUtilitySaveAudioFiles), kernel);
  TBatchRun& batch = BatchOf(kernel);

  TFSaveMultipleFiles* form = batch.SaveForm;
  if (form == nullptr || form->ListBox == nullptr) {
    EndBatch(RunningBatch(kUtilitySaveAudioFiles), kernel);
    return;
  }
  TFileListBox* list = form->ListBox;
  const int rows = list->Items()->Count();
  while (batch.BatchIndex < rows && !list->Selected(batch.BatchIndex)) ++batch.BatchIndex;
  if (batch.BatchIndex >= rows) {
    StopBatchTimer();
    form->SetCaption(u"DONE");
    EndBatch(RunningBatch(kUtilitySaveAudioFiles), kernel);
    return;
  }

  ++batch.SavedCount;
  SetFocus(Host.hMainWindow);
  batch.BatchFile = BatchFilePath(FolderOf(list), AnsiString(list->Items()->Strings(batch.BatchIndex)));

  if (form->rbXML->Checked()) {
    // Finale's import command, reached through its menus; the timer types
    // the path into the dialog it opens.
    vkey(kVkF10);
    vkey(kVkRight);
    // 14 rows down, or 15 from version 2008 on.
    const int downs = Host.FinaleVersion >= kImportMenuShiftYear ? kImportMenuDowns + 1 : kImportMenuDowns;
    for (int i = 0; i < downs; ++i) vkey(kVkDown);
    vkey(kVkRight);
    vkey(kVkEnter);
    batch.BatchStep = 0;
  } else {
    // A file that does not open must not let the following steps save and
    // close whatever document is in front.
    if (!OpenDocumentNarrow(batch.BatchFile)) {
      // Stops the timer before the message box opens, so no step types into it.
      EndBatch(RunningBatch(kUtilitySaveAudioFiles), kernel);
      ReportNotLoaded();
      return;
    }
    // The document is already open, so step 0, which types a path, is skipped.
    batch.BatchStep = 1;
  }
  // Moved on only after a successful start; the next call searches from the following row.
  ++batch.BatchIndex;
}

ToolSeat SaveAudioFilesSeat() {
  return {.utility = kUtilitySaveAudioFiles,
          .kind = RunKind::BatchStep,
          .asksToSaveFirst = true,
          .run = RunSaveAudioFiles,
          .timerStep = SaveStep};
}
