// Fixture of the frame's tests: every stand-in reset, the frame's own state
// back to what the library has when it is loaded, and the stand-in Finale
// holding the plug-in's seven exports as code linked in.
#pragma once

#include <finale_standin.h>
#include <testkit/fixture.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/dialog_field.h"

// What the utility engine was asked to run (recorded by the engine double).
struct UtilityRun {
  int utility;
  int variant;
  bool skip;
  bool modelessOK;
  bool undo;
  bool hadPreset;
  int rowCounter;  // InPlugIns of the row watched by the test, during the run
};

// The engine double's script for the next runs.
struct EngineScript {
  int result = 1;           // what the run answers
  bool throwError = false;  // the run throws the class library's exception
  bool openEditBlock = false;
  bool setAvoidUpdateLayout = false;
  int watchedRow = 0;       // InPlugIns[watchedRow] is recorded
  std::function<void()> during;  // runs inside the utility run
  int topMenuOption = 0;    // program option 6 as the options page loads it
};

std::vector<UtilityRun>& UtilityRuns();
// The frame's services as the doubles of later_services_double.cpp; the
// fixture registers them for every frame test.
struct FrameServices;
FrameServices DoubleServices();
EngineScript& Engine();
std::vector<std::string>& LaterServiceCalls();

// Puts the library's whole state back to its values at load time
// (ResetLibraryState), registers the doubles as the frame's services and
// forgets what they recorded.
void ResetFrameState();

class FrameTest : public QdTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Loads the plug-in's exports into the stand-in Finale and starts it.
  void StartPlugin(uint32_t hostVersion = finale_standin::kDefaultHostVersion);
};

// UTF-16 text of an 8-bit text of the ANSI code page.
std::u16string Wide(const std::string& text);
