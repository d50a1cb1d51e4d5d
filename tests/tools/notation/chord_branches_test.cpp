// The staff walk's branches of Custom Chord Styles, whose tool comes later:
// until its calls are filled the command says that it is not available;
// filled, the walk reaches them where it should.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "engine/later_subsystems.h"
#include "engine_fixture.h"
#include "forms/utility_ids.h"

namespace {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class ChordBranchesTest : public EngineTest {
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
    // Puts the global hook table back to its unfilled state, which the test for the unavailable
    // command relies on whatever order the tests run in.
    LaterSubsystems = LaterSubsystemCalls{};
    EngineTest::TearDown();
  }
};

TEST_F(ChordBranchesTest, WithoutItsToolTheCommandSaysSo) {
  const std::string before = testkit::MusicOf(1, 1);
  AnswerBox(u"OkBtn");
  TFMisc run;
  ASSERT_EQ(run.Engine(kUtilityCustomChordStyles, 1, 0, true, true), 1);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"This tool is not available in this version."});
  EXPECT_EQ(testkit::MusicOf(1, 1), before);
}

TEST_F(ChordBranchesTest, ChordsOnceAStaffAndMeasureAfter2009PerEntryBefore) {
  // Both hooks stay filled for both runs, so the version alone decides which is called; a call
  // from the other branch would show up in the list and fail the comparison.
  LaterSubsystems.RenameChord2010s = [](TMiscKernel&, int staff, int measure, const EDTStaffSpec2014&, uint16_t,
                                        uint16_t) {
    Calls().push_back("staff " + std::to_string(staff) + " m" + std::to_string(measure));
  };
  LaterSubsystems.RenameChords = [](TMiscKernel&, int32_t entry, const EDTStaffSpec2014&, uint16_t, uint16_t) {
    Calls().push_back("entry " + std::to_string(entry));
    return true;
  };
  LogFrames();
  ASSERT_EQ(run_.Engine(kUtilityCustomChordStyles, 1, 0, true, true), 1);
  // Staff 2 holds no music and is still called for both measures: this branch goes by staff and
  // measure, not by entries.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"staff 1 m1", "staff 1 m2", "staff 2 m1", "staff 2 m2"}));
  EXPECT_TRUE(Frames().loads.empty());

  // Both runs report to the same list, so the four staff calls must go before the entries are
  // compared.
  Calls().clear();
  FinaleVersion = 2009;
  ASSERT_EQ(run_.Engine(kUtilityCustomChordStyles, 1, 0, true, true), 1);
  // In the walk's order: layer 1 of both measures, then layer 2.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"entry 1", "entry 2", "entry 3", "entry 4", "entry 6", "entry 5",
                                               "entry 7"}));
  // Holds even though the hook returned true for each entry.
  EXPECT_TRUE(Frames().saves.empty()) << "chords are records of their own";
}

}  // namespace
