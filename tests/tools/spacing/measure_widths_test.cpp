// Measure Widths (utility 38) through its seat: which measures get which
// width, scaled by their duration, and the multimeasure rests' widths.
#include "tools/spacing/measure_widths.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "menu_driver.h"

namespace {

using finale_standin::OtherKey;

class MeasureWidthsTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  int Run(int rests, int empty, int oneNote, int percent) {
    return RunTool(run_, MeasureWidthsOptionRows(),
                   {{"restWidth", rests}, {"emptyWidth", empty}, {"oneNoteWidth", oneNote}, {"scaling", percent}});
  }
};

// The percentage sets how much of the difference from a 4/4 measure (4096 EDU) counts. For 20 at
// 3072 and 50 percent, the measure is a quarter shorter, so the width loses an eighth: 17.5, cut
// to 17. For 7281 at 32768 the factor is 1 + 7 * 0.5 = 4.5, giving 32764.5 and so 32764, just
// under the 32767 cap that 9999 runs into.
TEST_F(MeasureWidthsTest, TheWidthFollowsTheDuration) {
  struct Row {
    int width, duration, percent, expected;
  };
  for (const Row row : {Row{20, 3072, 50, 17}, Row{100, 4096, 50, 100}, Row{100, 2048, 50, 75},
                        Row{100, 3072, 50, 87}, Row{100, 2048, 100, 50}, Row{100, 8192, 50, 150},
                        // None wider than a measure's width can be, however
                        // long the measure (6000 beats of 6000 EDU; 32/4).
                        Row{100, 6000 * 6000, 100, 32767}, Row{9999, 32768, 50, 32767},
                        Row{9999, 6000 * 6000, 100, 32767}, Row{7281, 32768, 50, 32764}}) {
    SCOPED_TRACE(std::to_string(row.width) + " at " + std::to_string(row.duration));
    EXPECT_EQ(ScaledMeasureWidth(row.width, row.duration, row.percent), row.expected);
  }
}

TEST_F(MeasureWidthsTest, WhichMeasuresGetAWidth) {
  struct Row {
    const char* name;
    const char* time;
    const char* layer1;  // empty: the layer holds nothing
    const char* layer2;
    int empty, oneNote;
    int expected;  // the measure's width afterwards (240 before)
  };
  const std::vector<Row> rows = {
      {"an empty measure with W1 = 10 stays", "4/4", "", "", 10, 180, 240},
      {"an empty 3/4 measure with W1 = 20", "3/4", "", "", 20, 180, 17},
      {"an empty 2/4 measure", "2/4", "", "", 100, 180, 75},
      {"an empty 6/8 measure", "6/8", "", "", 100, 180, 87},
      {"one quarter note in each of two layers", "4/4", "c5/q", "e4/q", 150, 180, 180},
      {"one note with W2 = 0", "4/4", "c5/q", "", 150, 0, 240},
      {"a rest and a note in one layer", "4/4", "r/q c5/q", "", 150, 180, 240},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a fresh document, or the width set by the row before would hide a measure
    // that was left alone.
    finale_standin::Reset();
    testkit::ScoreBuilder b;
    b.Measures(1, row.time).Staff("Upper");
    if (*row.layer1 != 0) b.Layer(1, row.layer1);
    if (*row.layer2 != 0) b.Layer(2, row.layer2);
    // The second staff stays empty but is inside the selection, so a measure still counts as
    // holding one note when another staff has none.
    b.Staff("Lower");
    b.Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 2);
    // Scaling is 50 percent, so an empty 2/4 measure with 100 ends at 75, while the 4/4 rows take
    // their option unscaled.
    ASSERT_EQ(Run(250, row.empty, row.oneNote, 50), 1);
    EXPECT_EQ(finale_standin::GetMeasure(1).width, row.expected);
  }
}

TEST_F(MeasureWidthsTest, AMultimeasureRestGetsItsWidthAtItsFirstMeasure) {
  testkit::ScoreBuilder().Measures(6).Staff("Solo").Layer(1, "c5/w", 1).Build();
  EDTMultimeasureRest rest{};
  rest.width = 300;
  rest.endMeasure = 6;
  std::vector<uint8_t> bytes(sizeof rest);
  std::memcpy(bytes.data(), &rest, sizeof rest);
  finale_standin::PutRecord(kTagMultimeasureRest, OtherKey(2), bytes);
  Select(1, 0, 6, kEndOfMeasure, 1, 1);
  // With 0 for both measure widths, only the rest's width can change.
  ASSERT_EQ(Run(250, 0, 0, 50), 1);
  const auto stored = finale_standin::GetRecord(kTagMultimeasureRest, OtherKey(2));
  ASSERT_TRUE(stored.has_value());
  EDTMultimeasureRest after{};
  std::memcpy(&after, stored->data(), sizeof after);
  EXPECT_EQ(after.width, 250);
  EXPECT_EQ(after.endMeasure, 6);
  // Measure 2 is left out because the rest's record is stored under it; no other measure may gain
  // one.
  for (int16_t m : {1, 3, 4, 5, 6}) {
    SCOPED_TRACE(m);
    EXPECT_FALSE(finale_standin::GetRecord(kTagMultimeasureRest, OtherKey(static_cast<uint16_t>(m))).has_value());
    EXPECT_EQ(finale_standin::GetMeasure(m).width, 240);
  }
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Measure Widths");
  EXPECT_GE(finale_standin::LayoutRequests().size(), 2u) << "the layout is updated before and after";
}

TEST_F(MeasureWidthsTest, ACancelStopsAtTheMeasureReached) {
  testkit::ScoreBuilder().Measures(4).Staff("Solo").Build();
  Select(1, 0, 4, kEndOfMeasure, 1, 1);
  // The third progress call falls before measure 3 is written, so the first two keep their new
  // widths.
  finale_standin::CancelMassEditAtProgressCall(3);
  Run(250, 100, 180, 50);
  EXPECT_EQ(finale_standin::GetMeasure(1).width, 100);
  EXPECT_EQ(finale_standin::GetMeasure(2).width, 100);
  EXPECT_EQ(finale_standin::GetMeasure(3).width, 240);
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
}

}  // namespace
