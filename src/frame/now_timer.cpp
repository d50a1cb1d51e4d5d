#include "frame/now_timer.h"

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

#include "engine/keystrokes.h"
#include "engine/misc_kernel.h"
#include "frame/globals.h"
#include "frame/menu_rebuild.h"
#include "frame/messages.h"
#include "frame/program_options.h"
#include "host/fx_calls.h"
#include "tools/io/instrument_list.h"
#include "tools/io/print_multiple_files.h"
#include "tools/io/save_multiple_files.h"

TNow* NowEvent = nullptr;
int32_t stepwaited = 0;

namespace {

constexpr int kTitleChars = 999;
constexpr int kUtilityPrintFiles = 50;   // the engine's step that opens the next file to print
constexpr int kUtilitySaveAudio = 89;    // the engine's step that opens the next file to save as audio
constexpr unsigned kTypePathMs = 2000;    // after the path went into Finale's open dialog
constexpr unsigned kSaveAudioMs = 1000;   // after the audio file's name went into Finale's dialog
constexpr unsigned kNextFileMs = kTimerStartMs;
constexpr int kSaveAudioMenuDowns = 10;
constexpr int kEnterAfterFinaleBoxTicks = 2;  // Enter from the tick after this many
constexpr const char* kSaveInstrumentsTitle = "Save Instrument List";

// The foreground window last recognised as Finale's print dialog.
HWND PrintDialogWindow = nullptr;

const std::array<const char*, 4> kWarningTitles = {"Warning", "Warnung", "Hinweis", "Alert"};
const std::array<const char*, 4> kPrintTitles = {"Print", "Drucken", "Stampa la partitura",
                                                 "Imprimer la partition"};

std::string TitleOf(HWND window) {
  char buffer[kTitleChars + 1] = {};
  GetWindowTextA(window, buffer, kTitleChars + 1);
  return buffer;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// What the front window means for a waiting batch print or re-entry.
enum class FrontWindow { Warning, PrintDialog, FinaleBox, Other };

FrontWindow Classify(const std::string& title) {
  for (const char* warning : kWarningTitles) {
    if (Contains(title, warning)) return FrontWindow::Warning;
  }
  for (const char* print : kPrintTitles) {
    if (title == print) return FrontWindow::PrintDialog;
  }
  if (Contains(title, "Audio")) return FrontWindow::PrintDialog;
  if (title == "Finale") return FrontWindow::FinaleBox;
  return FrontWindow::Other;
}

void StopBatchPrint(TTimer& timer) {
  timer.SetEnabled(false);
  enableassignments = PrintingFiles->SavedAssignments;
  if (PrintingFiles->PrintForm != nullptr) PrintingFiles->PrintForm->SetCaption(u"STOPPED");
  PrintingFiles = nullptr;
  _AlertMessage(0, "There is a warning, so Print Multiple Files will stop.",
                "Es gibt eine Warnmeldung, daher wird das Drucken mehrerer Dateien abgebrochen.", 0, 0);
}

bool Checked(const TRadioButton* button) { return button != nullptr && button->Checked(); }
bool Checked(const TCheckBox* box) { return box != nullptr && box->Checked(); }

void ShowCaption(TForm* form, const AnsiString& text) {
  if (form != nullptr) form->SetCaption(text);
}

// One step of the batch print: the counter is raised first, the new value
// selects. 1 prints (again for each further copy), 2 closes the document
// without saving, then the engine opens the next file.
void PrintStep(TMiscKernel& kernel) {
  TPrintMultipleFiles* form = kernel.PrintForm;
  switch (++kernel.BatchStep) {
    case 1: {
      ctrlkey('p');
      if (!French && !Italian) {
        menukey('L');
        if (form != nullptr && Checked(form->rbL)) vkey(kVkDown);
        if (form != nullptr && Checked(form->rbR)) {
          vkey(kVkDown);
          vkey(kVkDown);
        }
        menukey(form != nullptr && Checked(form->cb2Up) ? '2' : '1');
      }
      if (kernel.LeavePrintDialogOpen || form == nullptr || !Checked(form->cbLeaveDlgOpenOnce)) {
        vkey(kVkEnter);
      } else {
        kernel.LeavePrintDialogOpen = true;
        form->SetCaption(u"Please click OK in the Print dialog.");
      }
      // Each copy is one more pass through Finale's print dialog.
      if (form != nullptr && ++form->CopiesPrinted < form->CurrentCopies) kernel.BatchStep = 0;
      break;
    }
    case 2:
      ShowCaption(form, TPrintMultipleFiles::kCaption);
      PrintDialogWindow = nullptr;
      ctrlkey('w');
      key('n');
      break;
    default:
      SetFocus(hMainWindow);
      kernel.Engine(kUtilityPrintFiles, 0, 0, false, false);
      break;
  }
}

// One step of the batch save as audio: the value before the counter is
// raised selects; a step that must wait lowers the counter again.
void SaveStep(TMiscKernel& kernel, TTimer& timer) {
  TFSaveMultipleFiles* form = kernel.SaveForm;
  const bool mainInFront = GetForegroundWindow() == hMainWindow;
  switch (kernel.BatchStep++) {
    case 0:
      keystring(kernel.BatchFile);
      vkey(kVkEnter);
      timer.SetInterval(kTypePathMs);
      stepwaited = 0;
      break;
    case 1:
      if (mainInFront) {
        if (form != nullptr && form->Instruments) {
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
        --kernel.BatchStep;
        const std::string title = TitleOf(GetForegroundWindow());
        ShowCaption(form, AnsiString(("Waiting (" + title + ":" + std::to_string(stepwaited) +
                                      ") To Type Keys For Save As Audio Menu Item")
                                         .c_str()));
        if (title == "Finale") {
          // A message box of Finale that stays is confirmed.
          if (++stepwaited > kEnterAfterFinaleBoxTicks) {
            vkey(kVkEnter);
            --stepwaited;
          }
        } else {
          stepwaited = 0;
        }
      }
      break;
    case 2:
      if (mainInFront) {
        vkey(kVkEscape);
        vkey(kVkEscape);
        kernel.BatchStep -= 2;
        ShowCaption(form, "Expecting Save As Audio Dlg, going back");
      } else {
        kernel.BatchFile = AnsiString(ChangeFileExt(ExtractFileName(UnicodeString(kernel.BatchFile)), u""));
        keystring(kernel.BatchFile);
        vkey(kVkEnter);
        key('j');
        key('y');
        timer.SetInterval(kSaveAudioMs);
      }
      break;
    case 3:
      if (!mainInFront) {
        --kernel.BatchStep;
        ShowCaption(form, "Waiting To Type Ctrl-W");
      } else {
        ctrlkey('w');
        ShowCaption(form, "Typed Ctrl-W");
      }
      break;
    case 4:
      if (FX_GetWindowCount(kVersionCurrent) > 0) {
        if (mainInFront) {
          kernel.BatchStep -= 2;
          ShowCaption(form, "Waiting LONGER");
        } else {
          key('n');
          ShowCaption(form, "Typed N");
          timer.SetInterval(kNextFileMs);
        }
        break;
      }
      [[fallthrough]];
    default:
      SetFocus(hMainWindow);
      kernel.Engine(kUtilitySaveAudio, 0, 0, false, false);
      break;
  }
}

}  // namespace

TNow::TNow(TComponent* owner) : TComponent(owner), Timer1(new TTimer(this)) {
  Timer1->SetInterval(kTimerStartMs);
  Timer1->OnTimer = [this](TObject* sender) { Timer1Timer(sender); };
  Timer1->SetEnabled(true);
}

void TNow::Restart(unsigned milliseconds) {
  Timer1->SetInterval(milliseconds);
  Timer1->SetEnabled(true);
}

void TNow::Timer1Timer(TObject*) {
  if (SavingFiles != nullptr && SavingFiles->SaveForm == nullptr) {
    SavingFiles = nullptr;
    return;
  }
  if (SavingFiles != nullptr) SavingFiles->SaveForm->SetCaption(DateTimeToStr(Now()));
  if (!MenuCreated) {
    LookIntoMenu();
    if (MenuCreated) Timer1->SetEnabled(false);
    return;
  }
  const HWND front = GetForegroundWindow();
  if (SavingFiles == nullptr && front == PrintDialogWindow && front != hMainWindow) return;

  if ((PrintingFiles != nullptr || SelfInvoke != 0) && front != hMainWindow) {
    const std::string title = TitleOf(front);
    if (SavingFiles != nullptr) SavingFiles->SaveForm->SetCaption(AnsiString(title.c_str()));
    switch (Classify(title)) {
      case FrontWindow::PrintDialog:
        PrintDialogWindow = front;
        return;
      case FrontWindow::FinaleBox:
        Timer1->SetEnabled(true);
        break;
      case FrontWindow::Warning:
      case FrontWindow::Other:
        // Only a running batch print stops; a re-entry waits for Finale's
        // main window.
        if (PrintingFiles != nullptr) StopBatchPrint(*Timer1);
        return;
    }
  }

  const bool mainInFront = GetForegroundWindow() == hMainWindow;
  if (SavingFiles != nullptr || ((PrintingFiles != nullptr || SelfInvoke != 0) && mainInFront)) {
    Timer1->SetEnabled(false);
    SelfInvoke = 0;
    // A print step types into Finale's main window only.
    if (PrintingFiles != nullptr && mainInFront) {
      PrintStep(*PrintingFiles);
      Timer1->SetEnabled(true);
      return;
    }
    if (SavingFiles != nullptr) {
      SaveStep(*SavingFiles, *Timer1);
      Timer1->SetEnabled(true);
      return;
    }
    SendMessageW(hMainWindow, WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(MyItemIDs[0])), 0);
  }
}

void CreateNowEvent() {
  if (NowEvent == nullptr) NowEvent = new TNow(nullptr);
}

void DestroyNowEvent() {
  delete NowEvent;
  NowEvent = nullptr;
}
