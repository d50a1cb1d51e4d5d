// Find the way the user runs it: "QD &Find..." from the Plug-ins menu, the
// options set in its dialog, Go, and the measures found in the dialog's
// result list; one undo step "QD Find".
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <cstring>
#include <string>
#include <vector>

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
  EXPECT_TRUE(finale_standin::UndoSteps().empty()) << "a search changes nothing: no undo step";
}

// A selection that starts inside measure 6 searches only the entries from
// its start on; an entry there still pairs with the note before it, which
// the selection leaves out, for an enharmonic oddity.
TEST_F(FindCommandTest, APartialMeasureSearchesTheEntriesFromTheSelectionsStart) {
  BuildScore();
  StartPluginIn(finale_standin::Language::English);
  struct Row {
    const char* what;
    int32_t start;
    Search search;
    std::vector<std::u16string> lines;
  } rows[] = {
      {"D flat selected, C sharp before it not", 1024, {false, true, u"", u""}, {u"meas 6"}},
      {"only the E after the D flat", 2048, {false, true, u"", u""}, {u"Nothing found."}},
      {"every entry, from the E on", 2048, {true, false, u"", u""}, {u"meas 6"}},
      {"every entry, after the last entry's start", 3072, {true, false, u"", u""}, {u"Nothing found."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Select(6, row.start, 9, kEndOfMeasure, 1, 2);
    EXPECT_EQ(Find(row.search), row.lines);
  }
}

// A syllable is found by its whole word in any case, in each lyric kind: a
// longer word that begins with it is not.
TEST_F(FindCommandTest, ASyllableIsFoundByItsWholeWordInAnyLyricKind) {
  testkit::ScoreBuilder()
      .Measures(6)
      .Staff("Violin")
      .Layer(1, "c4/w@100000 | d4/w@100000 | r/w | r/w | r/w | c#4/q@100000 db4/q e4/h")
      .Build();
  auto text = [](EXTAG tag, int number, const std::u16string& words) {
    std::vector<uint8_t> bytes((words.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), words.data(), words.size() * 2);
    finale_standin::PutRecord(tag, finale_standin::OtherKey(static_cast<uint16_t>(number), 0), std::move(bytes));
  };
  auto assign = [](EXTAG tag, int32_t entry, int number, int syllable) {
    EDTLyricAssign record{};
    record.lyric = static_cast<int16_t>(number);
    record.syllable = static_cast<int16_t>(syllable);
    testkit::PutRecordAs(tag, finale_standin::EntryDetailKey(entry, 0), record);
  };
  text(kTagRawTextVerse, 1, u"lament");
  text(kTagRawTextChorus, 1, u"so LA");
  text(kTagRawTextSection, 2, u"^size(14)la-ment");
  assign(kTagVerseAssign, 1, 1, 1);
  assign(kTagChorusAssign, 2, 1, 2);
  assign(kTagSectionAssign, 6, 2, 1);
  StartPluginIn(finale_standin::Language::English);
  Select(1, 0, 6, kEndOfMeasure, 1, 1);
  EXPECT_EQ(Find({false, false, u"", u"la"}), (std::vector<std::u16string>{u"meas 2", u"meas 6"}));
  EXPECT_EQ(Find({false, false, u"", u"lament"}), std::vector<std::u16string>{u"meas 1"});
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
