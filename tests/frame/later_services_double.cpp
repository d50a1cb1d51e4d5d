// Test double of the services the frame hands work to (the utility engine's
// run, the options, the options dialog's Go, the part distribution). The frame
// calls them directly; the frame's test program links these definitions in
// place of the library's own, so that its tests see what the frame asked for
// without running a tool. Should a library object defining one of them ever
// be pulled into this program, the link fails with a duplicate definition
// rather than calling the wrong one.
#include <vcl.h>

#include <string>

#include "frame/globals.h"
#include "frame/pending_services.h"
#include "frame_fixture.h"
#include "host/fx_calls.h"

int RunUtilityCommand(int utility, int variant, TData (*preset)[30], bool skip, bool modelessOK,
                      bool undo) {
  EngineScript& script = Engine();
  UtilityRuns().push_back(
      {utility, variant, skip, modelessOK, undo, preset != nullptr, InPlugIns[script.watchedRow]});
  if (script.openEditBlock) FX_StartFinaleEdit("QD Test", kVersionCurrent);
  if (script.setAvoidUpdateLayout) GAvoidUpdateLayout = true;
  if (script.during) script.during();
  if (script.throwError) throw Exception(u"List index out of bounds (3)");
  return script.result;
}

bool ActionOptions(int utility, int variant, TData (&values)[30], TData (*)[2][30],
                   std::vector<TData>* grid, bool show, TData (*presets)[30], bool modelessOK,
                   bool skip, TFMisc* kernel) {
  LaterServiceCalls().push_back("ActionOptions " + std::to_string(utility) + "/" +
                                std::to_string(variant) + (show ? " shown" : " silent") +
                                (grid || presets || modelessOK || skip || kernel ? " with extras" : ""));
  values[6].Value = Engine().topMenuOption;
  return true;
}

void PressOptionsDialogGo(TDActOpt*) { LaterServiceCalls().push_back("Go"); }

bool HandlePartDistributionStep() {
  LaterServiceCalls().push_back("PartDistributionStep");
  return false;
}
