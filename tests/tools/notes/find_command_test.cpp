// Find the way the user runs it: "QD &Find..." from the Plug-ins menu, the
// options set in its dialog, Go, and the measures found in the dialog's
// result list; one undo step "QD Find".
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "engine/later_subsystems.h"
#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "host/score_expression_wrap.h"
#include "menu_driver.h"
#include "textexpr/text_expressions.h"

namespace {

// Options of Find by field.
constexpr int kEveryEntry = 1;
constexpr int kEnharmonics = 2;
constexpr int kExpressionText = 3;
constexpr int kMusicFontOnly = 4;
constexpr int kSyllable = 5;

// A text expression on `measure`: on every staff, or on one staff only.
void AddExpression(int measure, int definition, int staff, bool oneStaff) {
  EDTScoreExpressionWrap expression{};
  expression.definition = static_cast<int16_t>(definition);
  expression.staff = static_cast<int16_t>(staff);
  expression.flags = oneStaff ? kExprOneStaff : 0;
  int inci = -1;
  ASSERT_TRUE(expression.fxcreate(measure, inci));
}

struct Search {
  bool everyEntry = false;
  bool enharmonics = false;
  std::u16string expressionText;
  std::u16string syllable;
};

class FindCommandTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    RegisterLaterSubsystems({});
    EngineTest::TearDown();
  }
  // Two staves of nine measures; "pizz." over both staves in measures 3, 4, 5
  // and 9, and on staff 2 alone in measure 7; notes only in measures 1, 2 and
  // 6, where C sharp 4 is followed by D flat 4.
  static void BuildScore() {
    testkit::ScoreBuilder()
        .Measures(9)
        .Staff("Violin")
        .Layer(1, "c4/w | d4/w | r/w | r/w | r/w | c#4/q db4/q e4/h")
        .Staff("Cello")
        .Build();
    TE->Load();
    const int pizz = TE->GetDy("pizz.", "Times New Roman", 12, 0, 0, 0, 0, 0);
    ASSERT_GT(pizz, 0);
    for (int measure : {3, 4, 5, 9}) AddExpression(measure, pizz, 0, false);
    AddExpression(7, pizz, 2, true);
  }
  // Chooses Find, sets the options and presses Go: the result list.
  static std::vector<std::u16string> Find(const Search& search) {
    if (ModelessOptionsDialog() == nullptr) {
      EXPECT_TRUE(ChooseMenuItem(u"QD &Find..."));
    }
    TDActOpt* dialog = ModelessOptionsDialog();
    if (dialog == nullptr) return {u"no dialog"};
    SetCheck(*dialog, kEveryEntry, search.everyEntry);
    SetCheck(*dialog, kEnharmonics, search.enharmonics);
    SetText(*dialog, kExpressionText, search.expressionText);
    SetText(*dialog, kSyllable, search.syllable);
    ClickButton(*dialog, u"Go");
    return ResultList(*dialog);
  }
};

TEST_F(FindCommandTest, ListsTheMeasuresThatHoldWhatIsLookedFor) {
  BuildScore();
  StartPluginIn(finale_standin::Language::English);
  struct Row {
    const char* what;
    int firstSlot, lastSlot;
    Search search;
    std::vector<std::u16string> lines;
  } rows[] = {
      {"an expression text in part of its case", 1, 2, {false, false, u"PIZZ", u""},
       {u"meas 3-5", u"meas 7", u"meas 9"}},
      {"a text nowhere", 1, 2, {false, false, u"arco", u""}, {u"Nothing found."}},
      {"every entry, with a syllable too", 1, 2, {true, false, u"", u"la"}, {u"meas 1-6"}},
      {"C sharp then D flat", 1, 2, {false, true, u"", u""}, {u"meas 6"}},
      {"a one-staff expression of staff 2, slot 1 selected", 1, 1, {false, false, u"pizz", u""},
       {u"meas 3-5", u"meas 9"}},
      {"the same, slot 2 selected", 2, 2, {false, false, u"pizz", u""}, {u"meas 3-5", u"meas 7", u"meas 9"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Select(1, 0, 9, kEndOfMeasure, row.firstSlot, row.lastSlot);
    EXPECT_EQ(Find(row.search), row.lines);
  }
  ASSERT_FALSE(finale_standin::UndoSteps().empty());
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Find");
}

// The syllables are the lyrics tools' (a seat, here a double): the text
// reaches it upper-cased, and a hit ends the search in that frame.
TEST_F(FindCommandTest, ASyllableIsLookedForUpperCasedAndAHitEndsTheFrame) {
  BuildScore();
  StartPluginIn(finale_standin::Language::English);
  static std::vector<std::string> asked;
  asked.clear();
  RegisterLaterSubsystems({.EntryHasSyllable = [](TMiscKernel&, int measure, const EXENTRY&, EXTAG assignment, EXTAG,
                                        const std::string& text) {
    asked.push_back(std::to_string(measure) + " " + text);
    return measure == 6 && assignment == kTagSectionAssign;
  }});
  Select(1, 0, 9, kEndOfMeasure, 1, 1);
  EXPECT_EQ(Find({false, false, u"", u"la"}), std::vector<std::u16string>{u"meas 6"});
  // Measures 1 and 2: one entry, three lyric kinds each; measure 6 stops at
  // its first entry's section syllables.
  EXPECT_EQ(asked, (std::vector<std::string>{"1 LA", "1 LA", "1 LA", "2 LA", "2 LA", "2 LA", "3 LA", "3 LA",
                                              "3 LA", "4 LA", "4 LA", "4 LA", "5 LA", "5 LA", "5 LA", "6 LA",
                                              "6 LA"}));
}

// "Must be music font": the run classifies the definitions before the walk,
// so the text is found only where a music font sets it.
TEST_F(FindCommandTest, MustBeMusicFontFindsTheTextOnlyInAMusicFont) {
  testkit::ScoreBuilder()
      .Measures(3)
      .Staff("Violin")
      .TextExpression({.text = "pizz.", .font = "Times New Roman", .size = 12})
      .TextExpression({.text = "pizz.", .font = "Engraver Font Set", .size = 24})
      .Expression({.measure = 1, .staff = 1, .definition = 1})
      .Expression({.measure = 3, .staff = 1, .definition = 2})
      .Build();
  StartPluginIn(finale_standin::Language::English);
  Select(1, 0, 3, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Find..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  SetText(*dialog, kExpressionText, u"pizz.");
  SetCheck(*dialog, kMusicFontOnly, true);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(ResultList(*dialog), std::vector<std::u16string>{u"meas 3"});
  SetCheck(*dialog, kMusicFontOnly, false);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(ResultList(*dialog), (std::vector<std::u16string>{u"meas 1", u"meas 3"}));
}

}  // namespace
