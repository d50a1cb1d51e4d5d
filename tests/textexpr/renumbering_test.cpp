// Counting the use of text expression definitions, the sort run on the
// document (deleting the unused ones, renumbering definitions, expressions,
// metatools and enclosures), a cancel during the renumbering, and writing the
// changed definitions after a sort in memory.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/score_expression_wrap.h"
#include "library_state.h"
#include "model/text_expression_layouts.h"
#include "textexpr/text_expressions.h"

namespace {

using finale_standin::OtherKey;

// The definitions of each measure's expressions, measure by measure.
std::vector<std::vector<int>> ExpressionDefinitions(int measures) {
  std::vector<std::vector<int>> all;
  for (int m = 1; m <= measures; ++m) {
    std::vector<int> inMeasure;
    EDTScoreExpressionWrap expression{};
    for (int inci = 0; expression.fxload(m, inci); ++inci) inMeasure.push_back(expression.getdynumber());
    // Pushed even when empty, so that index m - 1 stays measure m.
    all.push_back(inMeasure);
  }
  return all;
}

std::vector<std::string> DefinitionTexts() {
  // Loads TE from the document again, so the texts are the stored ones in number order, and a sort
  // held only in TE is lost.
  TE->Load();
  std::vector<std::string> texts;
  for (int i = 0; i < TE->Count(); ++i) texts.push_back(TE->Get(i)->Text());
  return texts;
}

// The item number fills bytes 0 and 1 and the kind bytes 2 and 3 of a 12-byte record stored under
// the key; kind 1 is a text expression.
void PutShortcut(uint16_t key, int16_t item, int16_t kind) {
  std::vector<uint8_t> bytes(12, 0);
  std::memcpy(bytes.data(), &item, 2);
  std::memcpy(bytes.data() + 2, &kind, 2);
  finale_standin::PutRecord(kTagExpressionShortcut, OtherKey(key), bytes);
}

// Answers the sort run's question with `yes` and records what it showed.
struct CallsDouble {
  explicit CallsDouble(bool yes = true) : answer(yes) {}
  // The callbacks hold a pointer to this double, so it must outlive the run they are given to;
  // answer and part are read when a callback runs, not here.
  SortRunCalls Calls() {
    SortRunCalls calls;
    calls.alert = [this](const std::string& english, const std::string&) { alerts.push_back(english); };
    calls.ask = [this](const std::string& english, const std::string&) {
      questions.push_back(english);
      return answer;
    };
    calls.showsPart = [this] { return part; };
    return calls;
  }
  bool answer;
  bool part = false;
  std::vector<std::string> alerts;
  std::vector<std::string> questions;
};

class RenumberingTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    Host.FinaleVersion = 2014;
  }
  // Opens the built document with the whole document as the run's region.
  static void Open(testkit::ScoreBuilder& builder) {
    // The region is taken from the built document, so Build comes first.
    builder.Build();
    Host._DocRegion = finale_standin::DocumentRegion();
    TE->sortTables.Load("");
  }
};

TEST_F(RenumberingTest, UsageCountsEveryStaffAndNoShapeExpression) {
  testkit::ScoreBuilder b;
  b.Measures(2).Staff("One").Staff("Two");
  for (const char* text : {"arco", "pizz.", "dolce"})
    b.TextExpression({.text = text, .font = "Times New Roman", .size = 12});
  // Definition 1 stands on two staves in different measures, and the shape expression carries
  // number 3 so that it collides with the text definition "dolce".
  b.Expression({.measure = 1, .staff = 1, .definition = 1})
      .Expression({.measure = 2, .staff = 2, .definition = 1})
      .Expression({.measure = 2, .staff = 0, .flags = 0, .definition = 2})
      .Expression({.measure = 1, .staff = 1, .flags = 0x3000, .definition = 3});  // a shape expression
  Open(b);
  TE->Load();
  EXPECT_TRUE(TE->CalcUsage());
  EXPECT_EQ(TE->Get(0)->usage, 2) << "used on two staves";
  EXPECT_EQ(TE->Get(1)->usage, 1) << "one expression on all staves";
  EXPECT_EQ(TE->Get(2)->usage, 0) << "shape expression 3 is not text expression 3";
  EXPECT_TRUE(TE->usageValid);

  // After a sort in memory each count goes to the definition where it now stands.
  TE->Sort(false);
  EXPECT_TRUE(TE->CalcUsage());
  for (int i = 0; i < TE->count; ++i) {
    const TTxtExprRec& rec = *TE->Get(i);
    SCOPED_TRACE(rec.Text());
    // Sorted, the texts stand as arco, dolce, pizz., so the second slot now expects 0 and the
    // third 1; looking the count up by text keeps the check independent of position.
    EXPECT_EQ(rec.usage, rec.Text() == "arco" ? 2 : rec.Text() == "pizz." ? 1 : 0);
  }

  // A cancel leaves the counts incomplete, and says so.
  finale_standin::CancelMassEditAtProgressCall(2);
  EXPECT_FALSE(TE->CalcUsage());
  // The count before left this true, so the cancelled one must clear it.
  EXPECT_FALSE(TE->usageValid);
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
}

TEST_F(RenumberingTest, TheSortRunDeletesTheUnusedAndRenumbersEverythingThatPointsAtDefinitions) {
  // Definitions 1 to 10 read "j" down to "a"; 3 ("h") and 7 ("d") are unused.
  testkit::ScoreBuilder b;
  b.Measures(2).Staff("One");
  // With n from 1 to 10, 'k' - n runs from 'j' to 'a', so the sort turns the order round and
  // carries the two enclosures from the end of the list to its start.
  for (int n = 1; n <= 10; ++n)
    b.TextExpression({.text = std::string(1, static_cast<char>('k' - n)), .font = "Times New Roman", .size = 12,
                      .enclosure = n >= 9});
  for (int d : {1, 2, 4, 5, 6, 8, 9, 10}) b.Expression({.measure = d <= 5 ? 1 : 2, .staff = 1, .definition = d});
  Open(b);
  PutShortcut('1', 2, 1);  // "i"
  PutShortcut('2', 3, 1);  // "h", unused
  // 4 is also the number of a used text definition that becomes 6, so an unchanged 4 shows that
  // the kind is looked at.
  PutShortcut('3', 4, 2);  // not a text expression

  CallsDouble calls;
  TE->Load();
  // The second argument asks for the unused definitions to be deleted; the third, set in the
  // delete-only test below, would leave out the sort.
  EXPECT_EQ(TE->Engine(true, true, false, calls.Calls()), 1);
  EXPECT_EQ(calls.questions,
            std::vector<std::string>{"This will delete 2 unused text expressions from the document. Proceed?"});
  EXPECT_TRUE(TE->reloadNeeded);

  EXPECT_EQ(DefinitionTexts(), (std::vector<std::string>{"a", "b", "c", "e", "f", "g", "i", "j"}));
  // Eight definitions remain under 1 to 8, so the records 9 and 10 must go, or old copies would
  // stand behind the renumbered ones.
  EXPECT_FALSE(finale_standin::GetRecord(kTagTextExpressionDef, OtherKey(9)).has_value());
  EXPECT_FALSE(finale_standin::GetRecord(kTagTextExpressionDef, OtherKey(10)).has_value());
  // Old 1 2 4 5 | 6 8 9 10 are now 8 7 6 5 | 4 3 2 1.
  EXPECT_EQ(ExpressionDefinitions(2), (std::vector<std::vector<int>>{{8, 7, 6, 5}, {4, 3, 2, 1}}));
  EXPECT_EQ(testkit::ExpressionShortcut('1'), std::make_pair(int16_t{7}, int16_t{1})) << "the metatool follows its definition";
  EXPECT_FALSE(testkit::ExpressionShortcut('2').has_value()) << "the deleted definition's metatool goes";
  EXPECT_EQ(testkit::ExpressionShortcut('3'), std::make_pair(int16_t{4}, int16_t{2})) << "other kinds stay";
  for (uint16_t n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(finale_standin::GetRecord(kTagEnclosure, OtherKey(n)).has_value(), n <= 2)
        << "the enclosures of old 10 and 9 are now 1 and 2";
  }
  EXPECT_TRUE(TE->deleted.empty());
}

TEST_F(RenumberingTest, ACancelDuringTheRenumberingPutsEveryExpressionBack) {
  testkit::ScoreBuilder b;
  b.Measures(5).Staff("One");
  for (const char* text : {"e", "d", "c", "b", "a"})
    b.TextExpression({.text = text, .font = "Times New Roman", .size = 12});
  // One expression a measure, so that the third progress call falls in the middle of the work,
  // with measures already changed. Definition m would become 6 - m; 3 keeps its number.
  for (int m = 1; m <= 5; ++m) b.Expression({.measure = m, .staff = 1, .definition = m});
  Open(b);
  // Takes in the definitions as well as the expressions, so a definition left rewritten after the
  // cancel would show too.
  const std::vector<finale_standin::Record> before = finale_standin::AllRecords();

  TE->Load();
  TE->Sort(false);
  finale_standin::CancelMassEditAtProgressCall(3);
  EXPECT_FALSE(TE->Save());

  const std::vector<finale_standin::Record> after = finale_standin::AllRecords();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].tag, before[i].tag);
    EXPECT_EQ(after[i].bytes, before[i].bytes) << "measures 1 and 2 were renumbered, and put back";
  }
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
}

TEST_F(RenumberingTest, TheSortRunsRefusalsAndTheDeclinedQuestionWriteNothing) {
  struct Row {
    const char* what;
    bool staffSet, unreadable, part, answer, deleteUnused;
    // What Engine returns. It is 0 for the staff set and the declined question but 1 for the
    // unreadable definition and the part view, so 1 does not mean that the document changed.
    int result;
    std::string alert;  // empty: none
    size_t questions;
  } rows[] = {
      {"a staff set shown", true, false, false, true, true, 0,
       "Please choose to show all staves (in the view menu) before invoking this command.", 0},
      {"an unreadable definition", false, true, false, true, true, 1,
       "WARNING: There are empty text expressions which can't be loaded. Please insert at least one space character "
       "into the text field.",
       0},
      {"deleting in a part view", false, false, true, true, true, 1,
       "ERROR: You are currently viewing a part. Deleting unused expressions is only possible from the score view.",
       0},
      {"the question answered no", false, false, false, false, true, 0, "", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    finale_standin::Reset();
    testkit::ScoreBuilder b;
    b.Measures(1).Staff("One");
    // Leaving number 2 free and using 3 makes the gap count as a definition that can't be loaded.
    // In the other rows "a" is unused and stands after "b", so both a deletion and a sort would
    // alter the records.
    b.TextExpression({.number = 1, .text = "b", .font = "Times New Roman", .size = 12})
        .TextExpression({.number = row.unreadable ? 3 : 2, .text = "a", .font = "Times New Roman", .size = 12})
        .Expression({.measure = 1, .staff = 1, .definition = 1});
    Open(b);
    // Set after Open, which assigns the whole region and would overwrite it.
    if (row.staffSet) Host._DocRegion.start.staffList = 2;
    const std::vector<finale_standin::Record> before = finale_standin::AllRecords();
    CallsDouble calls(row.answer);
    calls.part = row.part;
    TE->Load();
    EXPECT_EQ(TE->Engine(true, row.deleteUnused, false, calls.Calls()), row.result);
    EXPECT_EQ(calls.alerts, row.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.alert});
    EXPECT_EQ(calls.questions.size(), row.questions);
    const std::vector<finale_standin::Record> after = finale_standin::AllRecords();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes);
  }
}

TEST_F(RenumberingTest, DeleteOnlyClosesTheGapsAndKeepsTheOrder) {
  testkit::ScoreBuilder b;
  b.Measures(1).Staff("One");
  for (const char* text : {"c", "unused", "a", "b"})
    b.TextExpression({.text = text, .font = "Times New Roman", .size = 12});
  // Definition 2 is left out and so is unused. Once the gap closes, 1, 3, 4 become 1, 2, 3, and
  // the texts stay c, a, b where a sort would give a, b, c.
  for (int d : {1, 3, 4}) b.Expression({.measure = 1, .staff = 1, .definition = d});
  Open(b);
  CallsDouble calls;
  TE->Load();
  EXPECT_EQ(TE->Engine(true, true, true, calls.Calls()), 1);
  EXPECT_EQ(DefinitionTexts(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(ExpressionDefinitions(1), (std::vector<std::vector<int>>{{1, 2, 3}}));

  // With nothing unused there is no question, and the sort runs.
  calls.questions.clear();
  TE->Load();
  EXPECT_EQ(TE->Engine(true, true, false, calls.Calls()), 1);
  EXPECT_TRUE(calls.questions.empty());
  EXPECT_EQ(DefinitionTexts(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RenumberingTest, ACountCutShortByACancelDeletesNothing) {
  testkit::ScoreBuilder b;
  b.Measures(3).Staff("One");
  for (const char* text : {"a", "b"})
    b.TextExpression({.text = text, .font = "Times New Roman", .size = 12});
  // Definition 2 is used only in the last measure, which a cancel at the second progress call
  // keeps from being counted; going on with that count would delete a definition in use.
  b.Expression({.measure = 3, .staff = 1, .definition = 2});
  Open(b);
  finale_standin::CancelMassEditAtProgressCall(2);
  CallsDouble calls;
  TE->Load();
  EXPECT_EQ(TE->Engine(true, true, false, calls.Calls()), 0);
  EXPECT_TRUE(calls.questions.empty()) << "definition 2 would have looked unused";
  finale_standin::CancelMassEditAtProgressCall(0);
  EXPECT_EQ(DefinitionTexts(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(RenumberingTest, AfterASortInMemoryChangedDefinitionsAreWrittenUnderTheirOwnNumbers) {
  testkit::ScoreBuilder b;
  b.Measures(1).Staff("One");
  b.TextExpression({.text = "b", .font = "Times New Roman", .size = 12, .enclosure = true})
      .TextExpression({.text = "a", .font = "Times New Roman", .size = 12});
  Open(b);
  TE->Load();
  TE->Sort(false);  // "a" (number 2) now stands first
  TTxtExprRec& a = *TE->Get(0);
  TTxtExprRec& enclosed = *TE->Get(1);
  // The rest relies on number and position differing: "a" stands at position 0 but has number 2.
  ASSERT_EQ(a.number, 2);
  // The enclosure moves from "b" to "a". A save that went by position would put it under 1; by
  // number it belongs under 2.
  a.SetFlag(static_cast<uint16_t>(a.Flags() | sodt::kHasEnclosure));
  enclosed.SetFlag(static_cast<uint16_t>(enclosed.Flags() & ~sodt::kHasEnclosure));
  TE->SaveAFewChangedOnes();
  EXPECT_TRUE(TE->changedTheDocument);
  EXPECT_FALSE(a.changed);
  EXPECT_TRUE(finale_standin::GetRecord(kTagEnclosure, OtherKey(2)).has_value()) << "under its own number 2";
  EXPECT_FALSE(finale_standin::GetRecord(kTagEnclosure, OtherKey(1)).has_value());
  // Comes last because it loads TE again and so ends the sorted order that a and enclosed were
  // taken from.
  EXPECT_EQ(DefinitionTexts(), (std::vector<std::string>{"b", "a"})) << "the numbers stay";
}

}  // namespace
