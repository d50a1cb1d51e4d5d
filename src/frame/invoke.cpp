#include "frame/invoke.h"

#include <vcl.h>

#include <exception>

#include "engine/continuation.h"
#include "engine/sel_region.h"
#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "forms/program_option_rows.h"
#include "frame/callform.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame/keyboard_hook.h"
#include "frame/manual.h"
#include "frame/menu_cache.h"
#include "frame/tool_table.h"
#include "host/fonts.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"
#include "host/window_state.h"

namespace {

constexpr int kHintPauseMs = 1000;
constexpr int kHintHidePauseMs = 10000;
constexpr SHORT kKeyHeld = static_cast<SHORT>(0x8000);

const char* const kErrorEnglish =
    "Well, a small error has occurred. Please use 'save as' to save your document with a new "
    "name. Then please report the error message that follows to the Quodeck support team, "
    "describing exactly the circumstances that led to the error. Thank you.";
const char* const kErrorGerman =
    "Tschja, es ist leider ein kleiner Fehler passiert. Bitte benutzen Sie 'Speichern als', um "
    "Ihr Dokument unter einem neuen Namen zu speichern. Bitte melden Sie dann die folgende "
    "Fehlermeldung dem Quodeck-Support und beschreiben Sie die genauen Umst\xe4nde, die zu diesem "
    "Fehler f\xfchrten. Herzlichen Dank.";

// First command of the process: Finale's menu texts are cached and the
// application object is prepared.
void InitializeOnce() {
  if (Frame.Initialized) return;
  ScanMenus();
  PrepareApplication();
}

}  // namespace

void PrepareApplication() {
  Application->Initialize();
  Application->SetShowHint(true);
  Application->SetHintPause(kHintPauseMs);
  Application->SetHintHidePause(kHintHidePauseMs);
  Frame.Initialized = true;
}

namespace {

// Runs the command of tool-table row `row`; 1 when it reported success.
int RunCommand(HWND mainWindow, int row, const EREGION* selection, const EREGION* document) {
  const int toolId = Frame.extensions[row].toolId;
  InitializeOnce();
  if (toolId == kToolUserManual) {
    OpenUserManual();
    return 0;
  }
  Frame.skipoptions = (GetKeyState(VK_SHIFT) & kKeyHeld) != 0;
  FinaleFileChanged(Host.FinaleWindowTitle);
  if (selection != nullptr) {
    Host._SelRegion = *selection;
    Host.PSelRegion = &Host._SelRegion;
  } else {
    Host.PSelRegion = nullptr;
  }
  if (document != nullptr) Host._DocRegion = *document;

  // A pending hotkey preset is used once, however its run ends.
  const auto clearHotKey = ScopeGuard([] { Frame.HotKeyStart = 0; });
  if (Frame.HotKeyStart > 0) {
    EREGION currentSelection{};
    EREGION currentDocument{};
    FX_GetCurERegions(&currentSelection, &currentDocument, kVersionCurrent);
    if (!IsSelection(currentSelection)) return 0;
    return callform(mainWindow, Frame.HotKeyStart, false, true, true, &Frame.HotData, true) ? 1 : 0;
  }
  return callform(mainWindow, toolId, false, Frame.skipoptions, true, nullptr, true) ? 1 : 0;
}

// The apology first, then the class library shows the exception's own message.
void ReportError(Exception& error) {
  _AlertMessage(0, kErrorEnglish, kErrorGerman, 0, 0);
  Application->ShowException(&error);
}

}  // namespace

int16_t ExtensionInvoke(HWND mainWindow, int16_t index, const EREGION* selection,
                        const EREGION* document) {
  if (index < 0 || index >= Frame.extcount) return 0;
  if (Plugin.ignorenextinvoke) {
    Plugin.ignorenextinvoke = false;
    return 0;
  }
  Host.GUsingStandardMusicFontLayout = UsingStandardMusicFontLayout();
  if (Plugin.NextOkDAO != nullptr) {
    TDActOpt* dialog = Plugin.NextOkDAO;
    Plugin.NextOkDAO = nullptr;
    // While a run continues, its next step follows the pressed Go.
    const bool continuing = ContinuationPending();
    Services().pressOptionsDialogGo(dialog);
    FX_EndAllFinaleEdit();
    if (!continuing) return 1;
  }
  Host.VarnolixPresent = true;
  // A run that continues takes this invocation for its next step.
  if (TakeContinuation()) return 0;

  ++Frame.InPlugIn;
  const int row = Frame.PIxref[index];
  if (row < 0 || row >= Frame.extcount) {
    --Frame.InPlugIn;
    return 0;
  }
  const int toolId = Frame.extensions[row].toolId;
  int result = 0;
  {
    // The staff list manager's layout switch is never left on by a command.
    const bool avoidUpdateLayout = Host.GAvoidUpdateLayout;
    const auto restoreLayout = ScopeGuard([avoidUpdateLayout] { Host.GAvoidUpdateLayout = avoidUpdateLayout; });
    try {
      result = RunCommand(mainWindow, row, selection, document);
    } catch (Exception& e) {
      ReportError(e);
      result = 0;
    } catch (const std::exception& e) {
      // No exception may reach Finale: it would end Finale itself.
      Exception error(UnicodeString(AnsiString(e.what())));
      ReportError(error);
      result = 0;
    } catch (...) {
      Exception error(UnicodeString(u"Unknown exception"));
      ReportError(error);
      result = 0;
    }
  }
  if (toolId == kToolUserManual) {
    --Frame.InPlugIn;
    return 0;
  }
  if (program_option_rows::kAlwaysRehookKeyboard.Checked(Plugin.Options)) HookFinale();
  --Frame.InPlugIn;
  FX_EndAllFinaleEdit();
  return static_cast<int16_t>(result);
}
