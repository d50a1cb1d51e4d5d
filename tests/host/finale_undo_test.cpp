// Finale's undo and redo, typed into its main window.
#include "host/finale_undo.h"

#include <gtest/gtest.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/fixture.h>
#include <win_standin.h>
#include <windows.h>

#include "host/fx_calls.h"
#include "host/host_globals.h"

namespace {

class FinaleUndoTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"Test");
    // Undo types into this window, so it has to be set before the first call.
    Host.hMainWindow = finale_standin::MainWindow();
  }
  void TearDown() override {
    Host.hMainWindow = nullptr;
    QdTest::TearDown();
  }
};

TEST_F(FinaleUndoTest, UndoTypesCtrlZAndRedoCtrlY) {
  // One block with a changed record makes the single undo step that the test takes back and
  // restores.
  FX_StartFinaleEdit("QD Test", kVersionCurrent);
  finale_standin::PutRecord(kTagEnclosure, finale_standin::OtherKey(1), std::vector<uint8_t>(12, 1));
  FX_EndFinaleEdit(kVersionCurrent);
  ASSERT_EQ(finale_standin::DoneUndoSteps(), 1u);
  Undo(false);
  win_standin::Pump();
  EXPECT_EQ(finale_standin::DoneUndoSteps(), 0u);
  Undo(true);
  win_standin::Pump();
  EXPECT_EQ(finale_standin::DoneUndoSteps(), 1u);
  // Ctrl must not stay pressed after the shortcut.
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
}

}  // namespace
