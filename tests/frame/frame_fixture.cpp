#include "frame_fixture.h"

#include <finale_plugin.h>
#include <testkit/linked_plugin.h>
#include <win_standin.h>

#include <algorithm>
#include <iterator>

#include "forms/message_table.h"
#include "forms/msg_dlg.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame/tool_table.h"
#include "host/fx_calls.h"
#include "library_state.h"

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
  ResetLibraryState();
  Frame.TopMenu = true;
  Frame.extcount = kToolRows;
  for (int& row : Frame.PIxref) row = 0;
  for (int& count : Frame.InPlugIns) count = 0;
  Frame.InPlugIn = 0;
  Frame.HotKeyStart = 0;
  Frame.skipoptions = false;
  Frame.VarnolixPresent = false;
  UtilityRuns().clear();
  Engine() = EngineScript{};
  LaterServiceCalls().clear();
  ResetMenusState();
}

void FrameTest::SetUp() {
  QdTest::SetUp();
  ResetFrameState();
  Services() = DoubleServices();
}

void FrameTest::TearDown() {
  if (finale_standin::PluginRunning()) finale_standin::StopPlugin();
  ResetFrameState();
  Services() = LibraryServices();
  QdTest::TearDown();
}

void FrameTest::StartPlugin(uint32_t hostVersion) { testkit::StartLinkedPlugin(hostVersion); }

std::u16string Wide(const std::string& text) { return win_standin::Widen(text); }
