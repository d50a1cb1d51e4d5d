// The plug-in's process-wide state as it is when the library is loaded, for
// fixtures that run parts of the plug-in without starting it: Finale's facts
// and the regions, the program options and invocation flags, the message
// memory, whether a run may ask for its region, the smart-shape cache and
// the tools' once-per-library warnings.
#pragma once

#include <testkit/fixture.h>

// Puts that state back to its values at load time, the text expression
// model with its sort tables and options included (the frame's own tables
// and menus are the frame fixture's business).
void ResetLibraryState();

// Every stand-in reset and the library's state as loaded, before and after
// each test.
class LibraryTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    ResetLibraryState();
  }
  void TearDown() override {
    ResetLibraryState();
    QdTest::TearDown();
  }
};
