// Smart-shape records: the assignments a new shape gets, erasing a shape with
// everything that points at it, and copying measure-attached shapes to
// another staff.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/record_places.h>

#include <string>
#include <utility>
#include <vector>

#include "model/smart_shape_records.h"
#include "smart_shape_fixture.h"

namespace {

using testkit::CenterShapes;
using testkit::EntryAssignments;
using testkit::MeasureAssignments;
using Marks = std::vector<std::pair<int, int>>;

// A copy of a field of a packed host record (gtest binds references).
template <typename T>
T V(T value) {
  return value;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own while SetUp and
// TearDown still empty the cache around each one.
class SmartShapeRecordsTest : public SmartShapeTest {};

// Each row builds a score that already holds shape 7, creates a shape over the row's measures and
// then compares the assignments of all eight measures, so an assignment too many fails as well as
// a missing one.
TEST_F(SmartShapeRecordsTest, ANewShapeIsAssignedToEverySpannedMeasureWithCenterShapesInside) {
  struct Row {
    int first, last;
    // The center shape numbers expected for the new shape, one for each measure strictly between
    // first and last; a span of one or two measures has none.
    std::vector<int> centers;
  } rows[] = {{4, 7, {1, 2}}, {3, 3, {}}, {2, 3, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.first) + ".." + std::to_string(row.last));
    Score().SmartShape(Shape(7, kShapeCrescendo, 1, 1, 0, 1, 100)).Build();
    EDTSmartShapeNative record{};
    record.type = kShapeDecrescendo;
    record.start.endPoint = {1, static_cast<int16_t>(row.first), 0};
    record.end.endPoint = {1, static_cast<int16_t>(row.last), 1024};
    // Passed by reference: it goes in as 65535 and comes back as the number the new shape was
    // given.
    int number = 65535;
    ASSERT_TRUE(fx_createsmartshape(number, record));
    EXPECT_EQ(number, 8) << "the host numbers a new shape after the highest";
    // The assignments refer to the shape by number, so this can only follow the creation that
    // supplies it.
    CreateMeasureAssignmentRecordsAndCenterShapes(record, number);

    for (int m = 1; m <= 8; ++m) {
      SCOPED_TRACE(m);
      Marks expected;
      // Shape 7 lies in measure 1 alone and must keep its single assignment whatever is created
      // beside it.
      if (m == 1) expected.push_back({7, 0});
      if (m >= row.first && m <= row.last) {
        const bool inner = m != row.first && m != row.last;
        // The second value of a mark is the center shape's number, 0 in the first and last
        // measure. For 4..7, measure 5 gives 5 - 4 = 1 and measure 6 gives 2, the same numbers
        // that CenterShapes(8) lists.
        expected.push_back({8, inner ? m - row.first : 0});
      }
      EXPECT_EQ(MeasureAssignments(m), expected);
    }
    EXPECT_EQ(CenterShapes(8), row.centers);
    EDTSmartShape loaded(number);
    EXPECT_EQ(V(loaded.Record.end.endPoint.position), 1024);
  }
}

// The score is built anew for each row, so one erasure cannot affect the next. The shapes overlap
// on purpose: an erasure that cleared a whole measure or entry would also take a neighbour's
// assignment.
TEST_F(SmartShapeRecordsTest, FullEraseRemovesOneShapeWithEverythingThatPointsAtIt) {
  struct Row {
    const char* what;
    int erased;
    bool result;
  } rows[] = {
      {"a hairpin over measures 4 to 7", 1, true},
      {"a slur from entry 2 to entry 4", 3, true},
      {"a shape that does not exist", 99, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Shapes 1 and 2 share measures 5 and 6; slurs 3 and 4 share entry 4.
    Score()
        .SmartShape(Shape(1, kShapeCrescendo, 1, 4, 0, 7, 2048))
        .SmartShape(Shape(2, kShapeDecrescendo, 1, 5, 0, 6, 2048))
        .SmartShape(EntryShape(3, kShapeSlurAbove, 1, 2, 2, 4, 4))
        .SmartShape(EntryShape(4, kShapeSlurAbove, 1, 4, 4, 5, 5))
        .Build();
    // Needed for the row with shape 99, where the checks for leftovers would hold even without an
    // erasure; there the number of records shows that nothing was removed.
    std::vector<finale_standin::Record> before = finale_standin::AllRecords();

    EDTSmartShape shape(row.erased);
    EXPECT_EQ(shape.FullErase(row.erased), row.result);

    EXPECT_FALSE(testkit::ShapeRecord(row.erased).has_value());
    EXPECT_TRUE(CenterShapes(row.erased).empty());
    for (int m = 1; m <= 8; ++m)
      for (const auto& [assigned, center] : MeasureAssignments(m)) EXPECT_NE(assigned, row.erased) << "measure " << m;
    // Covers both staves, entries 1..8 and 9..16, not just the entries the slurs are attached to.
    for (int32_t entry = 1; entry <= 16; ++entry)
      for (int assigned : EntryAssignments(entry)) EXPECT_NE(assigned, row.erased) << "entry " << entry;
    // The other shapes keep theirs.
    EXPECT_EQ(CenterShapes(2), std::vector<int>{});
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(CenterShapes(1), row.erased == 1 ? std::vector<int>{} : (std::vector<int>{1, 2}));
    // Measure 6 is an inner measure of shape 1 (6 - 4 = 2) but the last one of shape 2, hence 0.
    EXPECT_EQ(MeasureAssignments(6), row.erased == 1 ? (Marks{{2, 0}}) : (Marks{{1, 2}, {2, 0}}));
    // Entry 4 ends slur 3 and starts slur 4, so erasing slur 3 must leave slur 4's assignment
    // there.
    EXPECT_EQ(EntryAssignments(4), row.erased == 3 ? (std::vector<int>{4}) : (std::vector<int>{3, 4}));
    EXPECT_EQ(EntryAssignments(5), std::vector<int>{4});
    if (!row.result) {
      EXPECT_EQ(finale_standin::AllRecords().size(), before.size()) << "nothing else goes";
    }
    for (finale_standin::DocumentId doc : finale_standin::Documents()) finale_standin::CloseDocument(doc);
  }
}

TEST_F(SmartShapeRecordsTest, CopyMASmartShapesCopiesEachMeasureAttachedShapeOfTheStaffOnce) {
  Score()
      .SmartShape(Shape(1, kShapeCrescendo, 1, 2, 0, 4, 2048))  // over measures 2 to 4
      .SmartShape(Shape(2, kShapeDecrescendo, 2, 3, 0, 3, 2048))  // on the other staff
      .SmartShape(EntryShape(3, kShapeSlurAbove, 1, 3, 3, 3, 3))  // attached to entries
      .SmartShape(Shape(4, kShapeCrescendo, 1, 6, 0, 6, 2048))  // outside the measures
      .Build();
  const std::vector<finale_standin::Record> before = finale_standin::AllRecords();
  // The arguments are the source staff, the target staff, and the first and last measure.
  CopyMASmartShapes(1, 1, 1, 8);
  EXPECT_EQ(finale_standin::AllRecords().size(), before.size()) << "a staff is not copied onto itself";

  CopyMASmartShapes(1, 2, 2, 4);
  const auto copy = testkit::ShapeRecord(5);
  // Stops the test here if there is no copy, since the lines below dereference the optional.
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(V(copy->type), kShapeCrescendo);
  EXPECT_EQ(V(copy->start.endPoint.staff), 2);
  EXPECT_EQ(V(copy->end.endPoint.staff), 2);
  EXPECT_EQ(V(copy->start.endPoint.measure), 2);
  EXPECT_EQ(V(copy->end.endPoint.measure), 4);
  // Shape 1 is assigned to measures 2, 3 and 4, so it can be met three times. Number 6 would go to
  // any second copy, including one of shapes 2 to 4.
  EXPECT_FALSE(testkit::ShapeRecord(6).has_value()) << "copied once, not again in measures 3 and 4";
  EXPECT_EQ(MeasureAssignments(2), (Marks{{1, 0}, {5, 0}}));
  EXPECT_EQ(MeasureAssignments(3), (Marks{{1, 1}, {2, 0}, {3, 0}, {5, 1}}));
  EXPECT_EQ(MeasureAssignments(4), (Marks{{1, 0}, {5, 0}}));
  EXPECT_EQ(CenterShapes(5), std::vector<int>{1});
  EXPECT_EQ(MeasureAssignments(6), (Marks{{4, 0}}));
}

// The shapes placed by position that start in the measures go to the other
// staff, each whole (its assignments and center shapes), unless their copy
// (the same type and ends) already stands there: then that one alone is
// left, and the shapes after it are copied still. A shape that starts
// before the measures stays with the music it starts on; one of another
// type, or with other ends, on the other staff is no copy.
TEST_F(SmartShapeRecordsTest, CopyMASmartShapesCopiesTheShapesStartingInTheMeasuresButThoseAlreadyThere) {
  Score()
      .SmartShape(Shape(1, kShapeCrescendo, 1, 3, 512, 3, 1024))
      .SmartShape(Shape(2, kShapeCrescendo, 2, 3, 512, 3, 1024))  // 1's copy
      .SmartShape(Shape(3, kShapeDecrescendo, 1, 2, 0, 5, 2048))
      .SmartShape(Shape(4, kShapeDecrescendo, 1, 1, 0, 3, 1024))  // starts before the measures
      .SmartShape(Shape(5, kShapeCrescendo, 1, 4, 0, 5, 0))
      .SmartShape(Shape(6, kShapeDecrescendo, 2, 4, 0, 5, 0))  // another type
      .SmartShape(Shape(7, kShapeCrescendo, 1, 4, 1024, 4, 2048))
      .SmartShape(Shape(8, kShapeCrescendo, 2, 4, 1024, 4, 3072))  // other ends
      .SmartShape(EntryShape(9, kShapeSlurAbove, 1, 3, 3, 3, 3))
      .Build();
  const std::vector<std::string> before = testkit::ShapePlaces();

  CopyMASmartShapes(1, 2, 2, 4);

  std::vector<std::string> expected = before;
  // Shape 3 is copied to its end in measure 5 although the range stops at 4. Shape 1 gets no copy
  // because shape 2 matches it.
  for (const char* copy : {"decrescendo staff 2 m2 0 .. staff 2 m5 2048", "crescendo staff 2 m4 0 .. staff 2 m5 0",
                           "crescendo staff 2 m4 1024 .. staff 2 m4 2048"})
    expected.push_back(copy);
  EXPECT_EQ(testkit::ShapePlaces(), expected) << "shapes 3, 5 and 7 copied as 10, 11 and 12";
  struct Row {
    int measure;
    Marks marks;
  } rows[] = {{2, {{3, 0}, {4, 1}, {10, 0}}},
              {3, {{1, 0}, {2, 0}, {3, 1}, {4, 0}, {9, 0}, {10, 1}}},
              {4, {{3, 2}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {10, 2}, {11, 0}, {12, 0}}},
              {5, {{3, 0}, {5, 0}, {6, 0}, {10, 0}, {11, 0}}}};
  // Measure 5 lies past the requested range, yet copies 10 and 11 end there and need assignments.
  // Copy 10 repeats shape 3's marks over measures 2 to 5: 0, 1, 2, 0.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.measure);
    EXPECT_EQ(MeasureAssignments(row.measure), row.marks);
  }
  EXPECT_EQ(CenterShapes(10), (std::vector<int>{1, 2}));
  EXPECT_EQ(testkit::MeasureAssignmentFaults(), std::vector<std::string>{});

  const std::vector<finale_standin::Record> copied = finale_standin::AllRecords();
  // This time copies 10, 11 and 12 match shapes 3, 5 and 7, as shape 2 already matched shape 1.
  // Counting all records would also reveal doubled assignments or center shapes.
  CopyMASmartShapes(1, 2, 2, 4);
  EXPECT_EQ(finale_standin::AllRecords().size(), copied.size()) << "copied once: the copies stand there now";
}

TEST_F(SmartShapeRecordsTest, TypedAccessLoadsSavesAndStepsThroughTheShapes) {
  Score().SmartShape(Shape(3, kShapeCrescendo, 1, 1, 0, 1, 100)).SmartShape(Shape(9, kShapeSlur, 2, 2, 0, 2, 9)).Build();
  EDTSmartShapeNative record{};
  ASSERT_TRUE(fx_loadsmartshape(3, record));
  record.start.endPointAdj.vOffset = -30;
  ASSERT_TRUE(fx_savesmartshape(3, record));
  EXPECT_EQ(V(testkit::ShapeRecord(3)->start.endPointAdj.vOffset), -30);
  // The numbers have a gap between 3 and 9; loading from inside it fails instead of moving on to
  // the next shape.
  EXPECT_FALSE(fx_loadsmartshape(4, record));

  std::vector<int> numbers;
  // Starting from 0, each step moves to the next number in use, 3 and then 9, and the call after 9
  // returns false.
  int number = 0;
  while (fx_nextsmartshape(number, record)) numbers.push_back(number);
  EXPECT_EQ(numbers, (std::vector<int>{3, 9}));
  // The last, failing step left the record as it was, so it still holds shape 9.
  EXPECT_EQ(V(record.type), kShapeSlur);
  EXPECT_EQ(EDTSmartShape(9).Record.end.endPoint.position, 9);
  EXPECT_EQ(V(EDTSmartShape(4).Record.type), 0) << "a missing shape leaves the record zero";
}

}  // namespace
