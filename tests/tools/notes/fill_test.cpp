// Fill with rests: how much of each measure it fills, which measures it
// leaves alone, what it asks PadRests for; the command from the menu on its
// "With Rests" page; and the pattern pages, which are another tool.
#include "tools/notes/fill.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "engine/later_subsystems.h"
#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "menu_driver.h"

namespace {

constexpr int kEmptyMeasures = 0;
constexpr int kNonEmptyMeasures = 1;
constexpr int kDotted = 2;
constexpr int kHide = 3;
constexpr int kPercent = 4;
constexpr int kDeviation = 5;

TEST(FillAmount, AShareOfTheGapMovedByTheCoinAndCutToEighths) {
  struct Row {
    int32_t gap;
    int percent, deviation, coin;
    int32_t fill;
  } rows[] = {
      {4096, 100, 0, 0, 4096}, {4096, 50, 0, 1, 2048},  {4096, 50, 50, 1, 3072}, {4096, 50, 50, 0, 1024},
      {3096, 100, 0, 0, 3072}, {4096, 30, 0, 0, 1024},  {511, 100, 0, 0, 0},     {4096, 0, 100, 1, 4096},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.gap) + " " + std::to_string(row.percent) + "% +-" + std::to_string(row.deviation) +
                 "% coin " + std::to_string(row.coin));
    EXPECT_EQ(FillAmount(row.gap, row.percent, row.deviation, row.coin), row.fill);
  }
}

// What Fill asked PadRests for.
struct PadCall {
  int measure, layer;
  int32_t duration;
  int index;
  bool hidden, whole;
  int maximum;
  bool dotted;
  friend bool operator==(const PadCall&, const PadCall&) = default;
};
std::vector<PadCall>& PadCalls() {
  static std::vector<PadCall> calls;
  return calls;
}
// Stands in for the parts tools' PadRests: one rest of the whole duration.
int RecordingPadRests(EXTGF2005a& frame, int32_t duration, int index, bool hidden, bool whole, int maximum,
                      bool dotted, int, bool, int) {
  PadCalls().push_back({frame.measure, frame.layer, duration, index, hidden, whole, maximum, dotted});
  if (!FX_InsertEXENTRY(&frame, static_cast<int16_t>(index), 1, kVersionCurrent)) return index;
  EXENTRY& rest = frame.entries[index];
  rest.duration = static_cast<int16_t>(duration);
  rest.actualDuration = duration;
  rest.flags = kEntryNewRest | (hidden ? kEntryHidden : 0);
  return index + 2;
}

class FillTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PadCalls().clear();
    RegisterLaterSubsystems({.PadRests = RecordingPadRests});
  }
  void TearDown() override {
    StopPluginAndDialogs();
    RegisterLaterSubsystems({});
    EngineTest::TearDown();
  }
  int Run(int page, std::vector<std::pair<int, int>> options) {
    const int defaults[] = {1, 1, 1, 0, 100, 0};
    for (int field = 0; field <= kDeviation; ++field) run_.OptionValues[field].Value = defaults[field];
    for (const auto& [field, value] : options) run_.OptionValues[field].Value = value;
    run_.Mode = page;
    return run_.Engine(kUtilityFill, 1, 0, true, true);
  }
};

TEST_F(FillTest, FillsTheGapOfEachMeasureInWhatPadRestsIsAskedFor) {
  struct Row {
    const char* name;
    std::string music;  // one 4/4 measure of layer 1
    std::vector<std::pair<int, int>> options;
    std::vector<PadCall> calls;
  } rows[] = {
      {"an empty measure half full", "", {{kPercent, 50}}, {{1, 0, 2048, 0, false, false, 1024, true}}},
      {"entries lasting 1000 EDU leave 3096, cut to 3072", "c4/1000", {}, {{1, 0, 3072, 1, false, false, 1024, true}}},
      {"hidden, without dotted rests", "c4/h", {{kHide, 1}, {kDotted, 0}},
       {{1, 0, 2048, 1, true, false, 1024, false}}},
      {"a full measure", "c4/w", {}, {}},
      {"non-empty measures not asked for", "c4/h", {{kNonEmptyMeasures, 0}}, {}},
      {"empty measures not asked for", "", {{kEmptyMeasures, 0}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PadCalls().clear();
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, row.music.empty() ? "r/w" : row.music).Build();
    if (row.music.empty()) finale_standin::SetCell(1, 1, 0, {});
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run(1, row.options), 1);
    EXPECT_EQ(PadCalls(), row.calls) << "an empty frame is filled in the first layer only";
  }
}

TEST_F(FillTest, ARandomDeviationMovesTheFillHalfWayUpOrDown) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run(1, {{kPercent, 50}, {kDeviation, 50}}), 1);
  ASSERT_EQ(PadCalls().size(), 1u);
  EXPECT_TRUE(PadCalls()[0].duration == 3072 || PadCalls()[0].duration == 1024) << PadCalls()[0].duration;
}

TEST_F(FillTest, MeasuresMarkedAsTheHostKeepsThemAreNeverFilled) {
  for (uint16_t bit : {uint16_t{0x0040}, uint16_t{0x0080}}) {
    SCOPED_TRACE(bit);
    PadCalls().clear();
    testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/q | c4/q").Build();
    EDTMeasureSpec2014 spec{};
    ASSERT_TRUE(fx_loadmeasurespec(1, spec));
    spec.flags12 |= bit;
    ASSERT_TRUE(fx_savemeasurespec(1, spec));
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run(1, {}), 1);
    ASSERT_EQ(PadCalls().size(), 1u);
    EXPECT_EQ(PadCalls()[0].measure, 2);
  }
}

TEST_F(FillTest, FromTheMenuTheWithRestsPageAddsTheRestsInOneUndoStep) {
  testkit::ScoreBuilder().Measures(2, "6/8").Staff("One").Layer(1, "c4/q. | c4/e c4/e").Build();
  StartPluginIn(finale_standin::Language::English);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Fill..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(testkit::MusicOf(1, 1), "c4/q. r/q.");
  EXPECT_EQ(testkit::MusicOf(1, 2), "c4/e c4/e r/h");
  ASSERT_EQ(PadCalls().size(), 2u);
  EXPECT_EQ(PadCalls()[0].maximum, 512) << "the measure's beat";
  EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{u"QD Fill"});
}

// A page whose work lies in a tool not there yet says so when Go is clicked,
// before the undo block and the mass edit open: the refusal leaves no undo
// step and no mass edit behind.
TEST_F(FillTest, FromTheMenuAPageWithoutItsToolSaysSoBeforeTheUndoStepOpens) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q").Build();
  RegisterLaterSubsystems({.PadRests = nullptr});
  for (int page : {1, 2, 3}) {
    SCOPED_TRACE(page);
    StartPluginIn(finale_standin::Language::English);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    const size_t massEdits = finale_standin::MassEdits().size();
    boxes_.clear();
    AnswerBox(u"OkBtn");
    ASSERT_TRUE(ChooseMenuItem(u"QD &Fill..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    ShowPage(*dialog, page);
    ClickButton(*dialog, u"Go");
    EXPECT_EQ(boxes_, std::vector<std::u16string>{u"This tool is not available in this version."});
    EXPECT_TRUE(finale_standin::UndoSteps().empty());
    EXPECT_EQ(finale_standin::MassEdits().size(), massEdits);
    EXPECT_EQ(testkit::MusicOf(1, 1), "c4/q");
    StopPluginAndDialogs();
  }
}

TEST_F(FillTest, WithoutItsToolAPageSaysSoAndChangesNothing) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  RegisterLaterSubsystems({.PadRests = nullptr});
  for (int page : {1, 2, 3}) {
    SCOPED_TRACE(page);
    boxes_.clear();
    AnswerBox(u"OkBtn");
    EXPECT_EQ(Run(page, {}), 0) << "refused before the run";
    EXPECT_EQ(boxes_, std::vector<std::u16string>{u"This tool is not available in this version."});
    EXPECT_EQ(testkit::MusicOf(1, 1), "c4/q");
  }
  static int patterns = 0;
  RegisterLaterSubsystems({.FillWithPatterns = [](TMiscKernel&) { return ++patterns > 0; }});
  LogFrames();
  ASSERT_EQ(Run(2, {}), 1);
  EXPECT_EQ(patterns, 1);
  EXPECT_TRUE(Frames().loads.empty()) << "the pattern pages do not walk";
}

}  // namespace
