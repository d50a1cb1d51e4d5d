// A run that goes on over several invocations: the engine holds its next step
// for the seat that says so, the step may end the run from within, and the
// options dialog is held open only when the seat asks for it.
#include <stdexcept>
#include <vector>

#include "engine/continuation.h"
#include "engine/tool_seats.h"
#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "tools/seat_table.h"

namespace {

constexpr int kHeldOpen = kUtilityRemove;
constexpr int kLetGo = kUtilityRemoveBeatChartElements;
constexpr int kStopsAtOnce = kUtilityTranspose;

bool NoRun(TMiscKernel&, int) { return true; }

class ContinuationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    seats_ = {{.utility = kHeldOpen, .run = NoRun, .continuesAtNextInvocation = true,
               .dialogStaysOpenWhileContinuing = true},
              {.utility = kLetGo, .run = NoRun, .continuesAtNextInvocation = true},
              {.utility = kStopsAtOnce, .run = NoRun}};
    RegisterToolSeats(seats_);
  }
  void TearDown() override {
    RegisterToolSeats(ToolSeatTable());
    EngineTest::TearDown();
  }
  std::vector<ToolSeat> seats_;
};

// Three steps, the last of which ends the run from within the step the
// engine is running: each invocation takes one, then nothing is pending.
TEST_F(ContinuationTest, HeldStepsRunUntilTheRunEndsItself) {
  struct Row {
    const char* what;
    int utility;
    bool dialogHeld;
  } rows[] = {{"dialog stays open", kHeldOpen, true}, {"dialog left free", kLetGo, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    run_.Utility = row.utility;
    int steps = 0;
    HoldContinuation(run_, [&] {
      if (++steps == 3) EndContinuation(run_);
    });
    EXPECT_TRUE(ContinuationPending());
    EXPECT_EQ(run_.DialogHeldOpen, row.dialogHeld);
    EXPECT_TRUE(run_.ContinuationPending()) << "the dialog asks through its kernel";
    while (TakeContinuation()) {
    }
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(ContinuationPending());
    EXPECT_FALSE(run_.DialogHeldOpen);
    EXPECT_FALSE(run_.ContinuationPending());
  }
}

TEST_F(ContinuationTest, ARunWhoseSeatDoesNotContinueCannotLeaveAStep) {
  for (const int utility : {kStopsAtOnce, kUtilityPrintFiles}) {  // a seat that stops, and no seat at all
    SCOPED_TRACE(utility);
    run_.Utility = utility;
    bool ran = false;
    EXPECT_THROW(HoldContinuation(run_, [&] { ran = true; }), std::logic_error);
    EXPECT_FALSE(ContinuationPending());
    EXPECT_FALSE(run_.DialogHeldOpen);
    EXPECT_FALSE(TakeContinuation());
    EXPECT_FALSE(ran);
  }
}

}  // namespace
