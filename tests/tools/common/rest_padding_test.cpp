// Rest padding: the values chosen for a duration and a largest value, the
// dotted joins, the flags and positions of the new rests, and placed rests.
#include "tools/common/rest_padding.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "host/loaded_frame.h"

namespace {

using RestPaddingTest = QdTest;

// The written values of the entries from the given index on, so that a test can skip the music
// already there.
std::vector<int32_t> Durations(const EXTGF2005a& frame, int from = 0) {
  std::vector<int32_t> values;
  for (int i = from; i < frame.entryCount; ++i) values.push_back(frame.entries[i].duration);
  return values;
}

TEST_F(RestPaddingTest, ValuesFromTheMaximumDownInAscendingOrder) {
  struct Row {
    const char* name;
    int32_t duration, maximum;
    bool dotted, whole;
    // Values are taken from the largest down but stand in ascending order: 3584 is 2048 + 1024 +
    // 512 and is inserted as 512, 1024, 2048. With dots allowed the same sum is one double-dotted
    // half, but only if it stays within the maximum. With a whole rest asked for, the result is
    // 4096 whatever duration and maximum say.
    std::vector<int32_t> rests;
  } rows[] = {
      {"3584 under 4096", 3584, 4096, false, false, {512, 1024, 2048}},
      {"3584 under 4096, dotted: one double-dotted half", 3584, 4096, true, false, {3584}},
      {"1536 under a quarter beat, dotted: the dot would pass the beat", 1536, 1024, true, false, {512, 1024}},
      {"2560 under a dotted quarter beat: the beat while it fits", 2560, 1536, false, false, {1024, 1536}},
      {"2560 under a dotted quarter beat, dotted", 2560, 1536, true, false, {1024, 1536}},
      {"a whole rest whatever the duration", 1000, 1024, true, true, {4096}},
      {"a whole rest without a maximum", 512, 0, false, true, {4096}},
      {"duration 0", 0, 1024, true, false, {}},
      {"a negative duration", -512, 1024, false, false, {}},
      {"maximum 0 (a damaged beat) inserts nothing", 2048, 0, true, false, {}},
      {"a negative maximum", 2048, -1024, false, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1).Staff("One").Build();
    // Leaves the measure with an empty layer, so that every entry counted below was inserted by
    // PadRests.
    finale_standin::SetCell(1, 1, 0, {});
    LoadedFrame frame(0, 1, 1, 0, 1);
    ASSERT_NE(frame.get(), nullptr);
    PadRests(*frame.get(), row.duration, 0, false, row.whole, row.maximum, row.dotted, false, 0);
    EXPECT_EQ(Durations(*frame.get()), row.rests);
    // Runs along with the rests: for 512, 1024, 2048 the expected positions are 0, 512 and 1536.
    int32_t position = 0;
    for (int i = 0; i < frame->entryCount; ++i) {
      const EXENTRY& rest = frame->entries[i];
      EXPECT_EQ(+rest.position, position) << "each rest behind the one before";
      EXPECT_EQ(+rest.actualDuration, +rest.duration);
      EXPECT_EQ(+rest.flags, 0x81000000u) << "valid and floating";
      position += rest.actualDuration;
    }
  }
}

TEST_F(RestPaddingTest, AppendedRestsFollowTheMusicAndHideWhenAsked) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q").Build();
  LoadedFrame frame(0, 1, 1, 0, 1);
  // Inserted at the end of the entries, here index 1. The dot is allowed, but a maximum of 1024
  // still splits 3072 into three quarters.
  PadRests(*frame.get(), 3072, frame->entryCount, true, false, 1024, true, false, 0);
  EXPECT_EQ(Durations(*frame.get(), 1), (std::vector<int32_t>{1024, 1024, 1024}));
  for (int i = 1; i < frame->entryCount; ++i) {
    SCOPED_TRACE(i);
    // The quarter note fills the first 1024, so the rests start at 1024, 2048 and 3072.
    EXPECT_EQ(+frame->entries[i].position, 1024 * i);
    // The valid and floating bits as before, with 0x8000 added because the rests are hidden.
    EXPECT_EQ(+frame->entries[i].flags, 0x81008000u);
  }
  ASSERT_TRUE(FX_SaveTGF(frame.get(), kVersionCurrent));
  EXPECT_EQ(testkit::MusicOf(1, 1), "c4/q r/q@8000 r/q@8000 r/q@8000");
}

TEST_F(RestPaddingTest, APlacedWholeRestSitsTwoStepsBelowAShorterOne) {
  // The two levels are kept across the loop, since the check is on the distance between them and
  // not on either value.
  int16_t level[2] = {};
  const int32_t values[2] = {1024, 4096};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(values[k]);
    testkit::ScoreBuilder().Measures(1).Staff("One").Build();
    finale_standin::SetCell(1, 1, 0, {});
    LoadedFrame frame(0, 1, 1, 0, 1);
    // A maximum of 4096 lets both values stand as a single rest.
    PadRests(*frame.get(), values[k], 0, false, false, 4096, false, true, 1);
    ASSERT_EQ(frame->entryCount, 1);
    const EXENTRY& rest = frame->entries[0];
    EXPECT_EQ(+rest.flags, 0x80000000u) << "placed: not floating";
    // A placed rest holds its level in a note of its own, so it has exactly one; the slot after it
    // must stay untouched.
    EXPECT_EQ(+rest.noteCount, 1);
    EXPECT_EQ(+rest.notes[0].flags, 0x80000000u);
    EXPECT_EQ(+rest.notes[1].displacement, 0);
    level[k] = rest.notes[0].displacement;
  }
  EXPECT_EQ(level[1], level[0] - 2);
}

}  // namespace
