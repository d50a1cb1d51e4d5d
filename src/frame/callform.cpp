#include "frame/callform.h"

#include <vcl.h>

#include "engine/tool_seats.h"
#include "forms/about_form.h"
#include "forms/program_option_rows.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame/options_form.h"
#include "frame/tool_table.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"
#include "tools/seat_table.h"

namespace {

// The About box: created through the application object, shown modally and
// destroyed.
int ShowAboutBox() {
  Application->CreateForm(Plugin.AboutBox);
  const auto release = ScopeGuard([] {
    delete Plugin.AboutBox;
    Plugin.AboutBox = nullptr;
  });
  Plugin.AboutBox->ShowModal();
  return 0;
}

// The frame's own dialogs (About, Options), else the tool's own dialog through
// its dialog seat; a dialog seat without a form says that its tool is not
// available. (The manual never reaches here: the invocation opens it.)
int RunFrameCommand(int toolId) {
  if (toolId == kToolAbout) return ShowAboutBox();
  if (toolId == kToolOptions) {
    OpenOptionsDialog();
    return 0;
  }
  const DialogSeat* seat = Services().dialogSeatOf(toolId);
  if (seat == nullptr) return 0;
  if (seat->openForm == nullptr) {
    ReportToolNotAvailable(toolId);
    return 0;
  }
  if (!seat->holdsLayout) return seat->openForm();
  // Finale's layout stays as it is while the dialog is open; afterwards it
  // is updated when the program's option 0 asks for it.
  int result = 0;
  {
    Host.GAvoidUpdateLayout = true;
    const auto release = ScopeGuard([] { Host.GAvoidUpdateLayout = false; });
    result = seat->openForm();
  }
  if (program_option_rows::kAutoUpdateLayout.Checked(Plugin.Options)) FX_UpdateLayout(1, 0, kVersionCurrent);
  return result;
}

int RunUtility(int toolId, TOptionValues* preset, bool skip, bool modelessOK, bool undo) {
  return Services().runUtilityCommand(UtilityOf(toolId), VariantOf(toolId), preset, skip, modelessOK, undo);
}

}  // namespace

bool callform(HWND, int toolId, bool, bool skip, bool modelessOK, TOptionValues* preset, bool undo) {
  const int row = ToolRowOf(toolId);
  if (Frame.InPlugIns[row] != 0) return false;
  ++Frame.InPlugIns[row];
  // The counter goes down on every exit path, so that a command that failed
  // can be chosen again.
  const auto leave = ScopeGuard([row] { --Frame.InPlugIns[row]; });

  const int t = EffectiveToolId(toolId);
  int result = t > kLastFrameTool ? RunUtility(t, preset, skip, modelessOK, undo) : RunFrameCommand(t);
  if (result < 0) result = 0;
  return result == 1;
}
