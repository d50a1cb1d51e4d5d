// The timer: re-entry of a waiting tool once Finale's main window is in
// front, and the watch over the front window during a batch print.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <win_standin.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "engine/misc_kernel.h"
#include "frame/globals.h"
#include "frame/menu_rebuild.h"
#include "frame/now_timer.h"
#include "frame/program_options.h"
#include "frame_fixture.h"
#include "message_box_driver.h"
#include "tools/io/batch_state.h"
#include "tools/io/print_multiple_files.h"

namespace {

// Builds a titled popup with no owner, to act as the foreign window in front. The test that asks
// for it brings it to the front itself and must destroy it before the next case.
HWND TopWindow(const char16_t* title) {
  return CreateWindowExW(0, u"QdTestWindow", title, WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

class NowTimerTest : public FrameTest {
 protected:
  // The document with its measure and staff exists before the plug-in starts. The simulated clock
  // is then moved past the first timer interval, which creates the menu, so each test begins with
  // start-up finished and Finale's main window in front.
  void SetUp() override {
    FrameTest::SetUp();
    SeenBoxes().clear();
    finale_standin::NewDocument(u"Timer");
    finale_standin::AddMeasure();
    finale_standin::AddStaff();
    StartPlugin();
    win_standin::Advance(kTimerStartMs);
    ASSERT_TRUE(Frame.MenuCreated);
    win_standin::SetForeground(finale_standin::MainWindow());
    // Calls recorded during start-up are dropped, because a test below compares the complete list
    // with a single "Go".
    LaterServiceCalls().clear();
  }
  void TearDown() override {
    // The global batch slot may still point at printKernel, a member of this fixture, so it is
    // emptied before the fixture is destroyed.
    RunningBatch(kUtilityPrintFiles) = nullptr;
    FrameTest::TearDown();
  }
  TMiscKernel printKernel;
};

TEST_F(NowTimerTest, AReentryWithFinaleInFrontSendsTheFirstCommandAndPressesGo) {
  int dialog = 0;
  // Only a non-null pointer is needed. The local int is no real dialog, so nothing on this path
  // may read through it.
  Plugin.NextOkDAO = reinterpret_cast<TDActOpt*>(&dialog);
  Plugin.SelfInvoke = 120;
  const size_t before = finale_standin::Invocations().size();
  Frame.NowEvent->Restart(kReentryMs);
  win_standin::Advance(kReentryMs);
  ASSERT_EQ(finale_standin::Invocations().size(), before + 1);
  EXPECT_EQ(finale_standin::Invocations().back().index, 0);
  EXPECT_EQ(LaterServiceCalls(), std::vector<std::string>{"Go"});
  EXPECT_EQ(Plugin.NextOkDAO, nullptr);
  EXPECT_EQ(Plugin.SelfInvoke, 0);
  EXPECT_FALSE(Frame.NowEvent->Timer1->Enabled()) << "idle until the next restart";
}

TEST_F(NowTimerTest, AReentryWaitsForFinalesMainWindowWhateverIsInFront) {
  // Even a window titled "Finale" does not count: re-entry waits for the main window itself, not
  // for a matching title.
  for (const char16_t* title : {u"Warning", u"Some Dialog", u"Print", u"Finale"}) {
    SCOPED_TRACE(win_standin::Narrow(title));
    int dialog = 0;
    Plugin.NextOkDAO = reinterpret_cast<TDActOpt*>(&dialog);
    Plugin.SelfInvoke = 120;
    const size_t before = finale_standin::Invocations().size();
    const HWND front = TopWindow(title);
    win_standin::SetForeground(front);
    Frame.NowEvent->Restart(kReentryMs);
    // Three intervals pass, so the request must survive repeated ticks and not just the first one.
    win_standin::Advance(3 * kReentryMs);
    EXPECT_EQ(finale_standin::Invocations().size(), before);
    EXPECT_EQ(Plugin.SelfInvoke, 120);
    EXPECT_TRUE(SeenBoxes().empty()) << "no batch print to stop";
    DestroyWindow(front);
    win_standin::SetForeground(finale_standin::MainWindow());
    // The pending dialog and SelfInvoke are left as they were. Bringing the main window back is
    // enough for the same request to go through.
    Frame.NowEvent->Restart(kReentryMs);
    win_standin::Advance(kReentryMs);
    EXPECT_EQ(finale_standin::Invocations().size(), before + 1);
    EXPECT_EQ(Plugin.NextOkDAO, nullptr) << "the waiting dialog's Go was pressed";
    EXPECT_EQ(Plugin.SelfInvoke, 0);
  }
}

TEST_F(NowTimerTest, ABatchPrintWaitsForPrintDialogsAndFinaleBoxesAndStopsOnAnythingElse) {
  struct Case {
    const char16_t* title;
    bool stops;
  };
  const Case cases[] = {{u"Print", false},   {u"Drucken", false},       {u"Finale", false},
                        {u"Save As Audio", false}, {u"Warning", true}, {u"Finale Alert", true},
                        {u"Notepad", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(win_standin::Narrow(c.title));
    SeenBoxes().clear();
    // The saved switch is on and the live one off, as during a batch. Enableassignments can
    // therefore become true only when a stop restores it.
    BatchOf(printKernel).SavedAssignments = true;
    Plugin.enableassignments = false;
    RunningBatch(kUtilityPrintFiles) = &printKernel;
    const HWND front = TopWindow(c.title);
    win_standin::SetForeground(front);
    // The box opens inside the timer tick, so its answer must be arranged before the clock
    // advances.
    if (c.stops) AnswerBox(u"OkBtn");
    Frame.NowEvent->Restart(kTimerStartMs);
    win_standin::Advance(kTimerStartMs);
    EXPECT_EQ(RunningBatch(kUtilityPrintFiles) == nullptr, c.stops);
    EXPECT_EQ(Plugin.enableassignments, c.stops) << "the remapper comes back when the batch stops";
    if (c.stops) {
      ASSERT_EQ(SeenBoxes().size(), 1u);
      EXPECT_EQ(SeenBoxes()[0].text, u"There is a warning, so Print Multiple Files will stop.");
      EXPECT_FALSE(Frame.NowEvent->Timer1->Enabled());
    } else {
      EXPECT_TRUE(SeenBoxes().empty());
    }
    DestroyWindow(front);
    win_standin::SetForeground(finale_standin::MainWindow());
    // In the waiting cases the batch is still registered here and has to be removed by hand.
    RunningBatch(kUtilityPrintFiles) = nullptr;
  }
}

TEST_F(NowTimerTest, AWarningStopsTheBatchPrintWithStoppedInItsDialogsCaption) {
  TPrintMultipleFiles* dialog = nullptr;
  Application->CreateForm(dialog);
  BatchOf(printKernel).PrintForm = dialog;
  // A non-zero step makes a change visible: the value must still be 1 after the stop.
  BatchOf(printKernel).BatchStep = 1;
  RunningBatch(kUtilityPrintFiles) = &printKernel;
  const HWND front = TopWindow(u"Hinweis");
  win_standin::SetForeground(front);
  AnswerBox(u"OkBtn");
  Frame.NowEvent->Restart(kTimerStartMs);
  win_standin::Advance(kTimerStartMs);
  EXPECT_EQ(dialog->Caption(), u"STOPPED");
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_EQ(BatchOf(printKernel).BatchStep, 1) << "no step taken";
  DestroyWindow(front);
  delete dialog;
}

}  // namespace
