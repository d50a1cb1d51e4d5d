// ChangeDurations and the playback tool's duration pass through the staff
// walk: which notes are shortened (not those tied on or under a slur), the
// playback records written, and an articulation whose playback fails.
#include "engine/change_durations.h"

#include <score_document.h>

#include <vector>

#include "engine/later_subsystems.h"
#include "engine/tool_seats.h"
#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/per_note_details.h"
#include "model/smart_shapes.h"
#include "tools/seat_table.h"

namespace {

constexpr int kAlterDurations = 26;
constexpr int kPercentage = 27;

// The end changes of the entry's playback records, note by note.
std::vector<int> EndChanges(const EXENTRY& entry) {
  TPerfData records;
  records.Load(entry);
  std::vector<int> changes;
  for (const EDTPerformanceData& record : records) changes.push_back(record.endChange);
  return changes;
}

class ChangeDurationsTest : public EngineTest {};

TEST_F(ChangeDurationsTest, EveryNoteEndsEarlierByItsShareAndTheEntryIsFlagged) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "<c4 e4>/q r/q d4/h").Build();
  std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  ASSERT_TRUE(ChangeDurations(cell[0], 75));
  EXPECT_EQ(EndChanges(cell[0]), (std::vector<int>{-256, -256}));
  EXPECT_NE(cell[0].flags & kEntryHasPerformanceData, 0u);
  ASSERT_TRUE(ChangeDurations(cell[2], 110));
  EXPECT_EQ(EndChanges(cell[2]), std::vector<int>{204}) << "2048 x 10 / 100, rounded towards 0";
  EXPECT_FALSE(ChangeDurations(cell[1], 75)) << "a rest has nothing to change";
  EXPECT_EQ(cell[1].flags & kEntryHasPerformanceData, 0u);
}

TEST_F(ChangeDurationsTest, RecordsThatAreNotSavedLeaveTheEntryUnflagged) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/w").Build();
  std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  finale_standin::WithdrawFunction("FX_SaveEData");
  EXPECT_FALSE(ChangeDurations(cell[0], 75));
  finale_standin::RestoreFunctions();
  EXPECT_EQ(cell[0].flags & kEntryHasPerformanceData, 0u);
  EXPECT_EQ(EndChanges(cell[0]), std::vector<int>{0}) << "nothing stored";
}

// The duration pass under a seat of the test's own for the playback
// utility, named as the playback tool's seat names it.
class DurationPassTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const ToolSeat& seat : ToolSeatTable())
      if (seat.utility != kUtilityPlayback) seats_.push_back(seat);
    seats_.push_back(ToolSeat{.utility = kUtilityPlayback,
                              .kind = RunKind::StaffWalk,
                              .noMassEdit = true,
                              .prepareWalk = PrepareDurationPass,
                              .entryHook = DurationPassEntry,
                              .layerStart = StartDurationPassLayer});
    RegisterToolSeats(seats_);
  }
  void TearDown() override {
    RegisterLaterSubsystems({});
    RegisterToolSeats(ToolSeatTable());
    EngineTest::TearDown();
  }
  // c4 tied to c4, then d4 e4 under a slur that ends on f4 of measure 2,
  // and g4 after it; entries 1 to 6.
  static void TiesAndASlur() {
    scoredoc::SmartShape slur;
    slur.number = 1;
    slur.type = 15;
    slur.entryAttached = true;
    slur.start = {1, 1, 3};
    slur.end = {1, 2, 5};
    slur.flags2 = 0x4000;
    testkit::ScoreBuilder()
        .Measures(2)
        .Staff("One").Layer(1, "c4/q~ c4/q d4/q e4/q | f4/h g4/h")
        .SmartShape(slur)
        .Build();
    // The entries that carry the slur say so in their second flag word.
    for (int16_t measure : {1, 2}) {
      std::vector<EXENTRY> cell = finale_standin::GetCell(1, measure, 0);
      for (EXENTRY& entry : cell)
        if (entry.entryNumber == 3 || entry.entryNumber == 5) entry.flags2 |= kEntry2HasSmartShapes;
      finale_standin::SetCell(1, measure, 0, cell);
    }
    SmS.LoadAll(1, 0);
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
  }
  int Run(int percent) {
    run_.OptionValues[kAlterDurations].Value = 1;
    run_.OptionValues[kPercentage].Value = percent;
    return run_.Engine(kUtilityPlayback, 1, 0, true, true);
  }
  std::vector<ToolSeat> seats_;
};

TEST_F(DurationPassTest, NotesTiedOnOrUnderASlurKeepTheirLength) {
  TiesAndASlur();
  ASSERT_EQ(Run(50), 1);
  struct Row {
    int16_t measure;
    int index;
    std::vector<int> ends;
  } rows[] = {
      {1, 0, {0}},     // tied to the next c4
      {1, 1, {-512}},  // the tie's end
      {1, 2, {0}},     // the slur starts
      {1, 3, {0}},     // under the slur
      {2, 0, {-1024}}, // the slur ends here
      {2, 1, {-1024}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("m" + std::to_string(row.measure) + " i" + std::to_string(row.index));
    const EXENTRY entry = finale_standin::GetCell(1, row.measure, 0)[static_cast<size_t>(row.index)];
    EXPECT_EQ(EndChanges(entry), row.ends);
    EXPECT_EQ((entry.flags & kEntryHasPerformanceData) != 0, row.ends[0] != 0);
  }
}

TEST_F(DurationPassTest, AnArticulationWhosePlaybackFailsStopsTheWalkWithItsFrameUnsaved) {
  testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/w | d4/h@200000 e4/h").Build();
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  static std::vector<bool> calls;
  calls.clear();
  RegisterLaterSubsystems({.PlaybackArticulation = [](TMiscKernel&, int, int, int, EXENTRY&, bool& go, uint16_t,
                                            bool staffWalk) {
    calls.push_back(staffWalk);
    go = false;
    return true;
  }});
  ASSERT_EQ(Run(50), 1);
  EXPECT_EQ(calls, std::vector<bool>{true}) << "once, from the staff walk";
  EXPECT_EQ(EndChanges(finale_standin::GetCell(1, 1, 0)[0]), std::vector<int>{-2048}) << "measure 1 went through";
  EXPECT_EQ(finale_standin::GetCell(1, 2, 0)[0].flags & kEntryHasPerformanceData, 0u) << "measure 2 unsaved";
  EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled);
}

}  // namespace
