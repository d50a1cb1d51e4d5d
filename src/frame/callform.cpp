#include "frame/callform.h"

#include <vcl.h>

#include "engine/tool_seats.h"
#include "forms/about_form.h"
#include "forms/messages.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame/options_form.h"
#include "frame/tool_table.h"
#include "host/scope_guard.h"
#include "tools/io/print_multiple_files.h"
#include "tools/io/save_multiple_files.h"
#include "tools/slurs_beams/beam_breaker/sbb_form.h"
#include "tools/text_expressions/browser/text_expr_form.h"
#include "tools/marks/harmonics/harmonics_form.h"
#include "tools/text_expressions/text_expr_sorter.h"

namespace {

constexpr int kSaveAudioFirstYear = 2006;

// The About box: created through the application object, shown modally and
// destroyed.
int ShowAboutBox() {
  Application->CreateForm(AboutBox);
  const auto release = ScopeGuard([] {
    delete AboutBox;
    AboutBox = nullptr;
  });
  AboutBox->ShowModal();
  return 0;
}

// The Beam Breaker: created, shown modally and destroyed; its modal result
// (1 = OK) is the command's.
int ShowBeamBreaker() {
  Application->CreateForm(SBBForm);
  const auto release = ScopeGuard([] {
    delete SBBForm;
    SBBForm = nullptr;
  });
  return SBBForm->ShowModal();
}

int RunFrameCommand(int toolId) {
  switch (toolId) {
    case kToolAbout:
      return ShowAboutBox();
    case kToolOptions:
      OpenOptionsDialog();
      return 0;
    case kToolSaveMultipleAudio:
      if (FinaleVersion < kSaveAudioFirstYear) {
        _AlertMessage(0, "This command is available in Finale 2006 or above.",
                      "Dieser Befehl erfordert mindestens Finale 2006.", 0, 0);
        return 1;
      }
      // A new modeless dialog at every command.
      Application->CreateForm(FSaveMultipleFiles);
      FSaveMultipleFiles->Show();
      return 0;
    case kToolPrintMultipleFiles:
      Application->CreateForm(PrintMultipleFiles);
      PrintMultipleFiles->Show();
      return 0;
    case kToolTextExprSorter:
      return ShowTextExpressionSorter();
    case kToolHarmonics:
      // A new modeless dialog at every command.
      Application->CreateForm(HarmonicsForm);
      HarmonicsForm->Show();
      ModelessForms.push_back(HarmonicsForm);
      return 0;
    case kToolBeamBreaker:
      return ShowBeamBreaker();
    case kToolBrowser:
      // Answers whether the browser wrote definitions into the document.
      return ShowTextExpressionBrowser() ? 1 : 0;
    case kToolStaffListManager:
      // This dialog comes with its own subsystem; until then the command
      // says so, as the utilities without a tool do.
      ReportToolNotAvailable(toolId);
      return 0;
    default:
      return 0;
  }
}

int RunUtility(int toolId, TOptionValues* preset, bool skip, bool modelessOK, bool undo) {
  return Services.runUtilityCommand(UtilityOf(toolId), VariantOf(toolId), preset, skip, modelessOK, undo);
}

}  // namespace

bool callform(HWND, int toolId, bool, bool skip, bool modelessOK, TOptionValues* preset, bool undo) {
  const int row = ToolRowOf(toolId);
  if (InPlugIns[row] != 0) return false;
  ++InPlugIns[row];
  // The counter goes down on every exit path, so that a command that failed
  // can be chosen again.
  const auto leave = ScopeGuard([row] { --InPlugIns[row]; });

  const int t = EffectiveToolId(toolId);
  int result = t > kLastFrameTool ? RunUtility(t, preset, skip, modelessOK, undo) : RunFrameCommand(t);
  if (result < 0) result = 0;
  return result == 1;
}
