// Timers on the virtual clock.
#include <gtest/gtest.h>
#include <win_standin.h>

#include <vector>

#include "desktop_fixture.h"

namespace {

// The tests move the virtual clock with Advance and check which ticks came and at what time.
// CountingTimer records them in globals, since a timer callback is a plain function, and SetUp
// clears these. Window timers are instead observed as WM_TIMER messages in the fixture's record.
std::vector<DWORD> g_fireTimes;
int g_depth = 0;
int g_maxDepth = 0;
// Milliseconds the callback lets pass before it returns; 0 makes it return at once.
uint32_t g_advanceInside = 0;

// The depth goes up on entry and down on exit, so g_maxDepth stays 1 unless a tick arrives inside
// another.
void CALLBACK CountingTimer(HWND, UINT, UINT_PTR, DWORD time) {
  ++g_depth;
  g_maxDepth = std::max(g_maxDepth, g_depth);
  g_fireTimes.push_back(time);
  // A handler that lets time pass (a modal loop) must not meet itself again.
  if (g_advanceInside != 0) win_standin::Advance(g_advanceInside);
  --g_depth;
}

class TimerTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    g_fireTimes.clear();
    g_depth = g_maxDepth = 0;
    g_advanceInside = 0;
  }
};

TEST_F(TimerTest, FiresOncePerIntervalOfVirtualTime) {
  struct Case {
    uint32_t advance;
    size_t totalFires;
  };
  // The steps add up to 499, 500, 750, 1000 and 2500 ms, which with a 500 ms interval gives 0, 1,
  // 1, 2 and 5 ticks in total.
  const Case steps[] = {{499, 0}, {1, 1}, {250, 1}, {250, 2}, {1500, 5}};
  const UINT_PTR id = SetTimer(nullptr, 0, 500, CountingTimer);
  ASSERT_NE(id, 0u);
  uint64_t elapsed = 0;
  for (const auto& step : steps) {
    elapsed += step.advance;
    SCOPED_TRACE(elapsed);
    win_standin::Advance(step.advance);
    EXPECT_EQ(g_fireTimes.size(), step.totalFires);
    EXPECT_EQ(GetTickCount(), elapsed);
  }
  EXPECT_EQ(g_fireTimes, (std::vector<DWORD>{500, 1000, 1500, 2000, 2500}));
  EXPECT_TRUE(KillTimer(nullptr, id));
  win_standin::Advance(5000);
  EXPECT_EQ(g_fireTimes.size(), 5u);
}

TEST_F(TimerTest, NeverFiresInsideItsOwnHandler) {
  g_advanceInside = 2000;
  SetTimer(nullptr, 0, 500, CountingTimer);
  // The tick at 500 advances the clock by 2000 itself, so time stands at 2500 when this call
  // returns.
  win_standin::Advance(500);
  EXPECT_EQ(g_maxDepth, 1);
  EXPECT_EQ(g_fireTimes.size(), 1u);
  EXPECT_EQ(GetTickCount(), 2500u);
  // The ticks missed while its handler ran come as one late tick.
  g_advanceInside = 0;
  win_standin::Advance(0);
  EXPECT_EQ(g_fireTimes, (std::vector<DWORD>{500, 2500}));
  // The late tick at 2500 does not shift the rhythm: the next one comes at 3000.
  win_standin::Advance(500);
  EXPECT_EQ(g_fireTimes, (std::vector<DWORD>{500, 2500, 3000}));
}

TEST_F(TimerTest, WindowTimerSendsWmTimerAndDiesWithTheWindow) {
  HWND w = RecordingWindow(u"Print");
  ASSERT_EQ(SetTimer(w, 77, 50, nullptr), 77u);
  // 120 ms hold two intervals of 50, with ticks at 50 and 100. The restart below happens at 120,
  // so the next tick is due at 620, not at 150.
  win_standin::Advance(120);
  const auto ticks = MessagesOf(w, WM_TIMER);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[0].wParam, 77u);
  // Restarting with another interval: the next tick is one new interval away.
  SetTimer(w, 77, 500, nullptr);
  win_standin::Advance(499);
  EXPECT_EQ(MessagesOf(w, WM_TIMER).size(), 2u);
  win_standin::Advance(1);
  EXPECT_EQ(MessagesOf(w, WM_TIMER).size(), 3u);
  DestroyWindow(w);
  EXPECT_FALSE(KillTimer(w, 77));
}

TEST_F(TimerTest, PostedWorkRunsBeforeTheNextTick) {
  HWND w = RecordingWindow(u"Finale");
  PostMessageW(w, WM_COMMAND, 5, 0);
  SetTimer(w, 1, 50, nullptr);
  win_standin::Advance(50);
  ASSERT_GE(received.size(), 2u);
  std::vector<UINT> order;
  // Other messages may have been recorded as well, so just the two kinds under test are compared.
  for (const auto& r : received) {
    if (r.message == WM_COMMAND || r.message == WM_TIMER) order.push_back(r.message);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_COMMAND, WM_TIMER}));
}

}  // namespace
