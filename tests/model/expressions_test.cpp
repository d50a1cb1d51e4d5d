// Alignable items in lists: the height statistics, which items join a list
// and how, and the nearest item in time.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/align_stats.h"
#include "model/expressions.h"
#include "model/score_expressions.h"
#include "model/text_expressions_2012.h"
#include "model_fixture.h"

namespace {

// An item whose kind and height the test chooses.
class FakeItem : public TExpression {
 public:
  FakeItem(int measure, int y, bool text = false, bool shape = false, int definition = 0)
      : y_(y), text_(text), shape_(shape), definition_(definition) {
    Measure = measure;
  }
  bool IsText() const override { return text_; }
  bool IsShape() const override { return shape_; }
  int DyNumber() const override { return definition_; }
  int GetY(int, int) const override { return y_; }
  void SetY(int y, int, int) override { y_ = y; }
  // Records the mode and leaves y_ alone, so a test can tell straightening from moving.
  void Straighten(int mode) override { straightenedWith = mode; }
  void* pdata() override { return nullptr; }
  bool Save() override {
    ++saves;
    return true;
  }

  int saves = 0;
  int straightenedWith = -1;  // the mode of the last Straighten; -1: none

 private:
  int y_;
  bool text_;
  bool shape_;
  int definition_;
};

// Passed to AddItem for an item without a staff position, which then gets the reference height the
// caller gives; an ordinary number such as 14 leads to a reference of its own instead.
constexpr int kNoStaffPosition = INT_MAX;

// Add counts height plus reference, so -40 with -10 goes in as -50, and its first argument picks
// the group. An empty group has INT32_MAX as its minimum and INT32_MIN as its maximum, so the
// first value to arrive replaces both.
TEST(AlignStats, AddGathersEachGroupAndConditionalAddMergesOnlyWhatItIsAskedTo) {
  TAlignStats stats;
  EXPECT_EQ(stats.BelowMin, INT32_MAX);
  EXPECT_EQ(stats.AboveMax, INT32_MIN);
  stats.Add(false, -40, -10);  // -50
  stats.Add(false, -20, -10);  // -30
  stats.Add(true, 10, 20);     // 30
  EXPECT_EQ(stats.BelowCount, 2);
  EXPECT_EQ(stats.BelowSum, -80);
  EXPECT_EQ(stats.BelowMin, -50);
  EXPECT_EQ(stats.BelowMax, -30);
  EXPECT_EQ(stats.AboveCount, 1);
  EXPECT_EQ(stats.AboveMin, 30);
  EXPECT_EQ(stats.AboveMax, 30);

  TAlignStats other;
  other.Add(false, -70, 0);
  other.Add(true, 60, 0);
  struct Row {
    const char* what;
    // onlyIntoEmpty fills a group that has nothing yet, even with both take switches off: the
    // fourth row receives the 60 above, while its full group below keeps its 2 values and does not
    // see the -70.
    bool takeAbove, takeBelow, onlyIntoEmpty;
    bool emptyAbove;  // this record's above group starts empty
    int aboveCount, belowCount, belowMin, aboveMax;
  } rows[] = {
      {"both groups taken", true, true, false, false, 2, 3, -70, 60},
      {"below only", false, true, false, false, 1, 3, -70, 30},
      {"nothing taken into full groups", false, false, true, false, 1, 2, -50, 30},
      {"only into the empty above group", false, false, true, true, 1, 2, -50, 60},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TAlignStats merged = stats;
    if (row.emptyAbove) {
      merged = TAlignStats{};
      merged.Add(false, -40, -10);
      merged.Add(false, -20, -10);
    }
    merged.ConditionalAdd(other, row.takeAbove, row.takeBelow, row.onlyIntoEmpty);
    EXPECT_EQ(merged.AboveCount, row.aboveCount);
    EXPECT_EQ(merged.BelowCount, row.belowCount);
    EXPECT_EQ(merged.BelowMin, row.belowMin);
    EXPECT_EQ(merged.AboveMax, row.aboveMax);
  }
  stats.Clear();
  EXPECT_EQ(stats.BelowCount, 0);
  EXPECT_EQ(stats.BelowSum, 0);
  EXPECT_EQ(stats.AboveMin, INT32_MAX);
}

// The arguments after the mode are an amount added to the result, the height returned for an empty
// group, and the limit used by mode 3. For mode 2 below, -81 / 2 gives -40 in integer division,
// and 5 - 40 = -35. The 77 comes back as it is, without the 5.
TEST(AlignStats, SelectNewYByModeAndGroup) {
  TAlignStats stats;
  stats.Add(false, -50, 0);
  stats.Add(false, -31, 0);  // below: -50, -31; mean -40.5 -> -40
  stats.Add(true, 20, 0);
  stats.Add(true, 44, 0);    // above: 20, 44
  const TAlignStats empty;
  struct Row {
    bool above;
    int mode;
    const TAlignStats* stats;
    int expected;
  } rows[] = {
      {false, 0, &stats, 5 - 31},   // nearest below: the highest
      {true, 0, &stats, 5 + 20},    // nearest above: the lowest
      {false, 1, &stats, 5 - 50},   // farthest below: the lowest
      {true, 1, &stats, 5 + 44},
      {false, 2, &stats, 5 - 40},   // average, truncated toward zero
      {true, 2, &stats, 5 + 32},
      {false, 3, &stats, 5 - 156},  // the limit
      {false, 0, &empty, 77},       // an empty group keeps the item where it is
      {true, 2, &empty, 77},
      {true, 3, &empty, 5 - 156},   // except in mode 3
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.mode) + (row.above ? " above" : " below") + (row.stats == &empty ? " empty" : ""));
    EXPECT_EQ(row.stats->SelectNewY(row.above, row.mode, 5, 77, -156), row.expected);
  }
}

class ExpressionsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    PutCategory(1, u"Dynamics");
    PutCategory(2, u"Tempo Marks");
    PutDefinition(1, {u"^fontMus(Maestro,0)f", 0, 0, 0, 1});  // in a dynamics category
    PutDefinition(2, {u"dim.", 0, 0, 0, 2});
    PutDefinition(3, {u"dim", 0, 0, 0, 2});
    PutDefinition(4, {u"^fontMus(Maestro,0)x", 0, 0, 0, 2});  // musical, not dynamic
    PutDefinition(5, {u"poco diminuendo", 0, 0, 0, 2});
    // Has to follow the PutDefinition calls, so that AddItem can judge an item's text and category
    // by the number DyNumber returns. Five definitions are loaded, which makes number 6 in the
    // rows below one that cannot be found.
    TE2012->Load();
  }
  void TearDown() override {
    // TE2012 outlives the fixture, so what this test loaded is dropped before the base class takes
    // its own state down.
    TE2012->CleanUp();
    ModelTest::TearDown();
  }
};

// The option numbers in the row texts stand for these fields: 0 textExpressions, 3
// shapeExpressions, 6 alignBelow, 7 alignAbove, 8 aboveBelowSeparately, 9 onlyDynamics, 10
// adjustOthers. The side follows from height plus reference: with a reference of -12, an item at
// 12 comes to 0 and counts as above, one at -30 comes to -42 and counts as below.
TEST_F(ExpressionsTest, AddItemDecidesWhoJoinsAndHow) {
  TAlignOptions all;
  all.textExpressions = all.shapeExpressions = all.alignBelow = all.alignAbove = all.aboveBelowSeparately = true;
  TAlignOptions dynamics = all;
  dynamics.onlyDynamics = true;
  TAlignOptions dynamicsWithOthers = dynamics;
  dynamicsWithOthers.adjustOthers = true;
  TAlignOptions noText = all;
  noText.textExpressions = false;
  TAlignOptions together = all;
  together.aboveBelowSeparately = false;
  TAlignOptions onlyBelow = all;
  onlyBelow.alignAbove = false;

  struct Row {
    const char* what;
    FakeItem item;
    const TAlignOptions* options;
    bool alignment;
    bool joins;
    bool above;
    bool follower;
  } rows[] = {
      {"no options: every item joins", FakeItem(1, -30, true, false, 3), nullptr, false, true, false, false},
      {"a height of 0 counts as above", FakeItem(1, 12, true), nullptr, false, true, true, false},
      {"text items need option 0", FakeItem(1, -30, true), &noText, false, false, false, false},
      {"a shape expression joins when aligning with option 3", FakeItem(1, -30, false, true), &all, true, true,
       false, false},
      {"a shape expression needs alignment mode", FakeItem(1, -30, false, true), &all, false, false, false, false},
      {"a shape expression needs options", FakeItem(1, -30, false, true), nullptr, true, false, false, false},
      {"a dynamics category", FakeItem(1, -30, true, false, 1), &dynamics, true, true, false, false},
      {"'dim.' reads as a dynamic", FakeItem(1, -30, true, false, 2), &dynamics, true, true, false, false},
      {"'diminuendo' reads as a dynamic", FakeItem(1, -30, true, false, 5), &dynamics, true, true, false, false},
      {"'dim' without the point does not", FakeItem(1, -30, true, false, 3), &dynamics, true, false, false, false},
      {"but follows with option 10", FakeItem(1, -30, true, false, 3), &dynamicsWithOthers, true, true, false, true},
      {"a musical text never follows", FakeItem(1, -30, true, false, 4), &dynamicsWithOthers, true, false, false,
       false},
      {"a definition beyond those loaded", FakeItem(1, -30, true, false, 6), &dynamicsWithOthers, true, false, false,
       false},
      {"without option 9 any text joins", FakeItem(1, -30, true, false, 3), &all, true, true, false, false},
      {"option 8 off: an item above counts as below", FakeItem(1, 40, true), &together, true, true, false, false},
      {"an item above needs option 7", FakeItem(1, 40, true), &onlyBelow, true, false, true, false},
      {"an item below needs option 6", FakeItem(1, -40, true), &onlyBelow, true, true, false, false},
      {"aligning without options takes nothing", FakeItem(1, -40, true), nullptr, true, false, false, false},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    TExpressions list;
    // AddItem takes ownership, hence the copy of the row's item. 4096 is the measure's duration,
    // 1024 the item's position in it, and -12 the reference height that applies without a staff
    // position.
    const bool joined = list.AddItem(std::make_unique<FakeItem>(row.item), row.options, 4096, 1024, kNoStaffPosition,
                                     -12, nullptr, 0, row.alignment, 1, 1);
    EXPECT_EQ(joined, row.joins);
    ASSERT_EQ(list.Count(), joined ? 1 : 0);
    // An item that did not join leaves nothing to inspect, so the above and follower columns of
    // such rows are not compared.
    if (!joined) continue;
    const TExpression& item = *list.Items[0];
    EXPECT_EQ(item.Above, row.above);
    EXPECT_EQ(item.Follower, row.follower);
    // A follower stays out of the statistics.
    const int counted = list.Stats.AboveCount + list.Stats.BelowCount;
    EXPECT_EQ(counted, row.follower ? 0 : 1);
  }
}

// The sort key is the measure times 1000 plus the position in thousandths of the measure: 3 * 1000
// + 1024 * 1000 / 4096 = 3250. With a duration of 0 or less there is no fraction to form, a
// division by 0 included, and measure 7 gives 7000.
TEST_F(ExpressionsTest, AddItemSetsPositionSortKeyAndReferenceHeight) {
  struct Row {
    const char* what;
    int measure, duration, position, staffPosition;
    int sortKey, reference;
  } rows[] = {
      {"a quarter into a 4/4 measure", 3, 4096, 1024, kNoStaffPosition, 3250, -12},
      {"a staff position gives the reference", 3, 4096, 1024, 14, 3250, 48},
      {"a measure without duration: the measure alone", 7, 0, 1024, kNoStaffPosition, 7000, -12},
      {"a negative duration counts as none", 7, -5, 1024, kNoStaffPosition, 7000, -12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TExpressions list;
    ASSERT_TRUE(list.AddItem(std::make_unique<FakeItem>(row.measure, 30), nullptr, row.duration, row.position,
                             row.staffPosition, -12, nullptr, 0, false, 1, 9));
    const TExpression& item = *list.Items[0];
    EXPECT_EQ(item.Position, row.position);
    EXPECT_EQ(item.SortKey, row.sortKey);
    EXPECT_EQ(item.ReferenceHeight, row.reference);
    // The item is in one group and the other sums to 0, so adding both gives its height whatever
    // its side: 30 - 12 = 18, or 30 + 48 = 78 with the staff position.
    EXPECT_EQ(list.Stats.AboveSum + list.Stats.BelowSum, 30 + row.reference);
  }
}

// Key 1400 is 100 from the follower at 1500, which is passed over, 400 from the item at 1000 and
// 600 from the one at 2000, so index 0 is the answer. Key 2250 is 250 from both 2000 and 2500 and
// goes to index 2. Followers still count in the indices, and -1 means there is no item to follow.
TEST(Expressions, FindNearestSkipsFollowersAndGivesATieToTheEarlierItem) {
  TExpressions list;
  EXPECT_EQ(list.FindNearest(1000), -1);
  for (int key : {1000, 1500, 2000, 2500}) {
    auto item = std::make_unique<FakeItem>(1, 0);
    item->SortKey = key;
    list.Items.push_back(std::move(item));
  }
  list.Items[1]->Follower = true;
  struct Row {
    int key;
    int nearest;
  } rows[] = {{1400, 0}, {1500, 0}, {1750, 2}, {2250, 2}, {9999, 3}, {-5, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(list.FindNearest(row.key), row.nearest);
  }
  for (auto& item : list.Items) item->Follower = true;
  EXPECT_EQ(list.FindNearest(1000), -1);
}

// An aligned item of a list (a follower with `follower`), at a sort key.
FakeItem* Append(TExpressions& list, int sortKey, int y, bool above = false, bool follower = false) {
  auto item = std::make_unique<FakeItem>(1, y);
  item->SortKey = sortKey;
  item->Above = above;
  item->Follower = follower;
  // Taken before the move, because the list owns the item afterwards. The pointer stays valid
  // while the list keeps the item: a growing vector moves the unique_ptrs, not the items they
  // hold.
  FakeItem* held = item.get();
  list.Items.push_back(std::move(item));
  return held;
}

// The cast holds because the tests fill these lists with FakeItem objects alone; the index is not
// checked.
FakeItem& At(const TExpressions& list, int index) { return static_cast<FakeItem&>(*list.Items[static_cast<size_t>(index)]); }

// The new height is the group's target plus the move, less the item's reference: the mean -40 with
// a reference of -12 gives -28, and the farthest -50 with a move of -15 gives -65. A staff code of
// -2 lowers the mode 3 limit from -156 to -204. Avoiding collisions bounds the target, so the
// nearest below, -31, becomes -156.
TEST(Expressions, GoTakesEachItemToItsGroupsTarget) {
  TAlignStats stats;
  stats.Add(false, -50, 0);
  stats.Add(false, -31, 0);  // below: -50 .. -31, mean -40
  stats.Add(true, 20, 0);
  stats.Add(true, 44, 0);    // above: 20 .. 44, mean 32
  const TAlignStats empty;
  struct Row {
    const char* what;
    const TAlignStats* stats;
    bool above;
    int y, reference;
    int mode, move, staffCode;
    bool avoid;
    int expectedY;
  } rows[] = {
      {"the average below", &stats, false, -60, 0, 2, 0, 0, false, -40},
      {"the offset is the target less the reference", &stats, false, -48, -12, 2, 0, 0, false, -28},
      {"the nearest above: the lowest", &stats, true, 60, 0, 0, 0, 0, false, 20},
      {"the farthest below plus the move", &stats, false, -60, 0, 1, -15, 0, false, -65},
      {"mode 3: the limit plus the move", &stats, false, -60, 0, 3, 12, 0, false, -144},
      {"mode 3 moves with the staff code", &stats, false, -60, 0, 3, 0, -2, false, -204},
      {"mode 3 above too", &stats, true, 60, 0, 3, 0, 0, false, -156},
      {"mode 3 above avoiding collisions: at least 20", &stats, true, 60, 0, 3, 0, 0, true, 20},
      {"below avoiding collisions: at most the limit", &stats, false, -60, 0, 0, 0, 0, true, -156},
      {"an empty group keeps the item's height", &empty, false, -48, -12, 2, 0, 0, false, -48},
      {"an empty group in mode 3 takes the limit", &empty, false, -48, -12, 3, 0, 0, false, -144},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TExpressions list;
    FakeItem* item = Append(list, 1000, row.y, row.above);
    item->ReferenceHeight = row.reference;
    TAlignOptions options;
    options.alignAbove = options.alignBelow = true;
    options.mode = row.mode;
    options.move = row.move;
    list.Go(*row.stats, options, row.staffCode, row.avoid, 1, 1);
    EXPECT_EQ(item->GetY(1, 1), row.expectedY);
    EXPECT_EQ(item->MovedDistance, row.expectedY - row.y);
    // One save is expected in each row, also where an empty group leaves the item in place and the
    // distance is 0.
    EXPECT_EQ(item->saves, 1);
  }
}

TEST(Expressions, GoLeavesFollowersAndUnchosenSidesAndOnlyStraightensWhenAsked) {
  TAlignStats stats;
  stats.Add(false, -40, 0);
  stats.Add(true, 40, 0);
  TExpressions list;
  FakeItem* follower = Append(list, 1000, -70, false, true);
  // The preset distances, 9 here and 5 for the item above, tell two ways of being left alone
  // apart: Go clears a follower's distance but does not touch that of an item on a side it does
  // not align.
  follower->MovedDistance = 9;
  FakeItem* above = Append(list, 1100, 60, true);
  above->MovedDistance = 5;
  FakeItem* below = Append(list, 1200, -70);
  TAlignOptions options;
  options.alignBelow = true;  // the side above is not aligned
  options.mode = 2;
  list.Go(stats, options, 0, false, 1, 1);
  EXPECT_EQ(follower->GetY(1, 1), -70);
  EXPECT_EQ(follower->MovedDistance, 0) << "a follower has not moved";
  EXPECT_EQ(follower->saves, 0);
  EXPECT_EQ(above->GetY(1, 1), 60);
  EXPECT_EQ(above->MovedDistance, 5) << "keeps the distance of its last move";
  EXPECT_EQ(above->saves, 0);
  EXPECT_EQ(below->GetY(1, 1), -40);

  // The second run uses the same list. The first one took the item below from -70 to -40, a
  // distance of 30, so the 0 expected now shows that straightening resets it.
  options.straightenOnly = true;
  options.mode = 1;
  list.Go(stats, options, 0, false, 1, 1);
  EXPECT_EQ(below->straightenedWith, 1) << "straightened with the mode";
  EXPECT_EQ(below->GetY(1, 1), -40) << "a text item keeps its height";
  EXPECT_EQ(below->MovedDistance, 0);
  EXPECT_EQ(below->saves, 2) << "and is still saved";
  EXPECT_EQ(above->straightenedWith, -1);
}

// The follower at 1200 moves by the MovedDistance of its nearest aligned item, so that field has
// to be filled before AdjustOthers runs; Go is what fills it. Between equals the place in the list
// decides, not the key: with 1300 listed before 1100, both 100 away, the move is 20. Between the
// two lists the expression wins.
TEST(Expressions, AdjustOthersMovesEachFollowerWithItsNearestAlignedItem) {
  struct Row {
    const char* what;
    std::vector<std::pair<int, int>> expressions;  // (sort key, moved distance) of the aligned expressions
    std::vector<std::pair<int, int>> shapes;       // of the aligned shapes (none: no shape list)
    bool withShapes;
    int expectedMove;  // 0 with nothing to follow: the follower is not saved
  } rows[] = {
      {"the nearest expression", {{1000, 10}, {1350, 20}}, {}, false, 20},
      {"equally near: the earlier one", {{1100, 10}, {1300, 20}}, {}, false, 10},
      {"equally near, the later key first in the list", {{1300, 20}, {1100, 10}}, {}, false, 20},
      {"equally near: an expression before a hairpin", {{1100, 10}}, {{1300, 30}}, true, 10},
      {"a nearer hairpin", {{1000, 10}}, {{1250, 30}}, true, 30},
      {"an empty shape list", {{1000, 10}}, {}, true, 10},
      {"nothing to follow", {}, {}, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TExpressions expressions;
    FakeItem* follower = Append(expressions, 1200, -50, false, true);
    for (const auto& [key, moved] : row.expressions) Append(expressions, key, -60)->MovedDistance = moved;
    TExpressions shapes;
    // It sits exactly at the follower's key with a distance of 0, so if followers were candidates
    // it would win and leave the height at -50.
    Append(shapes, 1200, -60, false, true);  // a follower of the other list is never followed
    for (const auto& [key, moved] : row.shapes) Append(shapes, key, -60)->MovedDistance = moved;
    expressions.AdjustOthers(expressions, row.withShapes ? &shapes : nullptr, nullptr, 1, 1);
    EXPECT_EQ(follower->GetY(1, 1), -50 + row.expectedMove);
    EXPECT_EQ(follower->saves, row.expressions.empty() && row.shapes.empty() ? 0 : 1);
    for (int i = 1; i < expressions.Count(); ++i) EXPECT_EQ(At(expressions, i).saves, 0) << "only followers move";
  }
}

// Each item's height holds its original index, so the order can be read back after sorting. Items
// 1 and 4 share measure 1 and position 512 and have to stay in that order, as do 0 and 3 in
// measure 2, which gives 2, 1, 4, 0, 3.
TEST(Expressions, SortOrdersByMeasureThenPositionAndKeepsEqualItemsInOrder) {
  TScoreExpressions list;
  const std::vector<std::pair<int, int>> places = {{2, 0}, {1, 512}, {1, 0}, {2, 0}, {1, 512}};
  for (size_t i = 0; i < places.size(); ++i) {
    auto item = std::make_unique<FakeItem>(places[i].first, static_cast<int>(i));
    item->Position = places[i].second;
    list.Items.push_back(std::move(item));
  }
  list.Sort();
  std::vector<int> order;
  for (int i = 0; i < list.Count(); ++i) order.push_back(At(list, i).GetY(1, 1));
  EXPECT_EQ(order, (std::vector<int>{2, 1, 4, 0, 3}));
  // LessThan has to be strict: of two items at the same place neither is less than the other, as
  // the standard sorting algorithms require.
  EXPECT_TRUE(LessThan(*list.Items[0], *list.Items[1]));
  EXPECT_FALSE(LessThan(*list.Items[1], *list.Items[2])) << "the same measure and position";
  EXPECT_FALSE(LessThan(*list.Items[3], *list.Items[0]));
}

}  // namespace
