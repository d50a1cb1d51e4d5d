// Expressions (utility 72) through Engine and from the menu: text blocks
// attached to measures become measure expressions of the definition their
// text, font and size name; the blocks it must leave alone; the horizontal
// factor of the measure expressions.
#include "tools/dynamics/convert_score_expressions.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "menu_driver.h"
#include "textexpr/text_expressions.h"

namespace {

using finale_standin::DetailKey;
using finale_standin::OtherKey;

// Differs from the 12 that the sized texts use, so a vertical offset shows which size was taken:
// 14 x 36 / 10 is 50 in integers, 12 gives 43.
constexpr int kPreferenceSize = 14;

// The text block of the assignment, or 0 when there is none.
int BlockOf(int staff, int measure, int inci = 0) {
  // `inci` picks one of several assignments on the same staff and measure; the tests read the
  // first.
  const auto record = finale_standin::GetRecord(kTagMeasureTextBlock, DetailKey(static_cast<uint16_t>(staff),
                                                                                static_cast<uint16_t>(measure),
                                                                                static_cast<int16_t>(inci)));
  if (!record) return 0;
  // The block number is the record's first two bytes, low byte first, read as a signed 16-bit
  // value.
  return static_cast<int16_t>((*record)[0] | (*record)[1] << 8);
}

// Builds small scores, runs the utility through its option rows and offers the raw records for
// checking. A test that needs another staff layout, or no stored font preference, builds its own
// score instead of calling Build.
class ConvertScoreExpressionsTest : public EngineTest {
 protected:
  void TearDown() override {
    // The plug-in and its dialogs are stopped before the base fixture tears down, also when a
    // failed ASSERT has cut a test short.
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Two measures of one staff with these texts; text blocks take size 14 of
  // Times New Roman when their text names none.
  static void Build(std::vector<scoredoc::MeasureText> texts, std::vector<scoredoc::MeasureExpression> expressions = {}) {
    testkit::ScoreBuilder b;
    b.Measures(2).Staff("Oboe").Layer(1, "c5/w | c5/w");
    // The only definition made here, so expressions passed in refer to it as number 1. Without
    // expressions none is added.
    if (!expressions.empty()) b.TextExpression({.text = "espr.", .font = "Times New Roman", .size = 12});
    for (scoredoc::MeasureExpression& e : expressions) b.Expression(std::move(e));
    for (scoredoc::MeasureText& t : texts) b.MeasureText(std::move(t));
    b.Build();
    // Zeroed first, so that every field other than font and size goes into the record as 0.
    EDTDefaultFontPref preference{};
    preference.font = 1;
    preference.size = kPreferenceSize;
    std::vector<uint8_t> bytes(sizeof preference);
    std::memcpy(bytes.data(), &preference, sizeof preference);
    finale_standin::PutRecord(kTagDefaultFonts, finale_standin::GlobalKey(8), bytes);
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
  }
  int Run(const RowValues& changes = {}, const std::string& factor = "") {
    // Text block conversion is on by default. The changes follow it in the list, and a test that
    // passes "textBlocks" as 0 relies on the later entry winning.
    RowValues values = {{"textBlocks", 1}};
    values.insert(values.end(), changes.begin(), changes.end());
    // The factor is always passed, even when empty, which rescales nothing.
    values.emplace_back("factor", factor);
    return RunTool(run_, ExpressionsOptionRows(), values);
  }
};

TEST_F(ConvertScoreExpressionsTest, AOneLineBlockBecomesAnExpressionAndTheBlockStays) {
  struct Row {
    int hOffset;
    // A block left of the measure's start keeps position 0 and carries -30 as its horizontal
    // offset; one to the right turns its 30 into the position and leaves the offset 0.
    int16_t position, secondWord;
  } rows[] = {{-30, 0, -30}, {30, 30, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hOffset);
    Build({{.staff = 1, .measure = 1, .text = "^font(Arial)^size(12)dolce", .hOffset = row.hOffset}});
    // Read before the run, since the assignment that leads to the block is gone afterwards.
    const int block = BlockOf(1, 1);
    ASSERT_NE(block, 0);
    ASSERT_EQ(Run(), 1);

    const std::vector<EDTScoreExpression2009> made = Expressions(1);
    ASSERT_EQ(made.size(), 1u);
    // Counted before GetDy, which would add a definition if none matched: an unchanged count
    // proves that the run had already made it.
    const int count = TE->Count();
    EXPECT_EQ(made[0].definition, TE->GetDy("dolce", "Arial", 12, 0, 0, 0, 0, 0));
    EXPECT_EQ(TE->Count(), count) << "the definition was made by the run";
    EXPECT_EQ(made[0].position, row.position);
    EXPECT_EQ(made[0].hOffset, row.secondWord);
    EXPECT_EQ(made[0].vOffset, -43) << "0 less 12 x 36 / 10";
    EXPECT_EQ(made[0].staff, 1);
    // The raw record shows what the loaded structure may not: 24 bytes, of which the last 14, from
    // byte 10 on, stay zero.
    const auto raw = finale_standin::GetRecord(kTagScoreExpressionOther, OtherKey(1, 0));
    ASSERT_TRUE(raw.has_value());
    ASSERT_EQ(raw->size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(raw->begin() + 10, raw->end()), std::vector<uint8_t>(14, 0));

    EXPECT_EQ(BlockOf(1, 1), 0) << "the assignment goes";
    // Only the assignment is removed; the text block it pointed to is still stored under its own
    // number.
    EXPECT_TRUE(finale_standin::GetRecord(kTagTextBlock, OtherKey(static_cast<uint16_t>(block))).has_value());
    EXPECT_TRUE(HasExpressionsFlag(1));
    EXPECT_FALSE(HasExpressionsFlag(2));
  }
}

TEST_F(ConvertScoreExpressionsTest, TheSameTextElsewhereSharesTheDefinitionAndTheSizeFallsBackEachTime) {
  // In each measure a block with its own font and size comes before one without commands, so a
  // size carried over from the first would show in the second.
  Build({{.staff = 1, .measure = 1, .text = "^font(Arial)^size(12)dolce"},
         {.staff = 1, .measure = 1, .text = "cantabile", .vOffset = 10},
         {.staff = 1, .measure = 2, .text = "^font(Arial)^size(12)dolce"},
         {.staff = 1, .measure = 2, .text = "cantabile"}});
  // Four blocks hold two different texts, so the count may rise by two only.
  const int before = TE->Count();
  ASSERT_EQ(Run(), 1);
  const std::vector<EDTScoreExpression2009> first = Expressions(1);
  const std::vector<EDTScoreExpression2009> second = Expressions(2);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(TE->Count(), before + 2) << "dolce and cantabile";
  EXPECT_EQ(first[0].definition, second[0].definition);
  EXPECT_EQ(first[1].definition, second[1].definition);
  // 10 less 50 gives -40; a 12 left over from the block before would give -33.
  EXPECT_EQ(first[1].vOffset, 10 - kPreferenceSize * 36 / 10) << "the preference's size after a size command";
  EXPECT_EQ(first[1].definition, TE->GetDy("cantabile", nullptr, kPreferenceSize, 0, 0, 0, 0, 1));
  EXPECT_EQ(BlockOf(1, 1), 0);
  EXPECT_EQ(BlockOf(1, 2), 0);
}

// A document without a default font of its own has Finale's: Times New
// Roman 12, which a block without commands takes.
TEST_F(ConvertScoreExpressionsTest, WithoutAPreferenceABlockTakesFinalesDefaultFont) {
  // Built by hand because the fixture's Build stores a font preference, which this test must do
  // without.
  testkit::ScoreBuilder b;
  b.Measures(1).Staff("Oboe").Layer(1, "c5/w");
  b.MeasureText({.staff = 1, .measure = 1, .text = "sul tasto"});
  b.Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run(), 1);
  const std::vector<EDTScoreExpression2009> made = Expressions(1);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].vOffset, -43);
  const int count = TE->Count();
  EXPECT_EQ(made[0].definition, TE->GetDy("sul tasto", "Times New Roman", 12, 0, 0, 0, 0, 0));
  EXPECT_EQ(TE->Count(), count);
}

// What the conversion leaves as a text block: a second line unless option
// 15 allows it, a text the 8-bit reading would cut, and characters the ANSI
// code page lacks.
TEST_F(ConvertScoreExpressionsTest, TheBlocksItLeavesAlone) {
  // The two long texts lie on either side of the length limit, and the two accented rows are
  // UTF-8: a three-byte katakana letter and a two-byte e acute.
  struct Row {
    const char* what;
    std::string text;
    bool multiline;
    bool converted;
  } rows[] = {
      {"two lines", "dolce\ncantabile", false, false},
      {"two lines allowed", "dolce\ncantabile", true, true},
      {"1200 characters", std::string(1200, 'a'), false, false},
      {"999 characters", std::string(999, 'a'), false, true},
      {"a katakana letter", "dolce \xE3\x83\x94", false, false},
      {"a letter of the code page", "dolce \xC3\xA9", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build({{.staff = 1, .measure = 1, .text = row.text}});
    const int block = BlockOf(1, 1);
    ASSERT_EQ(Run({{"multiline", row.multiline ? 1 : 0}}), 1);
    EXPECT_EQ(Expressions(1).size(), row.converted ? 1u : 0u);
    // A block left alone must keep the same number, not merely some assignment.
    EXPECT_EQ(BlockOf(1, 1), row.converted ? 0 : block);
    EXPECT_EQ(HasExpressionsFlag(1), row.converted);
  }
}

// The factor is read before anything changes: a text that is no number
// rescales nothing and the blocks are still converted.
TEST_F(ConvertScoreExpressionsTest, TheFactorScalesTheMeasureExpressionsAndNoNumberIsNone) {
  struct Row {
    std::string factor;
    int16_t position;
  } rows[] = {{"0.5", 1024}, {"abc", 2048}, {"", 2048}, {"2", 4096}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.factor);
    // The expression to scale and the block to convert sit in different measures, so each effect
    // is checked apart. 2048 becomes 1024 with "0.5" and 4096 with "2".
    Build({{.staff = 1, .measure = 2, .text = "dolce"}}, {{.measure = 1, .position = 2048, .staff = 1, .definition = 1}});
    ASSERT_EQ(Run({}, row.factor), 1);
    const std::vector<EDTScoreExpression2009> first = Expressions(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].position, row.position);
    EXPECT_EQ(Expressions(2).size(), 1u) << "the block is converted";
  }
}

// Page "Main": an expression shown on all staves becomes one on each staff.
TEST_F(ConvertScoreExpressionsTest, OptionZeroSpreadsAnExpressionOfAllStavesPerStaff) {
  testkit::ScoreBuilder b;
  b.Measures(1).Staff("Oboe").Layer(1, "c5/w").Staff("Horn").Layer(1, "g4/w");
  b.TextExpression({.text = "espr.", .font = "Times New Roman", .size = 12});
  // Staff 0 with no flags is the form that shows on all staves.
  b.Expression({.measure = 1, .position = 1024, .staff = 0, .flags = 0, .vOffset = 30, .definition = 1});
  b.Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 2);
  // Block conversion is switched off, so the two expressions found can only come from the
  // spreading.
  ASSERT_EQ(Run({{"textBlocks", 0}, {"perStaff", 1}}), 1);
  const std::vector<EDTScoreExpression2009> made = Expressions(1);
  ASSERT_EQ(made.size(), 2u);
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    // The copies come in staff order, staff 1 first, each at the original position and flagged for
    // one staff.
    EXPECT_EQ(made[i].staff, static_cast<int16_t>(i + 1));
    EXPECT_EQ(made[i].position, 1024);
    EXPECT_NE(made[i].flags & kExprOneStaff, 0);
  }
}

TEST_F(ConvertScoreExpressionsTest, FromTheMenuOneUndoStep) {
  // The score exists before the plug-in starts, and the region is selected again after the start,
  // before the menu item is chosen.
  Build({{.staff = 1, .measure = 1, .text = "dolce"}});
  StartPluginIn(finale_standin::Language::English);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD E&xpressions..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  ShowPage(*dialog, 3);
  // The dialog does not go through Run, so the option that Run sets by default is ticked here.
  SetCheck(*dialog, RowField(ExpressionsOptionRows(), "textBlocks"), true);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(Expressions(1).size(), 1u);
  EXPECT_EQ(BlockOf(1, 1), 0);
  // Making the expression and removing the assignment share one step, so a single Undo has to
  // bring back both.
  EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{u"QD Expressions"});
  ASSERT_TRUE(finale_standin::Undo());
  EXPECT_TRUE(Expressions(1).empty());
  EXPECT_NE(BlockOf(1, 1), 0);
}

}  // namespace
