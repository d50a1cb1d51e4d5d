// The smart-shape cache: when it reloads and when it keeps itself, what it
// checks, and the questions and edits that go through it.
#include <gtest/gtest.h>

#include <finale_standin.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/entry_geometry.h"
#include "host/fx_records.h"
#include "model/smart_shape_records.h"
#include "model/smart_shapes.h"
#include "smart_shape_fixture.h"

namespace {

using testkit::EntryAssignments;
using testkit::MeasureAssignments;

template <typename T>
T V(T value) {
  return value;
}

// ---- reloading and keeping ------------------------------------------------------

class SmartShapeCacheTest : public SmartShapeTest {
 protected:
  // `count` hairpins on staff 1 of a 20-measure score, three a measure from
  // measure 1 on, numbered 1, 2, 3 ... so that the cache lists them in number
  // order; then the `others`.
  static void BuildHairpins(int count, const std::vector<scoredoc::SmartShape>& others = {}) {
    testkit::ScoreBuilder b = Score(20);
    for (int k = 1; k <= count; ++k) {
      const int measure = 1 + (k - 1) / 3;
      b.SmartShape(Shape(k, kShapeCrescendo, 1, measure, 0, measure, 3072));
    }
    for (const scoredoc::SmartShape& shape : others) b.SmartShape(shape);
    b.Build();
  }
  // A tool makes a decrescendo on staff 1 in the measure, with a new number
  // (returned; 0 where it could not) and its measure assignment.
  static int MakeDecrescendo(int measure) {
    EDTSmartShapeNative record{};
    record.type = kShapeDecrescendo;
    record.start.endPoint = {1, static_cast<int16_t>(measure), 0};
    record.end.endPoint = {1, static_cast<int16_t>(measure), 1024};
    int number = 65535;
    if (!fx_createsmartshape(number, record)) return 0;
    CreateMeasureAssignmentRecordsAndCenterShapes(record, number);
    return number;
  }
  // Moves every shape's start up by one EVPU in the document: a change that
  // passes a check, which then copies it into the cache.
  static void NudgeEveryShape(int count) {
    for (int k = 1; k <= count; ++k) {
      EDTSmartShapeNative record = testkit::ShapeRecord(k).value();
      record.start.endPointAdj.vOffset = static_cast<int16_t>(record.start.endPointAdj.vOffset + 1);
      testkit::PutShapeRecord(k, record);
    }
  }
  // The 0-based indexes whose cached copy has taken the nudge.
  static std::vector<int> CheckedIndexes() {
    std::vector<int> checked;
    for (int i = 0; i < SmS.Count(); ++i)
      if (SmS.Get(i).Record.start.endPointAdj.vOffset == 1) checked.push_back(i);
    return checked;
  }
};

TEST_F(SmartShapeCacheTest, TheFirstUpdateLoadsAndALaterOneReloadsOnlyWhenItMust) {
  BuildHairpins(30);  // measures 1 to 10
  SmS.Update(1, 20);
  EXPECT_EQ(SmS.Count(), 30) << "the first update loads: no title kept, nothing cached";
  EXPECT_EQ(SmS.DocumentTitle, "Finale - [Shapes]");
  EXPECT_EQ(SmS.FirstMeasure, 1);
  EXPECT_EQ(SmS.LastMeasure, 20);
  EXPECT_EQ(SmS.HighestNumber, 30);
  const TExpression* first = SmS.Items[0].get();

  SmS.Update(3, 10);
  EXPECT_EQ(SmS.Items[0].get(), first) << "inside the cached range: kept";
  EXPECT_EQ(SmS.FirstMeasure, 1);
  EXPECT_EQ(SmS.LastMeasure, 20);

  SmS.Update(5, 0);
  EXPECT_NE(SmS.Items[0].get(), first) << "to the end lies beyond measure 20: reloaded";
  EXPECT_EQ(SmS.FirstMeasure, 5);
  EXPECT_EQ(SmS.LastMeasure, INT_MAX);
  EXPECT_EQ(SmS.Count(), 18) << "the hairpins of measures 5 to 10";

  first = SmS.Items[0].get();
  SmS.Update(4, 8);
  EXPECT_NE(SmS.Items[0].get(), first) << "measure 4 lies before the cached range: reloaded";
  EXPECT_EQ(SmS.FirstMeasure, 4);

  // Another document in front: its title differs.
  first = SmS.Items[0].get();
  const finale_standin::DocumentId shapes = *finale_standin::CurrentDocument();
  finale_standin::NewDocument(u"Other");
  finale_standin::SetCurrentDocument(shapes);
  SmS.Update(5, 6);
  EXPECT_EQ(SmS.Items[0].get(), first) << "the same document again";
  finale_standin::CloseDocument(shapes);
  Score(3).Title("Shapes 2").SmartShape(Shape(1, kShapeDecrescendo, 2, 1, 0, 1, 9)).Build();
  SmS.Update(5, 6);
  EXPECT_EQ(SmS.DocumentTitle, "Finale - [Shapes 2]");
  EXPECT_EQ(SmS.Count(), 0) << "the other document has no shapes in measures 5 to 6";
}

TEST_F(SmartShapeCacheTest, AKeptCacheChecksTheShapesOfTheRangeAndOneInTwentyOfTheOthers) {
  struct Row {
    int shapes;
    int first, last;  // the requested range
    std::vector<int> checked;
  } rows[] = {
      {39, 20, 20, {}},  // every one: filled in below
      {40, 20, 20, {}},  // 1, 3, 5 ... 39
      {40, 2, 2, {}},    // 1, 3, 5 ... and 3, 4, 5 (measure 2)
  };
  for (int i = 0; i < 39; ++i) rows[0].checked.push_back(i);
  for (int i = 1; i < 40; i += 2) rows[1].checked.push_back(i);
  rows[2].checked = rows[1].checked;
  rows[2].checked.insert(rows[2].checked.begin() + 2, 4);  // 1, 3, 4, 5, 7 ...
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.shapes) + " shapes, measures " + std::to_string(row.first) + ".." +
                 std::to_string(row.last));
    BuildHairpins(row.shapes);
    SmS.Update(1, 20);
    NudgeEveryShape(row.shapes);
    SmS.Update(row.first, row.last);
    ASSERT_EQ(SmS.Count(), row.shapes);
    EXPECT_EQ(SmS.LastMeasure, 20) << "kept";
    EXPECT_EQ(CheckedIndexes(), row.checked);
    SmS = TSmartShapes{};
    for (finale_standin::DocumentId doc : finale_standin::Documents()) finale_standin::CloseDocument(doc);
  }
}

TEST_F(SmartShapeCacheTest, AShapeMovedToAnotherMeasureReloadsTheCachedRange) {
  BuildHairpins(12);
  SmS.Update(1, 20);
  SmS.Update(2, 3);  // now the title is kept
  const TExpression* first = SmS.Items[0].get();
  // The user drags the hairpin of measure 2 (shape 4) to measure 9.
  EDTSmartShapeNative moved = testkit::ShapeRecord(4).value();
  moved.start.endPoint.measure = moved.end.endPoint.measure = 9;
  testkit::PutShapeRecord(4, moved);
  SmS.Update(2, 3);
  EXPECT_NE(SmS.Items[0].get(), first) << "reloaded";
  EXPECT_EQ(SmS.FirstMeasure, 1) << "the cached range, not the requested one";
  EXPECT_EQ(SmS.LastMeasure, 20);
  EXPECT_EQ(SmS.Count(), 12);
}

TEST_F(SmartShapeCacheTest, LoadRestAppendsShapesCreatedAnywhereAndAnEmptyRangeKeepsTheHighestNumber) {
  BuildHairpins(6);  // measures 1 and 2
  SmS.Update(1, 5);
  EXPECT_EQ(SmS.HighestNumber, 6);
  // A tool creates a hairpin in measure 15, outside the cached range.
  ASSERT_EQ(MakeDecrescendo(15), 7);
  SmS.Update(2, 4);
  ASSERT_EQ(SmS.Count(), 7);
  EXPECT_EQ(SmS.Get(6).Number, 7);
  EXPECT_EQ(SmS.Get(6).Measure, 15);
  EXPECT_EQ(SmS.HighestNumber, 7);
  EXPECT_EQ(SmS.LoadRest(), 0) << "nothing newer";

  SmS.LoadAll(16, 20);
  EXPECT_EQ(SmS.Count(), 0);
  EXPECT_EQ(SmS.HighestNumber, 7) << "no assignment in measures 16 to 20";
  SmS.LoadAll(3, 0);
  EXPECT_EQ(SmS.Count(), 1) << "measure 15's hairpin";
  EXPECT_EQ(SmS.LastMeasure, INT_MAX);
}

TEST_F(SmartShapeCacheTest, AShapeDeletedUnderItsAssignmentsMakesNoShapeCachedTwice) {
  // Hairpin 6 goes from the document while its measure assignment stays (as
  // when a tool deletes a slur's record): the reload's highest number cannot
  // start from it, and the next kept cache walks from the first shape again.
  BuildHairpins(6);
  ASSERT_TRUE(fx_deleteother(kTagSmartShape, 6, 0));
  SmS.Update(1, 5);
  ASSERT_EQ(SmS.Count(), 5);
  SmS.Update(2, 4);
  ASSERT_EQ(SmS.Count(), 5) << "every shape once";
  for (int i = 0; i < SmS.Count(); ++i) EXPECT_EQ(SmS.Get(i).Number, i + 1);
  EXPECT_EQ(SmS.HighestNumber, 5);
  // A shape made later still joins the cache.
  EDTSmartShapeNative record{};
  record.type = kShapeDecrescendo;
  record.start.endPoint = {1, 15, 0};
  record.end.endPoint = {1, 15, 1024};
  int number = 65535;
  ASSERT_TRUE(fx_createsmartshape(number, record));
  SmS.Update(2, 4);
  ASSERT_EQ(SmS.Count(), 6);
  EXPECT_EQ(SmS.Get(5).Number, number);
}

// Once a shape holds 0xFFFD, Finale numbers a new shape with the lowest free
// number, below every number the cache has seen: the next Update still finds
// it, wherever it lies. Where a cached shape that left the document had that
// number (its item not checked: outside the range, and not one of the twenty
// checked of 45), the cached range is read again.
TEST_F(SmartShapeCacheTest, AShapeMadeBelowTheHighestNumberJoinsAtTheNextUpdate) {
  struct Row {
    const char* what;
    int hairpins;  // numbered 1, 2 ... as BuildHairpins makes them
    int deleted;   // a hairpin whose record goes before the new shape is made; 0: none
    int number;    // the new shape's
  } rows[] = {
      {"a number no cached shape had", 6, 0, 7},
      {"the number of a cached shape that left the document", 45, 3, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BuildHairpins(row.hairpins, {Shape(0xFFFD, kShapeDecrescendo, 2, 20, 0, 20, 3072)});
    SmS.Update(1, 20);
    ASSERT_EQ(SmS.HighestNumber, 0xFFFD);
    if (row.deleted != 0) {
      ASSERT_TRUE(fx_deleteother(kTagSmartShape, row.deleted, 0));
    }
    ASSERT_EQ(MakeDecrescendo(18), row.number);

    SmS.Update(16, 17);
    std::vector<int> measures;  // of the cached items numbered so
    for (int i = 0; i < SmS.Count(); ++i)
      if (SmS.Get(i).Number == row.number) measures.push_back(SmS.Get(i).Start().measure);
    EXPECT_EQ(measures, std::vector<int>{18});
    EXPECT_EQ(SmS.Count(), row.hairpins + 2 - (row.deleted != 0 ? 1 : 0));
    EXPECT_EQ(SmS.LoadRest(), 0) << "nothing cached twice";
  }
}

TEST_F(SmartShapeCacheTest, ShapesNumberedAbove32767AreCachedByTheirNumberOnce) {
  // Shape numbers run to 65534; the assignments keep them in a 16-bit word.
  testkit::ScoreBuilder b = Score(20);
  b.SmartShape(Shape(40000, kShapeCrescendo, 1, 1, 0, 1, 3072));
  b.SmartShape(Shape(65534, kShapeDecrescendo, 1, 2, 0, 2, 3072));
  b.Build();
  SmS.LoadAll(1, 5);
  ASSERT_EQ(SmS.Count(), 2);
  EXPECT_EQ(SmS.Get(0).Number, 40000);
  EXPECT_EQ(SmS.Get(1).Number, 65534);
  EXPECT_EQ(SmS.HighestNumber, 65534);
  EXPECT_EQ(SmS.LoadRest(), 0) << "no shape cached twice";
  EXPECT_EQ(SmS.Count(), 2);
}

// ---- questions and edits ------------------------------------------------------------

// Staff 1: hairpin 1 from measure 2 to 4, hairpin 2 in measure 4 whose start
// position is 4 (the number of entry 4), slur 3 (above, fixed) from entry 3 to
// entry 4, slur 4 (below, fixed) from entry 4 to entry 6. Staff 2: slur 5
// from entry 10 to itself, glissandi 6 (type 25, entry 11 to 12) and 7
// (type 26, entry 12 to 13) ending on the note with identifier 1, line 8 in
// measures 6 to 7, and hairpin 9 from entry 14 to entry 15.
class SmartShapeQueriesTest : public SmartShapeTest {
 protected:
  void SetUp() override {
    SmartShapeTest::SetUp();
    Build();
  }
  static void Build() {
    Score()
        .SmartShape(Shape(1, kShapeCrescendo, 1, 2, 512, 4, 1024, -40, -50))
        .SmartShape(Shape(2, kShapeDecrescendo, 1, 4, 4, 4, 2048))
        .SmartShape(EntryShape(3, kShapeSlurAbove, 1, 3, 3, 4, 4))
        .SmartShape(EntryShape(4, kShapeSlurBelow, 1, 4, 4, 6, 6))
        .SmartShape(EntryShape(5, kShapeSlur, 2, 2, 10, 2, 10))
        .SmartShape(EntryShape(6, kShapeGlissando, 2, 3, 11, 4, 12))
        .SmartShape(EntryShape(7, kShapeGlissandoLine, 2, 4, 12, 5, 13))
        .SmartShape(Shape(8, kShapeCustomLine, 2, 6, 0, 7, 1024, 30, 10))
        .SmartShape(EntryShape(9, kShapeCrescendo, 2, 6, 14, 7, 15))
        .Build();
    for (int glissando : {6, 7}) {
      EDTSmartShapeNative record = testkit::ShapeRecord(glissando).value();
      record.endNoteID = 1;
      testkit::PutShapeRecord(glissando, record);
    }
    SmS.LoadAll(1, 0);
  }
  // The cache's 1-based index of a shape.
  static int IndexOf(int number) {
    for (int i = 0; i < SmS.Count(); ++i)
      if (SmS.Get(i).Number == number) return i + 1;
    return 0;
  }
};

TEST_F(SmartShapeQueriesTest, QuestionsAboutWhatStartsEndsOrSpansWhere) {
  ASSERT_EQ(SmS.Count(), 9);
  struct Row {
    const char* what;
    std::function<int()> ask;
    int expected;
  } rows[] = {
      {"a hairpin covers its start", [] { return SmS.HasMAShape(2, 1, 512, kShapeCrescendo); }, 1},
      {"not before it", [] { return SmS.HasMAShape(2, 1, 511, kShapeCrescendo); }, 0},
      {"an inner measure", [] { return SmS.HasMAShape(3, 1, 0, kShapeCrescendo); }, 1},
      {"its end", [] { return SmS.HasMAShape(4, 1, 1024, kShapeCrescendo); }, 1},
      {"not after it", [] { return SmS.HasMAShape(4, 1, 1025, kShapeCrescendo); }, 0},
      {"another staff", [] { return SmS.HasMAShape(3, 2, 0, kShapeCrescendo); }, 0},
      {"another type", [] { return SmS.HasMAShape(3, 1, 0, kShapeDecrescendo); }, 0},
      {"never an entry-attached shape", [] { return SmS.HasMAShape(4, 2, 14, kShapeCrescendo); }, 0},
      {"a shape spans the measure", [] { return SmS.ExistInMeasure(3, 1); }, 1},
      {"any type", [] { return SmS.ExistInMeasure(7, 2); }, 1},
      {"none", [] { return SmS.ExistInMeasure(1, 1); }, 0},
      {"a glissando starts", [] { return SmS.StartGliss(11); }, 1},
      {"type 26 is a glissando", [] { return SmS.StartGliss(12); }, 1},
      {"a slur is not", [] { return SmS.StartGliss(10); }, 0},
      {"a glissando ends on the note", [] { return SmS.EndGliss(12, 1); }, IndexOf(6)},
      {"type 26 ends", [] { return SmS.EndGliss(13, 1); }, IndexOf(7)},
      {"on another note", [] { return SmS.EndGliss(12, 2); }, 0},
      {"one slur ends, one starts", [] { return SmS.GetNetSlurs(4); }, 0},
      {"a slur starts", [] { return SmS.GetNetSlurs(3); }, 1},
      {"a slur ends", [] { return SmS.GetNetSlurs(6); }, -1},
      {"a slur starts and ends at the entry", [] { return SmS.GetNetSlurs(10); }, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.ask(), row.expected);
  }
}

TEST_F(SmartShapeTest, AMeasureAttachedShapeIsNoSlurOrGlissandoOfAnEntry) {
  // Measure-attached slurs and glissandi whose positions happen to be the
  // numbers of entries 3 to 6; entry-attached ones from entry 11 on.
  Score()
      .SmartShape(Shape(1, kShapeSlurAbove, 1, 3, 3, 4, 4))
      .SmartShape(Shape(2, kShapeSlur, 1, 4, 4, 5, 5))
      .SmartShape(Shape(3, kShapeGlissando, 1, 5, 5, 6, 6))
      .SmartShape(Shape(4, kShapeGlissandoLine, 1, 5, 5, 6, 6))
      .SmartShape(EntryShape(5, kShapeSlur, 2, 3, 11, 4, 12))
      .SmartShape(EntryShape(6, kShapeGlissando, 2, 4, 12, 5, 13))
      .Build();
  for (int glissando : {3, 4, 6}) {
    EDTSmartShapeNative record = testkit::ShapeRecord(glissando).value();
    record.endNoteID = 1;
    testkit::PutShapeRecord(glissando, record);
  }
  SmS.LoadAll(1, 0);
  ASSERT_EQ(SmS.Count(), 6);
  // The number of the glissando EndGliss finds ending at the entry on note 1.
  static constexpr auto EndingGlissando = [](int32_t entry) {
    const int index = SmS.EndGliss(entry, 1);
    return index > 0 ? SmS.Get(index - 1).Number : 0;
  };
  struct Row {
    const char* what;
    std::function<int()> ask;
    int expected;
  } rows[] = {
      {"no slur starts at entry 3", [] { return SmS.GetNetSlurs(3); }, 0},
      {"none ends or starts at entry 4", [] { return SmS.GetNetSlurs(4); }, 0},
      {"none ends at entry 5", [] { return SmS.GetNetSlurs(5); }, 0},
      {"no glissando starts at entry 5", [] { return SmS.StartGliss(5); }, 0},
      {"none ends at entry 6", [] { return EndingGlissando(6); }, 0},
      {"an entry-attached slur starts", [] { return SmS.GetNetSlurs(11); }, 1},
      {"and ends", [] { return SmS.GetNetSlurs(12); }, -1},
      {"an entry-attached glissando starts", [] { return SmS.StartGliss(12); }, 1},
      {"and ends", [] { return EndingGlissando(13); }, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.ask(), row.expected);
  }
}

TEST_F(SmartShapeQueriesTest, EditsChangeTheCachedCopyAndTheDocumentTogether) {
  struct Row {
    const char* what;
    std::function<void()> edit;
    std::function<void()> check;
  } rows[] = {
      {"hairpins of a staff and measure leave for staff 32000", [] { SmS.DeleteHairpins(1, 2); },
       [] {
         EXPECT_EQ(V(SmS.Get(IndexOf(1) - 1).Record.start.endPoint.staff), 32000);
         EXPECT_EQ(V(testkit::ShapeRecord(1)->start.endPoint.staff), 32000);
         EXPECT_EQ(V(testkit::ShapeRecord(1)->end.endPoint.staff), 32000);
         EXPECT_EQ(V(testkit::ShapeRecord(2)->start.endPoint.staff), 1) << "it starts in measure 4";
       }},
      {"a fixed slur at its start entry follows the notes", [] { SmS.UnfreezeNoteAttachedSlurs(1, 3, 3); },
       [] {
         EXPECT_EQ(SmS.Get(IndexOf(3) - 1).Type(), kShapeSlur);
         EXPECT_EQ(V(testkit::ShapeRecord(3)->type), kShapeSlur);
         EXPECT_EQ(V(testkit::ShapeRecord(4)->type), kShapeSlurBelow);
       }},
      {"not at another measure", [] { SmS.UnfreezeNoteAttachedSlurs(1, 4, 3); },
       [] { EXPECT_EQ(V(testkit::ShapeRecord(3)->type), kShapeSlurAbove); }},
      {"fixed slurs ending or starting at the entry are erased with their assignments",
       [] {
         SmS.DeleteNoteAttachedSlurs(4);
         SmS.DeleteNoteAttachedSlurs(4);  // the cached items stay; a second erase finds nothing
       },
       [] {
         EXPECT_FALSE(testkit::ShapeRecord(3).has_value());
         EXPECT_FALSE(testkit::ShapeRecord(4).has_value());
         EXPECT_TRUE(testkit::ShapeRecord(2).has_value()) << "a hairpin whose start position is 4";
         for (int m = 1; m <= 8; ++m)
           for (const auto& [shape, center] : MeasureAssignments(m)) {
             EXPECT_NE(shape, 3) << m;
             EXPECT_NE(shape, 4) << m;
           }
         for (int32_t entry : {3, 4, 6}) EXPECT_TRUE(EntryAssignments(entry).empty()) << entry;
         EXPECT_EQ(SmS.Count(), 9) << "until the next reload";
       }},
      {"hairpins in the region get their width, lose bit 0 and are saved",
       [] {
         EREGION region = finale_standin::DocumentRegion();
         region.start.measure = 4;
         region.end.measure = 5;
         region.end.slot = 1;
         SmS.SetHairpins(region, true, 48);
       },
       [] {
         const EDTSmartShapeNative hairpin = testkit::ShapeRecord(1).value();  // ends in measure 4
         EXPECT_EQ(V(hairpin.start.controlPoint.first.height), 48);
         EXPECT_EQ(V(hairpin.end.controlPoint.first.height), 48);
         EXPECT_EQ(V(hairpin.shapeControl.first.height), 48);
         EXPECT_EQ(V(testkit::ShapeRecord(2)->shapeControl.first.height), 48);
         EXPECT_EQ(V(testkit::ShapeRecord(9)->shapeControl.first.height), 0) << "staff 2 lies outside";
         EXPECT_EQ(SmS.Get(IndexOf(1) - 1).Record.end.controlPoint.first.height, 48);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.edit();
    row.check();
    for (finale_standin::DocumentId doc : finale_standin::Documents()) finale_standin::CloseDocument(doc);
    Build();
  }
}

TEST_F(SmartShapeQueriesTest, SetHairpinsClearsTheHorizontalBitOnlyWhenAsked) {
  for (int number : {1, 2}) {
    EDTSmartShapeNative record = testkit::ShapeRecord(number).value();
    record.flags = 0x8201;
    testkit::PutShapeRecord(number, record);
  }
  SmS.LoadAll(1, 8);
  const EREGION all = finale_standin::DocumentRegion();
  SmS.SetHairpins(all, false, 30);
  EXPECT_EQ(V(testkit::ShapeRecord(1)->flags), 0x8201);
  SmS.SetHairpins(all, true, 0);
  EXPECT_EQ(V(testkit::ShapeRecord(1)->flags), 0x8200);
  EXPECT_EQ(V(testkit::ShapeRecord(2)->flags), 0x8200);
  EXPECT_EQ(V(testkit::ShapeRecord(2)->shapeControl.first.height), 30) << "a width of 0 keeps the width";
  EXPECT_EQ(V(testkit::ShapeRecord(3)->flags), 0x0000) << "slurs are no hairpins";
}

TEST_F(SmartShapeQueriesTest, CalcOtherMakesTheStaffsHairpinsAndLinesAlignmentItems) {
  const EREGION all = finale_standin::DocumentRegion();
  SmS.CalcOther(1, 8, all, 0, 1, true, false, true, false, 6);
  const int reference = 0 * 24 - 6 - 12;
  for (int i = 0; i < SmS.Count(); ++i) {
    const TSmartShape& shape = SmS.Get(i);
    SCOPED_TRACE(shape.Number);
    const bool takesPart = shape.Number == 1 || shape.Number == 2;
    EXPECT_EQ(shape.Follower, !takesPart);
    if (takesPart) {
      EXPECT_EQ(shape.ReferenceHeight, reference);
    }
  }
  // Both hairpins count as below: the reference -18 does not lie below their
  // start's height (-40 - 18 and 0 - 18).
  EXPECT_FALSE(SmS.Get(IndexOf(1) - 1).Above);
  EXPECT_EQ(SmS.Stats.BelowCount + SmS.Stats.AboveCount, 2);
  EXPECT_EQ(SmS.Stats.AboveSum + SmS.Stats.BelowSum, (-40 - 50) / 2 + reference + 0 + reference);

  // Staff 2 with lines: line 8 and the entry-attached hairpin 9, which takes
  // the height of its start entry.
  SmS.CalcOther(1, 8, all, 1, 2, true, true, false, false, 0);
  const TSmartShape& line = SmS.Get(IndexOf(8) - 1);
  const TSmartShape& hairpin = SmS.Get(IndexOf(9) - 1);
  EXPECT_FALSE(line.Follower);
  EXPECT_EQ(line.ReferenceHeight, 24 - 12);
  EXPECT_FALSE(line.Above) << "no above test";
  EXPECT_FALSE(hairpin.Follower);
  int32_t position = -1;
  const int entryHeight = GetEntryY(2, 6, 14, false, nullptr, &position, true);
  EXPECT_NE(entryHeight, 0);
  EXPECT_EQ(hairpin.ReferenceHeight, entryHeight);
  EXPECT_TRUE(SmS.Get(IndexOf(6) - 1).Follower) << "a glissando of type 25 is no line";
  EXPECT_FALSE(SmS.Get(IndexOf(7) - 1).Follower) << "type 26 is a line here";

  // A region of measure 1 only: hairpin 1 (measures 2 to 4) is not placed.
  EREGION first = all;
  first.end.measure = 1;
  SmS.CalcOther(1, 8, first, 0, 1, true, false, true, false, 6);
  EXPECT_TRUE(SmS.Get(IndexOf(1) - 1).Follower);
  EXPECT_EQ(SmS.Stats.BelowCount + SmS.Stats.AboveCount, 0);
}

// ---- writing a cached shape back ------------------------------------------------------

// A hairpin from entry 1 (measure 1) to entry 2 (measure 2) on staff 1,
// cached; then Finale changes its record (`host`), and an edit through the
// cache changes the cached copy and writes it (`edit`). What is written is the
// record as Finale left it with the edit's changes in it, and the cached copy
// is what was written. Opening width 36, both ends at -40, flags 0x8201.
TEST_F(SmartShapeTest, AWriteThroughTheCacheChangesOnlyWhatTheEditChanged) {
  static constexpr uint16_t kStartAligned = 0x400D;
  static constexpr uint16_t kEndAligned = 0x400C;
  struct Row {
    const char* what;
    std::function<void(EDTSmartShapeNative&)> host;
    std::function<void(TSmartShape&)> edit;
    std::function<void(const EDTSmartShapeNative&)> check;
  } rows[] = {
      {"an end Finale moved to a copy of its entry on staff 2 stays; the alignment's fields change",
       [](EDTSmartShapeNative& r) { r.end.endPoint = {2, 2, 10}; },
       [](TSmartShape& shape) { shape.SetY(-60, 1, 2); },
       [](const EDTSmartShapeNative& r) {
         EXPECT_EQ(V(r.end.endPoint.staff), 2);
         EXPECT_EQ(V(r.end.endPoint.measure), 2);
         EXPECT_EQ(V(r.end.endPoint.position), 10);
         EXPECT_EQ(V(r.start.endPoint.position), 1);
         EXPECT_EQ(V(r.start.endPointAdj.vOffset), -60);
         EXPECT_EQ(V(r.end.endPointAdj.vOffset), -60);
         EXPECT_EQ(V(r.start.endPointAdj.context), kStartAligned);
         EXPECT_EQ(V(r.end.endPointAdj.context), kEndAligned);
         EXPECT_EQ(V(r.flags), 0x8200);
       }},
      {"a flag word takes only the bits the edit changed",
       [](EDTSmartShapeNative& r) { r.flags = 0x8203; },
       [](TSmartShape& shape) { shape.SetY(-60, 1, 2); },
       [](const EDTSmartShapeNative& r) { EXPECT_EQ(V(r.flags), 0x8202); }},
      {"a field the edit left keeps Finale's value, one both changed takes the edit's",
       [](EDTSmartShapeNative& r) {
         r.start.controlPoint.first.height = 48;
         r.start.endPointAdj.vOffset = 12;
       },
       [](TSmartShape& shape) { shape.SetY(-60, 1, 2); },
       [](const EDTSmartShapeNative& r) {
         EXPECT_EQ(V(r.start.controlPoint.first.height), 48);
         EXPECT_EQ(V(r.end.controlPoint.first.height), 36);
         EXPECT_EQ(V(r.start.endPointAdj.vOffset), -60);
       }},
      {"an end's position the edit changed is written whole",
       [](EDTSmartShapeNative& r) { r.end.endPoint.position = 0x20000; },
       [](TSmartShape& shape) { shape.Record.end.endPoint.position = 0x10005; },
       [](const EDTSmartShapeNative& r) { EXPECT_EQ(V(r.end.endPoint.position), 0x10005); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    scoredoc::SmartShape hairpin = EntryShape(1, kShapeDecrescendo, 1, 1, 1, 2, 2);
    hairpin.startHeight = hairpin.endHeight = -40;
    hairpin.width = 36;
    hairpin.flags = 0x8201;
    Score().SmartShape(hairpin).Build();
    SmS.LoadAll(1, 8);
    ASSERT_EQ(SmS.Count(), 1);
    EDTSmartShapeNative moved = testkit::ShapeRecord(1).value();
    row.host(moved);
    testkit::PutShapeRecord(1, moved);
    TSmartShape& shape = SmS.Get(0);
    row.edit(shape);
    ASSERT_TRUE(shape.Save());
    const EDTSmartShapeNative written = testkit::ShapeRecord(1).value();
    row.check(written);
    EXPECT_EQ(std::memcmp(&shape.Record, &written, sizeof written), 0) << "the cached copy is what was written";
    for (finale_standin::DocumentId doc : finale_standin::Documents()) finale_standin::CloseDocument(doc);
    SmS = TSmartShapes{};
  }
}

TEST_F(SmartShapeTest, AShapeGoneFromTheDocumentIsNotWrittenBack) {
  Score().SmartShape(Shape(1, kShapeCrescendo, 1, 2, 0, 3, 1024)).Build();
  SmS.LoadAll(1, 8);
  ASSERT_EQ(SmS.Count(), 1);
  EDTSmartShape(1).FullErase(1);
  TSmartShape& shape = SmS.Get(0);
  shape.SetY(-60, 1, 8);
  EXPECT_FALSE(shape.Save());
  EXPECT_FALSE(testkit::ShapeRecord(1).has_value());
}

// ---- one cached shape -------------------------------------------------------------------

TEST(SmartShapeItem, StraightenPutsBothEndsAtOneHeight) {
  struct Row {
    int mode, start, end, expected;
  } rows[] = {
      {0, 30, -12, 30}, {1, 30, -12, -12}, {2, 7, 0, 3}, {2, -7, 0, -3}, {5, 30, -12, 30}, {5, -12, 30, -12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.mode) + ": " + std::to_string(row.start) + "/" + std::to_string(row.end));
    EDTSmartShapeNative record{};
    record.start.endPointAdj.vOffset = static_cast<int16_t>(row.start);
    record.end.endPointAdj.vOffset = static_cast<int16_t>(row.end);
    TSmartShape shape(1, record);
    shape.Straighten(row.mode);
    EXPECT_EQ(V(shape.Record.start.endPointAdj.vOffset), row.expected);
    EXPECT_EQ(V(shape.Record.end.endPointAdj.vOffset), row.expected);
  }
}

TEST(SmartShapeItem, GetYAndSetYSeeTheEndsInsideTheMeasures) {
  struct Row {
    const char* what;
    bool entries;
    int first, last;
    int y;                  // GetY before
    int start, end;         // offsets after SetY(20)
    uint16_t startContext, endContext;
  } rows[] = {
      {"both ends inside", true, 3, 4, (30 - 12) / 2, 20, 20, 0x400D, 0x400C},
      {"only the start inside", true, 1, 3, 30, 20, -12, 0x400D, 0},
      {"only the end inside", true, 4, 8, -12, 30, 20, 0, 0x400C},
      {"measure-attached ends keep their context", false, 3, 4, (30 - 12) / 2, 20, 20, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EDTSmartShapeNative record{};
    record.flags = 0x8201;
    record.flags2 = row.entries ? kShapeEntryAttached : 0;
    record.start.endPoint = {1, 3, 5};
    record.end.endPoint = {1, 4, 6};
    record.start.endPointAdj.vOffset = 30;
    record.end.endPointAdj.vOffset = -12;
    TSmartShape shape(1, record);
    EXPECT_TRUE(shape.Above);
    EXPECT_EQ(shape.GetY(row.first, row.last), row.y);
    shape.SetY(20, row.first, row.last);
    EXPECT_EQ(V(shape.Record.flags), 0x8200);
    EXPECT_EQ(V(shape.Record.start.endPointAdj.vOffset), row.start);
    EXPECT_EQ(V(shape.Record.end.endPointAdj.vOffset), row.end);
    EXPECT_EQ(V(shape.Record.start.endPointAdj.context), row.startContext);
    EXPECT_EQ(V(shape.Record.end.endPointAdj.context), row.endContext);
  }
}

}  // namespace
