#include "frame/now_timer.h"

#include <windows.h>

#include <array>
#include <string>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "frame/menu_rebuild.h"
#include "tools/io/batch_print.h"
#include "tools/io/batch_state.h"
#include "tools/io/save_multiple_files.h"

namespace {

constexpr int kTitleChars = 999;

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

// The batch tool's own step between two files, as its seat registers it.
void TakeBatchStep(int utility, TMiscKernel& kernel, TTimer& timer) {
  const ToolSeat* seat = SeatOf(utility);
  if (seat != nullptr && seat->timerStep != nullptr) seat->timerStep(kernel, timer);
}

// The dialog of the running batch save, or null.
TFSaveMultipleFiles* SaveDialog() { return Runs.SavingFiles != nullptr ? BatchOf(*Runs.SavingFiles).SaveForm : nullptr; }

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
  if (Runs.SavingFiles != nullptr && SaveDialog() == nullptr) {
    Runs.SavingFiles = nullptr;
    return;
  }
  if (Runs.SavingFiles != nullptr) SaveDialog()->SetCaption(DateTimeToStr(Now()));
  if (!Frame.MenuCreated) {
    LookIntoMenu();
    if (Frame.MenuCreated) Timer1->SetEnabled(false);
    return;
  }
  const HWND front = GetForegroundWindow();
  if (Runs.SavingFiles == nullptr && front == Frame.PrintDialogWindow && front != Host.hMainWindow) return;

  if ((Runs.PrintingFiles != nullptr || Plugin.SelfInvoke != 0) && front != Host.hMainWindow) {
    const std::string title = TitleOf(front);
    if (Runs.SavingFiles != nullptr) SaveDialog()->SetCaption(AnsiString(title.c_str()));
    switch (Classify(title)) {
      case FrontWindow::PrintDialog:
        Frame.PrintDialogWindow = front;
        return;
      case FrontWindow::FinaleBox:
        Timer1->SetEnabled(true);
        break;
      case FrontWindow::Warning:
      case FrontWindow::Other:
        // Only a running batch print stops; a re-entry waits for Finale's
        // main window.
        if (Runs.PrintingFiles != nullptr) StopBatchPrint(*Runs.PrintingFiles);
        return;
    }
  }

  const bool mainInFront = GetForegroundWindow() == Host.hMainWindow;
  if (Runs.SavingFiles != nullptr || ((Runs.PrintingFiles != nullptr || Plugin.SelfInvoke != 0) && mainInFront)) {
    Timer1->SetEnabled(false);
    Plugin.SelfInvoke = 0;
    // A print step types into Finale's main window only.
    if (Runs.PrintingFiles != nullptr && mainInFront) {
      // Finale's print dialog of the last file is gone once a step is due.
      Frame.PrintDialogWindow = nullptr;
      TakeBatchStep(kUtilityPrintFiles, *Runs.PrintingFiles, *Timer1);
      Timer1->SetEnabled(true);
      return;
    }
    if (Runs.SavingFiles != nullptr) {
      TakeBatchStep(kUtilitySaveAudioFiles, *Runs.SavingFiles, *Timer1);
      Timer1->SetEnabled(true);
      return;
    }
    SendMessageW(Host.hMainWindow, WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(Plugin.MyItemIDs[0])), 0);
  }
}

void CreateNowEvent() {
  if (Frame.NowEvent == nullptr) Frame.NowEvent = new TNow(nullptr);
  Runs.FrameTimer = Frame.NowEvent->Timer1;
}

void DestroyNowEvent() {
  Runs.FrameTimer = nullptr;
  delete Frame.NowEvent;
  Frame.NowEvent = nullptr;
}
