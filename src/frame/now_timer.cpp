/*
 * Uses one timer for work that has to wait until Finale is ready for it. A tick first lets a batch
 * end, then tries the menu rebuild until it succeeds, and after that judges by the front window
 * whether a batch step or a re-entry may run. CreateNowEvent shares the timer with the engine
 * through Runs.FrameTimer, and Restart arms it again with a new interval.
 */
#include "frame/now_timer.h"

#include <windows.h>

#include <array>
#include <string>

#include "engine/run_globals.h"
#include "forms/plugin_state.h"
#include "frame/globals.h"
#include "frame/menu_rebuild.h"
#include "host/host_globals.h"
#include "tools/io/batch_timer.h"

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

// Warning words count anywhere in the title and are tested first; print titles must match as a
// whole, so "Print Setup" is Other.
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
  if (EndBatchWithoutDialog()) return;
  if (!Frame.MenuCreated) {
    LookIntoMenu();
    if (Frame.MenuCreated) Timer1->SetEnabled(false);
    return;
  }
  const HWND front = GetForegroundWindow();
  // The print dialog noted on an earlier tick is still in front, so this tick only waits. A batch
  // that runs under any window is not held up by it.
  if (!AnyWindowBatchRunning() && front == Frame.PrintDialogWindow && front != Host.hMainWindow) return;

  if ((MainWindowBatchRunning() || Plugin.SelfInvoke != 0) && front != Host.hMainWindow) {
    const std::string title = TitleOf(front);
    ShowFrontTitle(title);
    switch (Classify(title)) {
      case FrontWindow::PrintDialog:
        Frame.PrintDialogWindow = front;
        return;
      // Stops no batch, but is not the main window either: unless an any-window batch runs, the
      // test below fails and the timer ticks on.
      case FrontWindow::FinaleBox:
        Timer1->SetEnabled(true);
        break;
      case FrontWindow::Warning:
      case FrontWindow::Other:
        // Only a running batch stops; a re-entry waits for Finale's main
        // window.
        StopMainWindowBatches();
        return;
    }
  }

  // Asked again, since the front window may have changed since the top of the tick.
  const bool mainInFront = GetForegroundWindow() == Host.hMainWindow;
  if (AnyWindowBatchRunning() || ((MainWindowBatchRunning() || Plugin.SelfInvoke != 0) && mainInFront)) {
    // Off during the step, so that no further tick comes in while it handles messages; each batch
    // branch turns it on again.
    Timer1->SetEnabled(false);
    // Cleared before the command is sent, so that a value set while the command runs is kept.
    Plugin.SelfInvoke = 0;
    if (MainWindowBatchRunning() && mainInFront) {
      // Finale's print dialog of the last file is gone once a step is due.
      Frame.PrintDialogWindow = nullptr;
      TakeMainWindowBatchStep(*Timer1);
      Timer1->SetEnabled(true);
      return;
    }
    if (AnyWindowBatchRunning()) {
      TakeAnyWindowBatchStep(*Timer1);
      Timer1->SetEnabled(true);
      return;
    }
    // Reached only for a re-entry, as both batch branches return. Finale gets the command of row 0
    // as if its menu item had been chosen, and the timer stays off unless something arms it.
    SendMessageW(Host.hMainWindow, WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(Plugin.MyItemIDs[0])), 0);
  }
}

void CreateNowEvent() {
  if (Frame.NowEvent == nullptr) Frame.NowEvent = new TNow(nullptr);
  Runs.FrameTimer = Frame.NowEvent->Timer1;
}

void DestroyNowEvent() {
  // Cleared first, because the timer belongs to the TNow object and is destroyed with it.
  Runs.FrameTimer = nullptr;
  delete Frame.NowEvent;
  Frame.NowEvent = nullptr;
}
