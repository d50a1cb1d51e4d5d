#include "frame_fixture.h"

#include <finale_plugin.h>
#include <win_standin.h>

#include <algorithm>
#include <iterator>

#include "frame/frame_services.h"
#include "frame/globals.h"
#include "forms/message_table.h"
#include "forms/msg_dlg.h"
#include "frame/tool_table.h"
#include "host/fx_calls.h"

std::vector<UtilityRun>& UtilityRuns() {
  static std::vector<UtilityRun> runs;
  return runs;
}

EngineScript& Engine() {
  static EngineScript script;
  return script;
}

std::vector<std::string>& LaterServiceCalls() {
  static std::vector<std::string> calls;
  return calls;
}

void ResetFrameState() {
  // The tool table as loaded: gettoolname fills text pointers in as it goes.
  static const std::vector<TExtensionEntry> loadedTable(std::begin(extensions), std::end(extensions));
  std::copy(loadedTable.begin(), loadedTable.end(), std::begin(extensions));
  FinVersion = 0;
  FinaleVersion = 1998;
  language = 0;
  finlanguage = Italian = French = false;
  TopMenu = true;
  selregioncanask = true;
  hMainWindow = nullptr;
  QDVersion = " 3.00rc10";
  extcount = kToolRows;
  for (int& row : PIxref) row = 0;
  for (int& count : InPlugIns) count = 0;
  InPlugIn = 0;
  ignorenextinvoke = false;
  NextOkDAO = nullptr;
  PartDistribution = nullptr;
  HotKeyStart = 0;
  SelfInvoke = 0;
  skipoptions = false;
  VarnolixPresent = false;
  GAvoidUpdateLayout = false;
  HookHandle = nullptr;
  PSelRegion = nullptr;
  _SelRegion = _DocRegion = Immediate_SelRegion = Immediate_DocRegion = EREGION{};
  for (TData& option : Options) option = TData{};
  ShowMessages.clear();
  LastAnswers.clear();
  MsgDlg = nullptr;
  FinaleEditDepth = 0;
  UtilityRuns().clear();
  Engine() = EngineScript{};
  LaterServiceCalls().clear();
  ResetMenusState();
}

void FrameTest::SetUp() {
  QdTest::SetUp();
  ResetFrameState();
  Services = DoubleServices();
}

void FrameTest::TearDown() {
  if (finale_standin::PluginRunning()) finale_standin::StopPlugin();
  ResetFrameState();
  Services = LibraryServices();
  QdTest::TearDown();
}

void FrameTest::StartPlugin(uint32_t hostVersion) {
  finale_standin::PluginExports exports;
  exports.version = &FinaleExtensionVersion;
  exports.init = &FinaleExtensionInit;
  exports.enumerate = &FinaleExtensionEnumerate;
  exports.enumerateUtf16 = &FinaleExtensionEnumerate_UTF16;
  exports.getMenuStatus = &FinaleExtensionGetMenuStatus;
  exports.invoke = &FinaleExtensionInvoke;
  exports.terminate = &FinaleExtensionTerminate;
  finale_standin::LoadPlugin(exports);
  finale_standin::StartPlugin(hostVersion);
}

std::u16string Wide(const std::string& text) { return win_standin::Widen(text); }
