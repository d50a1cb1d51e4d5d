#include "host/progress.h"

#include <finale_standin.h>
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <win_standin.h>

namespace {

// The clock starts at 0 ms after a reset; a tick is 1/60 s counted in steps of
// 3 per 50 ms, so tick t (a multiple of 3) is reached at t / 3 * 50 ms.
class Progress : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"progress");
    SetFocus(finale_standin::MainWindow());
  }
  static void AdvanceTicks(uint32_t ticks) { win_standin::Advance(ticks / 3 * 50); }
  static const std::vector<finale_standin::MassEdit>& Bars() { return finale_standin::MassEdits(); }
};

TEST_F(Progress, NothingReachesFinaleInTheFirstTwentyTicks) {
  tProgressReport report;
  FXUtilPRStart(&report, 10);
  for (unsigned short step = 1; step <= 9; ++step) {
    win_standin::Advance(35);  // 9 x 35 ms = 315 ms = tick 18: still inside the quiet start
    EXPECT_EQ(FXUtilPRUpdate(&report, step), 1);
  }
  FXUtilPREnd(&report, 0);
  EXPECT_TRUE(Bars().empty());
}

TEST_F(Progress, LongJobOpensTheBarAndFillsItAtTheEnd) {
  tProgressReport report;
  FXUtilPRStart(&report, 100);
  AdvanceTicks(30);
  EXPECT_EQ(FXUtilPRUpdate(&report, 10), 1);  // projected 30 * 100 / 10 = 300 ticks
  ASSERT_EQ(Bars().size(), 1u);
  EXPECT_EQ(Bars()[0].steps, 100);
  EXPECT_EQ(Bars()[0].progress, 10);
  EXPECT_EQ(FXUtilPRUpdate(&report, 12), 1);  // within 2 ticks of the last look: nothing
  EXPECT_EQ(Bars()[0].progress, 10);
  AdvanceTicks(3);
  EXPECT_EQ(FXUtilPRUpdate(&report, 250), 1);  // beyond the total counts as the total
  EXPECT_EQ(Bars()[0].progress, 100);
  AdvanceTicks(3);
  EXPECT_EQ(FXUtilPRUpdate(&report, 250), 1);  // repeating the count does nothing
  EXPECT_EQ(Bars()[0].progressCalls, 2);
  FXUtilPREnd(&report, 0);
  EXPECT_TRUE(Bars()[0].ended);
  EXPECT_FALSE(Bars()[0].endedCancelled);
  EXPECT_EQ(Bars()[0].progress, 100);
}

TEST_F(Progress, EndCompletesTheBarUnlessCancelled) {
  struct Case {
    short cancelled;
    int32_t finalProgress;
  };
  const Case cases[] = {{0, 100}, {1, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancelled);
    finale_standin::Reset();
    finale_standin::NewDocument(u"progress");
    tProgressReport report;
    FXUtilPRStart(&report, 100);
    AdvanceTicks(60);
    FXUtilPRUpdate(&report, 90);
    ASSERT_EQ(Bars().size(), 1u);
    EXPECT_EQ(Bars()[0].progress, 90);
    FXUtilPREnd(&report, c.cancelled);
    EXPECT_EQ(Bars()[0].progress, c.finalProgress);
    EXPECT_EQ(Bars()[0].endedCancelled, c.cancelled != 0);
  }
}

TEST_F(Progress, ShortJobGetsNoBarAndWaitsForItsProjectedEnd) {
  tProgressReport report;
  FXUtilPRStart(&report, 7);
  AdvanceTicks(21);
  EXPECT_EQ(FXUtilPRUpdate(&report, 6), 1);  // 21 * 7 / 6 = 24 ticks projected
  EXPECT_TRUE(Bars().empty());
  EXPECT_EQ(report.nextCheck, report.startTime + 24);
  AdvanceTicks(9);
  EXPECT_EQ(FXUtilPRUpdate(&report, 7), 1);
  EXPECT_TRUE(Bars().empty());
}

TEST_F(Progress, EscapeWaitingCancelsEvenInTheQuietStart) {
  tProgressReport report;
  FXUtilPRStart(&report, 100);
  win_standin::TypeKey('A');
  win_standin::TypeKey(VK_ESCAPE);
  win_standin::TypeKey('B');
  EXPECT_EQ(FXUtilPRUpdate(&report, 1), 0);
  EXPECT_EQ(FXUtilPRUpdate(&report, 2), 1);  // the Esc was taken; 'B' remained, and goes now
  EXPECT_EQ(EventUtilCancelInQueue(), 0);
  EXPECT_TRUE(finale_standin::MainWindowKeys().empty());  // keys removed from the queue never reach Finale
  EXPECT_TRUE(Bars().empty());
}

TEST_F(Progress, CancelKeyIsOnlyAnEscapeKeyDown) {
  struct Case {
    UINT message;
    WPARAM key;
    int expected;
  };
  const Case cases[] = {{WM_KEYDOWN, VK_ESCAPE, 1}, {WM_KEYUP, VK_ESCAPE, 0}, {WM_KEYDOWN, 'A', 0}, {WM_CHAR, 27, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.message << "/" << c.key);
    MSG message{};
    message.message = c.message;
    message.wParam = c.key;
    EXPECT_EQ(KbdUtilIsCancelKey(&message), c.expected);
  }
}

TEST_F(Progress, JobSizeMultipliesTheChosenFactors) {
  EREGION region{};
  region.start.slot = 2;
  region.end.slot = 4;
  region.start.measure = 5;
  region.end.measure = 14;
  struct Case {
    short flags;
    uint16_t expected;
  };
  const Case cases[] = {{0, 1}, {kJobMeasures, 10}, {kJobSlots, 3}, {kJobLayers, 4}, {kJobEveryFrame, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(FXUtilPRCalcJobSize(&region, c.flags), c.expected);
  }
}

}  // namespace
