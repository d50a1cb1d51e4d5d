// The measure-expression walk: visiting every record while deleting,
// spreading over staves, snapping dynamics, rescaling, collecting for
// alignment, and writing collected items into another document.
#include "model/score_expressions.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <span>
#include <tuple>
#include <vector>

#include "model/instruments.h"
#include "model/measure_expression_index.h"
#include "model/score_expression.h"
#include "model/text_expressions_2012.h"
#include "model_fixture.h"

namespace {

namespace fs = finale_standin;
using testkit::ScoreBuilder;

class ScoreExpressionsTest : public ModelTest {
 protected:
  // The tests that call TE2012->Load() fill it from their own document, so it is emptied before
  // the base class tears down.
  void TearDown() override {
    TE2012->CleanUp();
    ModelTest::TearDown();
  }
  // The expressions of a measure: (staff field, definition, flag word, position, horizontal offset).
  struct Placed {
    int staff, definition, flags, position = 0, hOffset = 0;
    bool operator==(const Placed&) const = default;
  };
  // Reads incis from 0 until the first one that is missing, so the result is in record order and
  // its size is the number of records standing without a gap. Comparing it with a list therefore
  // checks order as well as content.
  static std::vector<Placed> Expressions(uint16_t measure) {
    std::vector<Placed> out;
    for (int16_t inci = 0;; ++inci) {
      const auto bytes = fs::GetRecord(kTagScoreExpression, fs::OtherKey(measure, inci));
      if (!bytes) return out;
      const auto e = Body_<EDTScoreExpression2009>(*bytes);
      out.push_back({e.staff, e.definition, e.flags, e.position, e.hOffset});
    }
  }
  // Both ends are inclusive: the region runs from position 0 of the first measure to the end of
  // the last one, and from the first slot to the last.
  static EREGION Region(int firstMeasure, int lastMeasure, int firstSlot, int lastSlot) {
    EREGION r{};
    r.start = {0, static_cast<int16_t>(firstSlot), static_cast<int16_t>(firstMeasure), 0};
    r.end = {0, static_cast<int16_t>(lastSlot), static_cast<int16_t>(lastMeasure), kEndOfMeasure};
    return r;
  }
  // The measure range is given twice, as first and last and inside the region, and the two must
  // agree. The slots run from 1 to the number of staves.
  static TScoreExpressionsLoad Walk(int first, int last, int staves) {
    TScoreExpressionsLoad walk;
    walk.first = first;
    walk.last = last;
    walk.region = Region(first, last, 1, staves);
    return walk;
  }
};

// Four staves, three measures; a dynamics category and three definitions.
ScoreBuilder FourStaves() {
  ScoreBuilder b;
  b.Measures(3).Staff("Flute").Staff("Oboe").Staff("Clarinet").Staff("Bassoon");
  // The definitions differ in what the tests sort them by. 1 and 4 share category 1 but one text
  // is short and the other long; 2 and 3 have no category and differ only in the period after
  // "dim".
  b.TextExpression({.number = 1, .text = "mf", .font = "Maestro", .size = 24, .category = 1})
      .TextExpression({.number = 2, .text = "dim.", .font = "Times New Roman", .size = 12})
      .TextExpression({.number = 3, .text = "dim", .font = "Times New Roman", .size = 12})
      .TextExpression({.number = 4, .text = "fff subito", .font = "Maestro", .size = 24, .category = 1});
  return b;
}

// Writes into the current document, so it has to come after Build, and before TE2012->Load() where
// a test wants the category to be seen. Its number, 1, is the category that FourStaves gives to
// definitions 1 and 4.
void PutDynamicsCategory() {
  EDTMarkingCategory2012 category{};
  category.number = 1;
  std::vector<uint8_t> bytes(sizeof category, 0);
  std::memcpy(bytes.data(), &category, sizeof category);
  const std::u16string name = u"Dynamics";
  // The name is copied without a terminator; the zeroed record behind it supplies one.
  std::memcpy(bytes.data() + offsetof(EDTMarkingCategory2012, name), name.data(), name.size() * 2);
  fs::PutRecord(kTagMarkingCategory, fs::OtherKey(1), bytes);
}

// Staff 2 owns the records at incis 1 and 2. Deleting inci 1 moves the next record down into its
// place, so the walk has to look at inci 1 again; stepping on to 2 would leave definition 3
// behind.
TEST_F(ScoreExpressionsTest, DeletingTheSecondOfThreeStillVisitsTheThird) {
  FourStaves()
      .Expression({.measure = 1, .staff = 1, .definition = 1})
      .Expression({.measure = 1, .staff = 2, .definition = 2})
      .Expression({.measure = 1, .staff = 2, .definition = 3})
      .Expression({.measure = 1, .staff = 3, .definition = 1})
      .Build();
  TScoreExpressions list;
  TScoreExpressionsLoad walk = Walk(1, 1, 4);
  walk.staff = 2;
  walk.deleteThem = true;
  list.Load(walk);
  EXPECT_EQ(Expressions(1), (std::vector<Placed>{{1, 1, kExprOneStaff}, {3, 1, kExprOneStaff}}));
}

// The deletion depends on how many staves the score has and on the staff asked for. With four
// staves and staff 2, only the entry in the list changes; with staff 0, or in a score of one
// staff, the shared record goes and the list is left as it was.
TEST_F(ScoreExpressionsTest, DeletingOnSeveralStavesTakesTheStaffOutOfItsList) {
  struct Row {
    const char* what;
    int staves;
    int staff;  // the walk's staff; a list record is looked at when its list number is the staff, or with 0
    bool recordLeft;
    bool staffStillListed;
  } rows[] = {
      {"one staff comes out of the list, the record stays", 4, 2, true, false},
      {"every staff: the shared record goes", 4, 0, false, true},
      {"a score of one staff: the record goes", 1, 2, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScoreBuilder b;
    b.Measures(1);
    for (int s = 1; s <= row.staves; ++s) b.Staff("Staff");
    // With flags 0 the staff field is a list number, so this expression belongs to staff list 2,
    // not to staff 2. The list stored below under key 2 names staves 2 and 3.
    b.Expression({.measure = 1, .staff = 2, .flags = 0, .definition = 2}).Build();
    EDTExprStaffList listed{};
    listed.staves[0] = 2;
    listed.staves[1] = 3;
    fs::PutRecord(kTagExprStaffListScore, fs::OtherKey(2), Bytes(listed));
    TScoreExpressions list;
    TScoreExpressionsLoad walk = Walk(1, 1, row.staves);
    walk.deleteThem = true;
    walk.staff = row.staff;
    list.Load(walk);
    EXPECT_EQ(Expressions(1).size(), row.recordLeft ? 1u : 0u);
    const auto kept = Body_<EDTExprStaffList>(fs::GetRecord(kTagExprStaffListScore, fs::OtherKey(2)).value());
    EXPECT_EQ(kept.staves[0] == 2, row.staffStillListed);
    // Staff 3 keeps its slot in the list in all the rows: taking staff 2 out does not move the
    // later entries up.
    EXPECT_EQ(kept.staves[1], 3);
  }
}

// The shared record stands at inci 0 and the one-staff record at inci 1. Once the shared one is
// gone, the one-staff record comes first and the four copies follow it in staff order, each at
// position 1024. Staff 3 ends up with two expressions.
TEST_F(ScoreExpressionsTest, SpreadingAnAllStavesExpressionMakesOneRecordPerStaff) {
  FourStaves()
      .Expression({.measure = 2, .position = 1024, .staff = 0, .flags = 0, .vOffset = 30, .definition = 2})
      .Expression({.measure = 2, .staff = 3, .definition = 1})
      .Build();
  // Reads staff list 0 of the current document, so it is made after Build. The walk holds only a
  // pointer to it, so it must live until Load returns.
  const TInstruments staves(0);
  TScoreExpressions list;
  TScoreExpressionsLoad walk = Walk(1, 3, 4);
  walk.perStaff = true;
  walk.instruments = &staves;
  list.Load(walk);
  EXPECT_EQ(Expressions(2), (std::vector<Placed>{{3, 1, kExprOneStaff},
                                                  {1, 2, kExprOneStaff, 1024},
                                                  {2, 2, kExprOneStaff, 1024},
                                                  {3, 2, kExprOneStaff, 1024},
                                                  {4, 2, kExprOneStaff, 1024}}))
      << "the shared record gone, each copy visited at most once, the one-staff record left alone";
  // Spreading rewrites records in the document; without alignment options or collectPerSlot the
  // walk puts nothing into the list.
  EXPECT_EQ(list.Count(), 0);
}

// The marks stand for staves of the score: -1 is its top staff and -2 its bottom one, so {3, -2}
// gives copies on staves 3 and 4. A row without copies expects the shared record to stay
// untouched.
TEST_F(ScoreExpressionsTest, SpreadingFollowsTheListsAndItsMarksAndTheConversionOptions) {
  struct Row {
    const char* what;
    std::vector<int16_t> listed;  // the 'otDC' record of list 5
    TSpreadOptions options;
    int vOffset;
    std::vector<int> copies;  // staves that got a copy; none: the shared record stays
  } rows[] = {
      {"the listed staves", {2, 4}, {.processAbove = true, .processBelow = true}, 0, {2, 4}},
      {"the top-staff mark", {-1}, {.processAbove = true, .processBelow = true}, 0, {1}},
      {"the bottom-staff mark", {3, -2}, {.processAbove = true, .processBelow = true}, 0, {3, 4}},
      {"options 3 and 4 both on: no copies",
       {2, 4},
       {.noteAttached = true, .removeOnEmpty = true, .processAbove = true, .processBelow = true},
       0,
       {}},
      {"items above the top line left alone", {2, 4}, {.processAbove = false, .processBelow = true}, 0, {}},
      {"items below the top line left alone", {2, 4}, {.processAbove = true, .processBelow = false}, -10, {}},
      {"dynamics only: dim. is none", {2, 4}, {.dynamicsOnly = true, .processAbove = true, .processBelow = true}, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Staff 5 is the number of the staff list stored below, as flags 0 says; the score itself has
    // only four staves.
    FourStaves().Expression({.measure = 1, .staff = 5, .flags = 0, .vOffset = row.vOffset, .definition = 2}).Build();
    PutDynamicsCategory();
    TE2012->Load();
    EDTExprStaffList listed{};
    // Fills only the first entries of the fixed array; the rest stay zero and produce no copies.
    std::copy(row.listed.begin(), row.listed.end(), listed.staves);
    fs::PutRecord(kTagExprStaffListScore, fs::OtherKey(5), Bytes(listed));
    const TInstruments staves(0);
    TScoreExpressions list;
    TScoreExpressionsLoad walk = Walk(1, 1, 4);
    walk.perStaff = true;
    walk.instruments = &staves;
    // An offset of 0 counts as above the top line: the row with processAbove off leaves its
    // expression at 0 alone, and the row with processBelow off does the same at -10.
    walk.kernel = &row.options;
    list.Load(walk);
    std::vector<Placed> expected;
    for (int s : row.copies) expected.push_back({s, 2, kExprOneStaff, 0});
    if (row.copies.empty()) expected.push_back({5, 2, 0});
    for (Placed& p : expected) p.flags = p.staff == 5 ? 0 : kExprOneStaff;
    std::vector<Placed> actual = Expressions(1);
    // The horizontal offset is blanked, so this test makes no claim about it.
    for (Placed& p : actual) p.hOffset = 0;
    EXPECT_EQ(actual, expected);
  }
}

// Snapping needs a short text in the dynamics category: "fff subito" has the category but is too
// long, and "dim." is short but has no category. Rescaling applies to all five records, whether
// they snap or not.
TEST_F(ScoreExpressionsTest, SnapMovesShortDynamicsAndRescaleMovesPositions) {
  FourStaves()
      .Expression({.measure = 1, .position = 768, .staff = 1, .hOffset = -20, .definition = 1})
      .Expression({.measure = 1, .position = 1000, .staff = 2, .hOffset = 100, .definition = 1})
      .Expression({.measure = 1, .staff = 3, .hOffset = -20, .definition = 4})
      .Expression({.measure = 1, .staff = 4, .hOffset = -20, .definition = 2})
      .Expression({.measure = 2, .position = 1024, .staff = 1, .flags = 0x3000, .hOffset = -20, .definition = 1})
      .Build();
  PutDynamicsCategory();
  TE2012->Load();
  TScoreExpressions list;
  TScoreExpressionsLoad walk = Walk(1, 2, 4);
  walk.snapDynamics = true;
  // The target is -14. An offset of -20 lies 6 away and snaps, while 100 lies 114 away, beyond the
  // distance of 70, and keeps its value.
  walk.snapOffset = -14;
  walk.snapDistance = 70;
  // Halves the positions: 768 becomes 384, 1000 becomes 500 and 1024 becomes 512.
  walk.factor = 0.5;
  list.Load(walk);
  EXPECT_EQ(Expressions(1), (std::vector<Placed>{{1, 1, kExprOneStaff, 384, -14},
                                                  {2, 1, kExprOneStaff, 500, 100},
                                                  {3, 4, kExprOneStaff, 0, -20},
                                                  {4, 2, kExprOneStaff, 0, -20}}))
      << "a two-letter dynamic snaps, one at 100 is too far, a long dynamic and dim. stay";
  EXPECT_EQ(Expressions(2), (std::vector<Placed>{{1, 1, 0x3000, 512, -20}}))
      << "a shape expression's definition is no text definition: it does not snap";
}

// With onlyDynamics on, "mf" and "dim." are taken as items in their own right, although "dim." has
// no category. "dim" without its period is not, so it joins as a follower when adjustOthers is on
// and is left out when it is off.
TEST_F(ScoreExpressionsTest, AlignmentTakesDynamicLikeTextsAndOthersAsFollowers) {
  struct Row {
    const char* what;
    bool adjustOthers;
    std::vector<std::pair<int, bool>> items;  // (definition, follower)
  } rows[] = {
      {"others follow", true, {{1, false}, {2, false}, {3, true}}},
      {"others refused with option 10 off", false, {{1, false}, {2, false}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FourStaves()
        .Expression({.measure = 1, .staff = 1, .vOffset = -60, .definition = 1})
        .Expression({.measure = 1, .position = 2048, .staff = 1, .vOffset = -60, .definition = 2})
        .Expression({.measure = 2, .staff = 1, .vOffset = -60, .definition = 3})
        .Build();
    PutDynamicsCategory();
    TE2012->Load();
    TAlignOptions options;
    options.textExpressions = true;
    options.alignBelow = true;
    options.alignAbove = true;
    options.onlyDynamics = true;
    options.adjustOthers = row.adjustOthers;
    TScoreExpressions list;
    TScoreExpressionsLoad walk = Walk(1, 2, 4);
    walk.options = &options;
    walk.staff = 1;
    list.Load(walk);
    std::vector<std::pair<int, bool>> items;
    for (const auto& item : list.Items) items.emplace_back(item->DyNumber(), item->Follower);
    EXPECT_EQ(items, row.items);
    EXPECT_EQ(list.Stats.BelowCount, 2) << "followers stay out of the statistics";
    // The list holds its items through a base type, so the cast is needed to reach ItemNumber,
    // which is the inci of the record in its measure.
    const auto& first = static_cast<const TScoreExpression&>(*list.Items[0]);
    EXPECT_EQ(first.ItemNumber, 0);
    EXPECT_EQ(first.Measure, 1);
    EXPECT_EQ(list.Items[1]->SortKey, 1500);
  }
}

// A staff's items read through the index of where each staff's expressions
// stand are the items the full walk collects: the same records in the same
// order, also the one of staff list 2 that the staff filter lets through on
// staff 2; an index of other measures, or a walk that moves incis, reads as
// without one.
TEST_F(ScoreExpressionsTest, TheIndexCollectsWhatTheFullWalkCollects) {
  // Staff 1 has records at incis 0 and 2 of measure 1, with one of staff 2 between them. The
  // record in measure 2 has flags 0 and so belongs to staff list 2, which is what makes staff 2
  // the interesting case.
  FourStaves()
      .Expression({.measure = 1, .staff = 1, .vOffset = -60, .definition = 1})
      .Expression({.measure = 1, .position = 1024, .staff = 2, .vOffset = -70, .definition = 4})
      .Expression({.measure = 1, .position = 2048, .staff = 1, .vOffset = -80, .definition = 2})
      .Expression({.measure = 2, .staff = 2, .flags = 0, .vOffset = -50, .definition = 1})
      .Expression({.measure = 3, .position = 512, .staff = 3, .vOffset = -90, .definition = 1})
      .Expression({.measure = 3, .position = 3072, .staff = 1, .vOffset = 20, .definition = 4})
      .Build();
  PutDynamicsCategory();
  TE2012->Load();
  TAlignOptions options;
  options.textExpressions = options.alignBelow = options.alignAbove = options.aboveBelowSeparately = true;
  // Runs the same walk with and without an index. The inci is part of each tuple, so equal results
  // mean the same records and not merely similar ones.
  const auto collect = [&](int staff, const TMeasureExpressionIndex* index) {
    TScoreExpressions list;
    TScoreExpressionsLoad walk = Walk(1, 3, 4);
    walk.options = &options;
    walk.staff = staff;
    walk.index = index;
    list.Load(walk);
    std::vector<std::tuple<int, int, int, bool>> items;  // measure, inci, definition, above
    for (const auto& item : list.Items)
      items.emplace_back(item->Measure, static_cast<const TScoreExpression&>(*item).ItemNumber, item->DyNumber(),
                         item->Above);
    return items;
  };
  const TMeasureExpressionIndex index(1, 3);
  const TMeasureExpressionIndex elsewhere(2, 2);
  // Staff 4 has no expressions, so the comparison also covers an empty result.
  for (int staff = 1; staff <= 4; ++staff) {
    SCOPED_TRACE(staff);
    const auto full = collect(staff, nullptr);
    EXPECT_EQ(collect(staff, &index), full);
    if (staff == 2) {
      EXPECT_EQ(full.size(), 2u) << "its own expression and the one of staff list 2";
      // With an index given, the walk finds only what the index holds: staff 2's record in measure
      // 1 is missed and the one in measure 2 is found. A caller has to pass an index that covers
      // the measures it walks.
      EXPECT_EQ(collect(staff, &elsewhere).size(), 1u) << "only measure 2 is indexed";
    }
  }
  // Incis takes the measure first and then the staff. It answers with an empty span both for a
  // staff without expressions and for a measure outside the indexed range.
  const std::span<const int> incis = index.Incis(1, 1);
  EXPECT_EQ(std::vector<int>(incis.begin(), incis.end()), (std::vector<int>{0, 2}));
  EXPECT_TRUE(index.Incis(1, 3).empty());
  EXPECT_TRUE(index.Incis(4, 1).empty());
  EXPECT_TRUE(index.Incis(0, 1).empty()) << "before the indexed measures";

  // Rescaling moves no inci but writes every record: the index is not used.
  TScoreExpressionsLoad rescale = Walk(1, 3, 4);
  rescale.staff = 1;
  rescale.factor = 2;
  // This index covers measure 2 alone. If the rescaling walk relied on it, the record in measure 3
  // would keep its position of 3072 instead of doubling to 6144.
  rescale.index = &elsewhere;
  TScoreExpressions list;
  list.Load(rescale);
  EXPECT_EQ(Expressions(3).back().position, 6144) << "measure 3 rescaled though the index lacks it";
}

// Items collected per staff slot from one document, written into another.
TEST_F(ScoreExpressionsTest, SavingIntoAnotherDocumentMapsTheDefinitions) {
  FourStaves()
      .Expression({.measure = 1, .staff = 1, .vOffset = -60, .definition = 1})
      .Expression({.measure = 2, .staff = 1, .vOffset = -60, .definition = 1})
      .Expression({.measure = 2, .position = 2048, .staff = 2, .vOffset = -60, .definition = 2})
      .Expression({.measure = 2, .staff = 2, .flags = 0x3000, .definition = 2})
      .Expression({.measure = 1, .staff = 3, .vOffset = -60, .definition = 1})  // below the region's slots
      .Build();
  // Loaded while the first score is still the current document; after the second Build the same
  // call would read the target's definitions.
  TTextExpressions2012 source;
  source.Load();
  const TInstruments staves(0);
  TScoreExpressions list;
  // Only slots 1 and 2 are walked, which keeps out the expression on staff 3. The three items left
  // are "mf" twice on staff 1 and "dim." once on staff 2.
  TScoreExpressionsLoad walk = Walk(1, 2, 2);
  walk.perStaff = true;
  walk.collectPerSlot = true;
  walk.instruments = &staves;
  list.Load(walk);
  ASSERT_EQ(list.Count(), 3) << "a shape expression joins a list only for alignment; staff 3 lies outside the region";
  // One that did: it has no text definition to map.
  list.Items.push_back(std::make_unique<TScoreExpression>(
      1, -1, [] {
        EDTScoreExpressionWrap shape{};
        shape.definition = 2;  // a shape definition, whatever text definition 2 is
        shape.staff = 2;
        shape.flags = 0x3000;
        return shape;
      }(), 0, nullptr, 0, nullptr));

  // The target already has "dim." as its definition 1, in the same font.
  ScoreBuilder()
      .Measures(4)
      .Staff("Violin")
      .Staff("Viola")
      .Staff("Cello")
      .TextExpression({.number = 1, .text = "dim.", .font = "Times New Roman", .size = 12})
      .Build();
  TTextExpressions2012 target;
  target.Load();
  // Measures and slots are carried over relative to the start of each region: measures 1 and 2
  // become 3 and 4, and slots 1 and 2 become 2 and 3. So "dim." from staff 2 in measure 2 lands on
  // staff 3 in measure 4, still at position 2048, with its definition changed from 2 to 1.
  list.Save(Region(3, 4, 2, 3), source, target);
  EXPECT_TRUE(Expressions(1).empty());
  EXPECT_TRUE(Expressions(2).empty());
  EXPECT_EQ(Expressions(3), (std::vector<Placed>{{2, 2, kExprOneStaff}}));
  EXPECT_EQ(Expressions(4), (std::vector<Placed>{{2, 2, kExprOneStaff}, {3, 1, kExprOneStaff, 2048}}))
      << "\"mf\" made once as definition 2 and reused; \"dim.\" found; the shape expression stays home";
  EXPECT_EQ(target.Count(), 2);
  for (uint16_t measure : {1, 2, 3, 4}) {
    SCOPED_TRACE(measure);
    // Saving also has to set the measure's flag; here it is on for measures 3 and 4, which
    // received expressions, and off for 1 and 2.
    EXPECT_EQ((Stored<EDTMeasureSpec2014>(kTagMeasureSpec, fs::OtherKey(measure)).flags & kMeasureHasExpressions) != 0,
              measure >= 3);
  }
}

TEST_F(ScoreExpressionsTest, SavingWithinADocumentKeepsShapeExpressions) {
  FourStaves().Build();
  TTextExpressions2012 definitions;
  definitions.Load();
  TScoreExpressions list;
  // The braces around kExprOneStaff make it an int, so both pairs have the same type, which the
  // list in the loop needs. Definition 6 is not among the four text definitions, and the flags
  // 0x3000 mark it as a shape's.
  for (auto [definition, flags] : {std::pair{6, 0x3000}, std::pair{2, int{kExprOneStaff}}}) {
    EDTScoreExpressionWrap record{};
    record.definition = static_cast<int16_t>(definition);
    record.flags = static_cast<uint16_t>(flags);
    record.vOffset = 12;
    list.Items.push_back(std::make_unique<TScoreExpression>(0, -1, record, 0, nullptr, 1, nullptr));
  }
  // The same definitions serve as source and target. The items were made with measure 0 and slot
  // 1, counted from the region's start, so they land in measure 3 on staff 4.
  list.Save(Region(3, 3, 3, 4), definitions, definitions);
  EXPECT_EQ(Expressions(3), (std::vector<Placed>{{4, 6, 0x3000}, {4, 2, kExprOneStaff}}))
      << "the shape expression keeps its definition; the text definition maps onto itself";
  // Still the four definitions of FourStaves: saving has added none for either item.
  EXPECT_EQ(definitions.Count(), 4);
}

}  // namespace
