// Test doubles of the services the frame hands work to (the utility engine's
// run, the options, the options dialog's Go). The
// frame's fixture registers them in the frame's service table, so that its
// tests see what the frame asked for without running a tool.
#include <vcl.h>

#include <string>

#include "forms/program_option_rows.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame_fixture.h"
#include "host/fx_calls.h"
#include "named_options.h"
#include "tools/seat_table.h"

namespace {

int RunUtilityCommandDouble(int utility, int variant, TOptionValues* preset, bool skip, bool modelessOK,
                      bool undo) {
  EngineScript& script = Engine();
  UtilityRuns().push_back(
      {utility, variant, skip, modelessOK, undo, preset != nullptr, Frame.InPlugIns[script.watchedRow]});
  if (script.openEditBlock) FX_StartFinaleEdit("QD Test", kVersionCurrent);
  if (script.setAvoidUpdateLayout) Host.GAvoidUpdateLayout = true;
  if (script.during) script.during();
  if (script.throwError) throw Exception(u"List index out of bounds (3)");
  return script.result;
}

bool ActionOptionsDouble(int utility, int variant, TOptionValues& values, TExtraValues*,
                         std::vector<TData>* grid, bool show, TOptionValues* presets, bool modelessOK,
                         bool skip, TOptionsKernel* kernel) {
  LaterServiceCalls().push_back("ActionOptions " + std::to_string(utility) + "/" +
                                std::to_string(variant) + (show ? " shown" : " silent") +
                                (grid || presets || modelessOK || skip || kernel ? " with extras" : ""));
  EXPECT_TRUE(SetRows(values, ProgramOptionRows(), {{"menuInMenuBar", Engine().topMenuOption}}));
  return true;
}

void PressOptionsDialogGoDouble(TDActOpt*) { LaterServiceCalls().push_back("Go"); }

}  // namespace

FrameServices DoubleServices() {
  return {.runUtilityCommand = &RunUtilityCommandDouble,
          .actionOptions = &ActionOptionsDouble,
          .pressOptionsDialogGo = &PressOptionsDialogGoDouble,
          .dialogSeatOf = &DialogSeatOf};
}
