// The rest optimiser: one merge of two neighbouring rests, and the passes
// over a layer that merge the rests standing at marked steps.
#include "tools/parts/rest_optimiser.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "model/time_steps.h"

namespace {

using RestOptimiserTest = QdTest;

// Builds a spec in 4 with the given beat length in EDU, where a quarter is 1024. The other fields
// stay zero, and the cast means a beat must fit in 16 bits.
EDTMeasureSpec OldSpec(int beat) {
  EDTMeasureSpec spec{};
  spec.beats = 4;
  spec.beatDuration = static_cast<int16_t>(beat);
  return spec;
}

TEST_F(RestOptimiserTest, CombineRestsMergesOnlyWhatOneRestShows) {
  // CombineRests is asked to merge the entry at index with the one after it. Both the total length
  // and the start count: two eighths starting at 512 make 512 + 512 = 1024, a whole beat, and
  // merge. An eighth and a quarter starting at 1536 make 1536 off the beat and stay apart, while
  // the same total behind the tuplet starts at 1024, on beat 2, and becomes a dotted quarter. A
  // half and an eighth make 2560, which no single rest shows. Rows that refuse the merge expect
  // their music back unchanged.
  struct Row {
    const char* name;
    std::string music;
    int index;
    int beat;
    bool merged;
    std::string result;
  } rows[] = {
      {"two eighths in one beat", "r/e r/e r/h.", 0, 1024, true, "r/q r/h."},
      {"eighths on beats 1.5 and 2: a whole beat", "c4/e r/e r/e c4/e c4/h", 1, 1024, true, "c4/e r/q c4/e c4/h"},
      {"an eighth and a quarter across beats, no whole beat", "c4/q. r/e r/q r/q", 1, 1024, false,
       "c4/q. r/e r/q r/q"},
      {"a quarter and a half: three beats", "r/q r/h c4/q", 0, 1024, true, "r/h. c4/q"},
      {"a half and an eighth: five eighths", "r/h r/e c4/e c4/q", 0, 1024, false, "r/h r/e c4/e c4/q"},
      {"a whole and an eighth: nine eighths", "r/w r/e", 0, 1024, false, "r/w r/e"},
      {"a rest and a note", "r/q c4/q r/h", 0, 1024, false, "r/q c4/q r/h"},
      {"a tuplet rest and a plain rest", "3:2(c4/e c4/e r/e) r/e r/q r/h", 2, 1024, false,
       "3:2(c4/e c4/e r/e) r/e r/q r/h"},
      {"two plain rests behind a tuplet", "3:2(c4/e c4/e r/e) r/e r/q r/h", 3, 1024, true,
       "3:2(c4/e c4/e r/e) r/q. r/h"},
      {"a beat of 0 EDU merges nothing", "r/e r/e r/h.", 0, 0, false, "r/e r/e r/h."},
      {"the last entry has no neighbour", "c4/h. r/q", 1, 1024, false, "c4/h. r/q"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, row.music).Build();
    LoadedFrame frame(0, 1, 1, 0, 1);
    EXPECT_EQ(CombineRests(*frame.get(), row.index, OldSpec(row.beat), true, true), row.merged);
    // MusicOf takes no frame, so the edited frame has to be saved before the result can be read
    // back. A failed save ends the whole test, not just this row.
    ASSERT_TRUE(FX_SaveTGF(frame.get(), kVersionCurrent));
    EXPECT_EQ(testkit::MusicOf(1, 1), row.result);
  }
}

TEST_F(RestOptimiserTest, KeepFirstDecidesWhichRestStaysAndClearMarksItsFlags) {
  for (const bool keepFirst : {true, false}) {
    SCOPED_TRACE(keepFirst);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "r/e@200000 r/e c4/h.").Build();
    LoadedFrame frame(0, 1, 1, 0, 1);
    // Both entry numbers are read before the merge, because afterwards only one of the two rests
    // is left and the indices behind it have shifted.
    const int32_t first = frame->entries[0].entryNumber;
    const int32_t second = frame->entries[1].entryNumber;
    ASSERT_TRUE(CombineRests(*frame.get(), 0, OldSpec(1024), true, keepFirst));
    ASSERT_EQ(frame->entryCount, 2);
    const EXENTRY& rest = frame->entries[0];
    EXPECT_EQ(+rest.entryNumber, keepFirst ? first : second);
    EXPECT_EQ(+rest.duration, 1024);
    EXPECT_EQ(+rest.actualDuration, 1024);
    // When the second rest is kept it has to move from 512 back to 0, so this holds for either
    // choice. The unary plus hands EXPECT_EQ a value rather than a reference to the field.
    EXPECT_EQ(+rest.position, 0);
    EXPECT_EQ(rest.flags & kEntryHasArticulations, 0u);
  }
}

// Marks the steps at these positions, in order.
std::unique_ptr<TNInfo> Steps(std::vector<std::pair<int32_t, bool>> marks) {
  // make_unique value-initialises the table before the loop fills in the steps.
  auto table = std::make_unique<TNInfo>();
  table->stepCount = static_cast<int32_t>(marks.size());
  for (size_t i = 0; i < marks.size(); ++i) {
    table->steps[i].position = marks[i].first;
    table->steps[i].slotCount = 1;
    table->steps[i].extractionRest = marks[i].second ? 1 : 0;
  }
  return table;
}

TEST_F(RestOptimiserTest, OptimizeRestsMergesTheRestsAtMarkedSteps) {
  // Each step pairs a position in EDU from the start of the measure with its mark, and every entry
  // has a step, notes included. One merge joins two rests, so the four marked eighths need three
  // merges to reach 4 * 512 = 2048, a half.
  struct Row {
    const char* name;
    std::string music;
    std::vector<std::pair<int32_t, bool>> steps;
    std::string result;
  } rows[] = {
      {"marked eighths on beats 1 and 1.5", "r/e r/e c4/h.", {{0, true}, {512, true}, {1024, false}}, "r/q c4/h."},
      {"marked eighths on beats 1.5 and 2", "c4/e r/e r/e c4/e c4/h",
       {{0, false}, {512, true}, {1024, true}, {1536, false}, {2048, false}}, "c4/e r/q c4/e c4/h"},
      {"a marked quarter and a marked half", "r/q r/h c4/q", {{0, true}, {1024, true}, {3072, false}}, "r/h. c4/q"},
      {"a half and an eighth never", "r/h r/e c4/e c4/q", {{0, true}, {2048, true}, {2560, false}, {3072, false}},
       "r/h r/e c4/e c4/q"},
      {"unmarked rests stay", "r/e r/e c4/h.", {{0, false}, {512, false}, {1024, false}}, "r/e r/e c4/h."},
      {"a row of marked rests, pass after pass", "r/e r/e r/e r/e c4/h",
       {{0, true}, {512, true}, {1024, true}, {1536, true}, {2048, false}}, "r/h c4/h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, row.music).Build();
    LoadedFrame frame(0, 1, 1, 0, 1);
    // The temporary table lives until the end of this full expression, so it outlasts the call.
    OptimizeRests(1, *frame.get(), *Steps(row.steps));
    ASSERT_TRUE(FX_SaveTGF(frame.get(), kVersionCurrent));
    EXPECT_EQ(testkit::MusicOf(1, 1), row.result);
  }
}

TEST_F(RestOptimiserTest, AMarkedRestNextToTheOwnRestOfThePartGivesWayToIt) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "r/e r/e c4/h.").Build();
  LoadedFrame frame(0, 1, 1, 0, 1);
  const int32_t own = frame->entries[1].entryNumber;
  // Only the step at 0 is marked. One mark in the pair is enough for the merge, and it also
  // decides which entry survives: the unmarked one from 512.
  OptimizeRests(1, *frame.get(), *Steps({{0, true}, {512, false}, {1024, false}}));
  ASSERT_EQ(frame->entryCount, 2);
  EXPECT_EQ(+frame->entries[0].entryNumber, own) << "the part's rest takes the marked one's place";
  EXPECT_EQ(+frame->entries[0].duration, 1024);
}

TEST_F(RestOptimiserTest, MeasuresInCompoundTimeAreLeftAlone) {
  for (const uint16_t bit : {uint16_t{0x0040}, uint16_t{0x0080}}) {
    SCOPED_TRACE(bit);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "r/e r/e c4/h.").Build();
    EDTMeasureSpec2014 spec{};
    // The stored spec is loaded first so that saving it changes nothing but the one bit.
    // OptimizeRests is given no spec, so the bit must be in the score before the call.
    ASSERT_TRUE(fx_loadmeasurespec(1, spec));
    spec.flags12 |= bit;
    ASSERT_TRUE(fx_savemeasurespec(1, spec));
    LoadedFrame frame(0, 1, 1, 0, 1);
    OptimizeRests(1, *frame.get(), *Steps({{0, true}, {512, true}, {1024, false}}));
    // The same music and marks merge to two entries without the bit, so a count of 3 shows that
    // either bit alone stops the merge.
    EXPECT_EQ(+frame->entryCount, 3);
  }
}

}  // namespace
