/*
 * Holds the script that tests give the engine double and the records that the doubles write, and
 * brings both back to a fresh state around every test. The accessors return references to
 * function-local statics, so tests and doubles share one object. Set-up registers the doubles
 * after the library reset; tear-down stops a running plug-in before it.
 */
#include "frame_fixture.h"

#include <finale_plugin.h>
#include <testkit/linked_plugin.h>
#include <win_standin.h>

#include "frame/frame_services.h"
#include "frame/library_state.h"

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
  ResetLibraryState();
  RegisterFrameServices(DoubleServices());
  UtilityRuns().clear();
  Engine() = EngineScript{};
  LaterServiceCalls().clear();
}

void FrameTest::SetUp() {
  QdTest::SetUp();
  ResetFrameState();
}

void FrameTest::TearDown() {
  if (finale_standin::PluginRunning()) finale_standin::StopPlugin();
  ResetLibraryState();
  QdTest::TearDown();
}

void FrameTest::StartPlugin(uint32_t hostVersion) { testkit::StartLinkedPlugin(hostVersion); }

std::u16string Wide(const std::string& text) { return win_standin::Widen(text); }
