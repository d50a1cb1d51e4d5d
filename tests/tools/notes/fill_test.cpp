// Fill with rests: how much of each measure it fills, which measures it
// leaves alone, the rests it adds; the command from the menu on its "With
// Rests" page. The pattern pages: fill_patterns_test.cpp.
#include "tools/notes/fill.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "menu_driver.h"

namespace {

TEST(FillAmount, AShareOfTheGapMovedByTheCoinAndCutToEighths) {
  struct Row {
    int32_t gap;
    int percent, deviation, coin;
    int32_t fill;
  } rows[] = {
      {4096, 100, 0, 0, 4096}, {4096, 50, 0, 1, 2048},  {4096, 50, 50, 1, 3072}, {4096, 50, 50, 0, 1024},
      {3096, 100, 0, 0, 3072}, {4096, 30, 0, 0, 1024},  {511, 100, 0, 0, 0},     {4096, 0, 100, 1, 4096},
      // A measure of 6000 beats of 6000 EDU holding a whole note: the gap
      // times the percentage passes 32 bits.
      {35995904, 100, 0, 0, 35995648}, {35995904, 50, 50, 1, 26996736}, {35995904, 100, 100, 0, 35995648},
      {2147483647, 100, 0, 0, 2147483136},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.gap) + " " + std::to_string(row.percent) + "% +-" + std::to_string(row.deviation) +
                 "% coin " + std::to_string(row.coin));
    EXPECT_EQ(FillAmount(row.gap, row.percent, row.deviation, row.coin), row.fill);
  }
}

class FillTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  int Run(int page, const RowValues& options) {
    RowValues values = {{"emptyMeasures", 1}, {"nonEmptyMeasures", 1}, {"dottedRests", 1},
                        {"hideRests", 0},     {"percent", 100},        {"deviation", 0}};
    values.insert(values.end(), options.begin(), options.end());
    run_.Mode = page;
    return RunTool(run_, FillOptionRows(), values, StartFrom::AsTheyStand);
  }
};

// The rests of a cell, their values added.
int32_t RestTime(int measure) {
  int32_t time = 0;
  for (const EXENTRY& e : finale_standin::GetCell(1, static_cast<int16_t>(measure), 0))
    if ((e.flags & kEntryHasNotes) == 0) time += e.duration;
  return time;
}

TEST_F(FillTest, FillsTheGapOfEachMeasureWithRestsOfTheBeat) {
  struct Row {
    const char* name;
    std::string music;  // one 4/4 measure of layer 1
    RowValues options;
    std::string result;
  } rows[] = {
      {"an empty measure half full: two quarter rests", "", {{"percent", 50}}, "r/q r/q"},
      {"entries lasting 1000 EDU leave 3096, cut to 3072", "c4/1000", {}, "c4/1000 r/q r/q r/q"},
      {"hidden, without dotted rests", "c4/h", {{"hideRests", 1}, {"dottedRests", 0}}, "c4/h r/q@8000 r/q@8000"},
      {"a full measure", "c4/w", {}, "c4/w"},
      {"non-empty measures not asked for", "c4/h", {{"nonEmptyMeasures", 0}}, "c4/h"},
      {"empty measures not asked for", "", {{"emptyMeasures", 0}}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, row.music.empty() ? "r/w" : row.music).Build();
    if (row.music.empty()) finale_standin::SetCell(1, 1, 0, {});
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run(1, row.options), 1);
    EXPECT_EQ(testkit::MusicOf(1, 1), row.result);
    EXPECT_EQ(testkit::MusicOf(1, 1, 2), "") << "an empty frame is filled in the first layer only";
  }
}

TEST_F(FillTest, ARandomDeviationMovesTheFillHalfWayUpOrDown) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Build();
  finale_standin::SetCell(1, 1, 0, {});
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run(1, {{"percent", 50}, {"deviation", 50}}), 1);
  EXPECT_TRUE(RestTime(1) == 3072 || RestTime(1) == 1024) << RestTime(1);
}

TEST_F(FillTest, MeasuresMarkedAsTheHostKeepsThemAreNeverFilled) {
  for (uint16_t bit : {uint16_t{0x0040}, uint16_t{0x0080}}) {
    SCOPED_TRACE(bit);
    testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/q | c4/q").Build();
    EDTMeasureSpec2014 spec{};
    ASSERT_TRUE(fx_loadmeasurespec(1, spec));
    spec.flags12 |= bit;
    ASSERT_TRUE(fx_savemeasurespec(1, spec));
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run(1, {}), 1);
    EXPECT_EQ(testkit::MusicOf(1, 1), "c4/q");
    EXPECT_EQ(RestTime(2), 3072);
  }
}

// A measure spec whose beat was lost: Fill passes a maximum of 0, which
// inserts nothing (instead of rests of 0 EDU without end).
TEST_F(FillTest, AMeasureWithoutABeatGetsNoRests) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q").Build();
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(1, spec));
  spec.beatDuration = 0;
  spec.beats = 4;
  ASSERT_TRUE(fx_savemeasurespec(1, spec));
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run(1, {}), 1);
  EXPECT_EQ(testkit::MusicOf(1, 1), "c4/q");
}

TEST_F(FillTest, FromTheMenuTheWithRestsPageAddsTheRestsInOneUndoStep) {
  struct Row {
    const char* name;
    const char* time;
    std::string music;
    int percent;
    std::string result;
  } rows[] = {
      {"half of an empty 4/4 measure", "4/4", "", 50, "r/q r/q"},
      {"a 2/4. measure holding an eighth", "2/4.", "c4/e", 100, "c4/e r/q r/q."},
      {"6/8 fills by eighths", "6/8", "c4/q.", 100, "c4/q. r/e r/e r/e"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1, row.time).Staff("One").Layer(1, row.music.empty() ? "r/w" : row.music).Build();
    if (row.music.empty()) finale_standin::SetCell(1, 1, 0, {});
    StartPluginIn(finale_standin::Language::English);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(u"QD &Fill..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    SetText(*dialog, RowField(FillOptionRows(), "percent"), std::u16string(u"") + (row.percent == 50 ? u"50" : u"100"));
    ClickButton(*dialog, u"Go");
    EXPECT_EQ(testkit::MusicOf(1, 1), row.result);
    EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{u"QD Fill"});
    ASSERT_TRUE(finale_standin::Undo());
    EXPECT_EQ(testkit::MusicOf(1, 1), row.music);
    StopPluginAndDialogs();
  }
}

// Thousands of beats of thousands of EDU: a measure the reader accepts, whose
// gap times the percentage passes 32 bits. Fill with its defaults fills it to
// its last eighth; a second Go finds nothing left to fill, and undoing both
// gives the whole note back alone.
TEST_F(FillTest, AVeryLongMeasureIsFilledToItsLastEighth) {
  constexpr int32_t kLength = 6000 * 6000;
  testkit::ScoreBuilder().Measures(1, "6000/6000edu").Staff("One").Layer(1, "c5/w").Build();
  StartPluginIn(finale_standin::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Fill..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(RestTime(1), (kLength - 4096) / 512 * 512);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(RestTime(1), (kLength - 4096) / 512 * 512) << "less than an eighth is left";
  const std::vector<std::u16string> steps = finale_standin::UndoSteps();
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), u"QD Fill");
  while (finale_standin::Undo()) {
  }
  EXPECT_EQ(testkit::MusicOf(1, 1), "c5/w");
  StopPluginAndDialogs();
}

}  // namespace
