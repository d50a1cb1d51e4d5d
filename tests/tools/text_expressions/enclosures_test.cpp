// Enclosures (utility 73) through Engine, with the definitions chosen in its
// list: Remove, Get and Put, the held enclosure kept for the next Go, and the
// check that exactly one action is ticked.
#include "tools/text_expressions/enclosures.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "model/text_expression_layouts.h"
#include "textexpr/text_expressions.h"

namespace {

using finale_standin::OtherKey;


// Compared byte for byte after a Put, to show that the enclosure taken by Get arrives unchanged
// and not as some default one.
const std::vector<uint8_t> kRoundBox = {3, 0, 12, 0, 6, 0, 0, 0, 1, 0, 0, 0};

// Keeps one run_ for a whole test, so an enclosure taken in one Go and the options it leaves
// behind are there for the next.
class EnclosuresTest : public EngineTest {
 protected:
  // Definitions "a", "b", "c"; those in `enclosed` with an enclosure, the
  // first of them a round box.
  void Build(std::vector<int> enclosed) {
    // `enclosed` holds definition numbers counted from 1: {1} puts an enclosure on "a" alone.
    testkit::ScoreBuilder b;
    b.Measures(1).Staff("One");
    for (int n = 1; n <= 3; ++n) {
      const bool boxed = std::find(enclosed.begin(), enclosed.end(), n) != enclosed.end();
      b.TextExpression({.text = std::string(1, static_cast<char>('a' + n - 1)), .font = "Times New Roman",
                        .size = 12, .enclosure = boxed});
    }
    b.Build();
    // Replaces the enclosure record of the first number listed, which need not be the lowest. An
    // empty list is skipped, since front() needs an element.
    if (!enclosed.empty()) finale_standin::PutRecord(kTagEnclosure, OtherKey(enclosed.front()), kRoundBox);
  }
  // One Go of the dialog with these boxes ticked and these rows chosen.
  void Go(const std::vector<std::string>& ticked, std::vector<int> rows) {
    // The three boxes are cleared first and the ticked ones appended, so a box named twice ends up
    // ticked. This relies on SetRows applying the values in order.
    RowValues values = {{"remove", 0}, {"get", 0}, {"put", 0}};
    for (const std::string& row : ticked) values.emplace_back(row.c_str(), 1);
    ASSERT_TRUE(SetRows(run_.OptionValues, EnclosuresOptionRows(), values));
    // One entry per definition, all unselected. Rows count from 0 while definition numbers count
    // from 1: row 0 is "a", definition 1.
    run_.ListSelection.assign(3, 0);
    for (int row : rows) run_.ListSelection[static_cast<size_t>(row)] = 1;
    run_.Engine(kUtilityEnclosures, 1, 1, true, true);
  }
  // Rather than the options: what the next Go finds ticked.
  std::vector<std::string> Ticked() const {
    std::vector<std::string> rows;
    for (const char* row : {"remove", "get", "put"})
      if (run_.OptionValues[RowField(EnclosuresOptionRows(), row)].Value != 0) rows.push_back(row);
    return rows;
  }
  static bool Enclosed(uint16_t n) {
    // Loads again, so that the answer comes from the document and not from what TE held before the
    // run. `n` counts from 1, Get from 0.
    TE->Load();
    return (TE->Get(n - 1)->Flags() & sodt::kHasEnclosure) != 0;
  }
};

TEST_F(EnclosuresTest, GetTakesTheEnclosureAndTheNextGoPutsItOnTheChosenDefinitions) {
  Build({1});
  Go({"get"}, {0});
  EXPECT_EQ(Ticked(), std::vector<std::string>{"put"}) << "the next Go pastes";
  // Get alone changes no other definition; this makes the later check on definition 2 meaningful.
  EXPECT_FALSE(Enclosed(2));
  // Runs with the options just as the first Go left them. Rows 1 and 2 are definitions 2 and 3,
  // which had no enclosure until now.
  Go(Ticked(), {1, 2});
  for (uint16_t n : {2, 3}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(Enclosed(n));
    EXPECT_EQ(finale_standin::GetRecord(kTagEnclosure, OtherKey(n)), kRoundBox);
  }
  ASSERT_FALSE(finale_standin::UndoSteps().empty());
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Enclosures");
}

TEST_F(EnclosuresTest, RemoveShowsOneAlertPerDefinitionAndTakesEachEnclosure) {
  Build({1, 2, 3});
  // The answers are queued before the run, one for each alert it will show.
  for (int i = 0; i < 3; ++i) AnswerBox(u"OkBtn");
  Go({"remove"}, {0, 1, 2});
  // The alerts count from 0, so definition 1 appears as #0.
  EXPECT_EQ(boxes_, (std::vector<std::u16string>{u"Deleting enc #0 = a", u"Deleting enc #1 = b",
                                                 u"Deleting enc #2 = c"}));
  for (uint16_t n : {1, 2, 3}) {
    SCOPED_TRACE(n);
    // Both halves have to go: the flag in the definition and the enclosure record itself.
    EXPECT_FALSE(Enclosed(n));
    EXPECT_FALSE(finale_standin::GetRecord(kTagEnclosure, OtherKey(n)).has_value());
  }
}

TEST_F(EnclosuresTest, NotExactlyOneActionChangesNothing) {
  Build({1});
  const std::vector<finale_standin::Record> before = finale_standin::AllRecords();
  // Two ticked boxes and none at all: both miss the required count of one.
  for (const std::vector<std::string>& ticked :
       {std::vector<std::string>{"remove", "put"}, std::vector<std::string>{}}) {
    SCOPED_TRACE(ticked.size());
    // Emptied in each round, so the comparison below sees only this round's message.
    boxes_.clear();
    AnswerBox(u"OkBtn");
    // Rows are chosen, so the refusal cannot come from an empty selection.
    Go(ticked, {0, 1});
    EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Please select exactly one action"});
  }
  const std::vector<finale_standin::Record> after = finale_standin::AllRecords();
  // Guards the loop below, which walks both lists by one index.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes);
}

TEST_F(EnclosuresTest, GetWithNothingEnclosedHoldsNothingYetTurnsTheOptionsToPut) {
  Build({1});
  // Row 1 is "b", which has no enclosure. The options still turn to "put", though there is nothing
  // to paste.
  Go({"get"}, {1});
  EXPECT_EQ(Ticked(), std::vector<std::string>{"put"});
  Go(Ticked(), {2});
  EXPECT_FALSE(Enclosed(3)) << "nothing was held to put";
}

}  // namespace
