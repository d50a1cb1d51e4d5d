// The staff walk's branch of Create Slurs, whose tool comes later: until its
// call is filled the command says that it is not available; filled, the walk
// reaches it where it should.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "engine/later_subsystems.h"
#include "engine_fixture.h"
#include "forms/utility_ids.h"

namespace {

// The hook in the last test captures nothing, so it reports through this one list, which lives as
// long as the program; SetUp empties it for each test.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class ChordAndSlurBranchesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Calls().clear();
    testkit::ScoreBuilder()
        .Measures(2)
        .Staff("One").Layer(1, "c4/q r/q d4/q e4/q | f4/w").Layer(2, "g4/w | a4/w")
        .Staff("Two")
        .Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 2);
  }
  void TearDown() override {
    // The hook table is global: a hook left in it would still be filled when the next test expects
    // the command to be unavailable.
    LaterSubsystems = LaterSubsystemCalls{};
    EngineTest::TearDown();
  }
};

TEST_F(ChordAndSlurBranchesTest, WithoutTheirToolsTheCommandsSaySo) {
  const std::string before = testkit::MusicOf(1, 1);
  for (int utility : {kUtilityCreateSlurs}) {
    SCOPED_TRACE(utility);
    boxes_.clear();
    AnswerBox(u"OkBtn");
    TFMisc run;
    // The run returns 1 although no tool did anything: the box carries the message, not the
    // result.
    ASSERT_EQ(run.Engine(utility, 1, 0, true, true), 1);
    EXPECT_EQ(boxes_, std::vector<std::u16string>{u"This tool is not available in this version."});
  }
  EXPECT_EQ(testkit::MusicOf(1, 1), before);
}

TEST_F(ChordAndSlurBranchesTest, SlursFromEveryNoteButTheFramesLast) {
  LaterSubsystems.CreateSlurs = [](TMiscKernel&, EXTGF2005a& frame, int index) {
    Calls().push_back("m" + std::to_string(frame.measure) + " l" + std::to_string(frame.layer) + " i" +
                      std::to_string(index));
    return false;
  };
  ASSERT_EQ(run_.Engine(kUtilityCreateSlurs, 1, 0, true, true), 1);
  // Layer 1 of measure 1 holds c4, a rest, d4 and e4 as indexes 0 to 3. The rest at 1 and the last
  // note at 3 get no call, which leaves 0 and 2. The whole notes elsewhere are each the last of
  // their frame.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"m1 l0 i0", "m1 l0 i2"}));
}

}  // namespace
