// ChangeDurations: the playback records written and the entry's flag.
#include "engine/change_durations.h"

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "host/per_note_details.h"

namespace {

// The end changes of the entry's playback records, note by note.
std::vector<int> EndChanges(const EXENTRY& entry) {
  TPerfData records;
  records.Load(entry);
  // Load yields one record per note even when the document holds none, so an entry without saved
  // changes gives zeros, not an empty list.
  std::vector<int> changes;
  for (const EDTPerformanceData& record : records) changes.push_back(record.endChange);
  return changes;
}

class ChangeDurationsTest : public EngineTest {};

TEST_F(ChangeDurationsTest, EveryNoteEndsEarlierByItsShareAndTheEntryIsFlagged) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "<c4 e4>/q r/q d4/h").Build();
  // The cell holds copies in score order: 0 is the chord, 1 the rest, 2 the half note. The flag is
  // checked on the copy handed to ChangeDurations.
  std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  ASSERT_TRUE(ChangeDurations(cell[0], 75));
  // A quarter lasts 1024, and 1024 x (75 - 100) / 100 = -256, once for each of the chord's two
  // notes.
  EXPECT_EQ(EndChanges(cell[0]), (std::vector<int>{-256, -256}));
  EXPECT_NE(cell[0].flags & kEntryHasPerformanceData, 0u);
  ASSERT_TRUE(ChangeDurations(cell[2], 110));
  EXPECT_EQ(EndChanges(cell[2]), std::vector<int>{204}) << "2048 x 10 / 100, rounded towards 0";
  EXPECT_FALSE(ChangeDurations(cell[1], 75)) << "a rest has nothing to change";
  EXPECT_EQ(cell[1].flags & kEntryHasPerformanceData, 0u);
}

// Tuplets can make an entry last far longer than its record's change can
// say: the change stops at the field's limit instead of overflowing.
TEST_F(ChangeDurationsTest, AnEntryLongerThanTheChangeCanSayEndsAsEarlyAsTheRecordAllows) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/w").Build();
  std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  // 65536 at 50% gives exactly -32768, the lowest 16-bit value, and 65534 gives -32767, one inside
  // it; 100000 would give -50000 and is held at the limit. Lengthening 36000000 by 10% stops at
  // 32767 instead.
  struct Row {
    int32_t actual;
    int percent, change;
  } rows[] = {{6000 * 6000, 0, -32768}, {100000, 50, -32768}, {65536, 50, -32768}, {65534, 50, -32767},
              {6000 * 6000, 110, 32767}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.actual) + " at " + std::to_string(row.percent) + "%");
    // A fresh copy starts each row unflagged; the expected change is the row's own, not added to
    // the one saved by the row before.
    EXENTRY entry = cell[0];
    entry.actualDuration = row.actual;
    ASSERT_TRUE(ChangeDurations(entry, row.percent));
    EXPECT_EQ(EndChanges(entry), std::vector<int>{row.change});
  }
}

TEST_F(ChangeDurationsTest, RecordsThatAreNotSavedLeaveTheEntryUnflagged) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/w").Build();
  std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  finale_standin::WithdrawFunction("FX_SaveEData");
  // EXPECT, not ASSERT, so that a failure here still reaches RestoreFunctions.
  EXPECT_FALSE(ChangeDurations(cell[0], 75));
  finale_standin::RestoreFunctions();
  EXPECT_EQ(cell[0].flags & kEntryHasPerformanceData, 0u);
  EXPECT_EQ(EndChanges(cell[0]), std::vector<int>{0}) << "nothing stored";
}

}  // namespace
