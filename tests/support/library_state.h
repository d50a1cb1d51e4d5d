// The fixture of tests that run parts of the plug-in without starting it:
// every stand-in reset and the library's whole state as it is when the
// library is loaded (ResetLibraryState, frame/library_state.h), before and
// after each test.
#pragma once

#include <testkit/fixture.h>

#include "frame/library_state.h"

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
