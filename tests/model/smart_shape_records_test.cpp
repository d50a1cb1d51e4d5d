// Smart-shape records: the assignments a new shape gets, erasing a shape with
// everything that points at it, and copying measure-attached shapes to
// another staff.
#include <gtest/gtest.h>

#include <finale_standin.h>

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

class SmartShapeRecordsTest : public SmartShapeTest {};

TEST_F(SmartShapeRecordsTest, ANewShapeIsAssignedToEverySpannedMeasureWithCenterShapesInside) {
  struct Row {
    int first, last;
    std::vector<int> centers;
  } rows[] = {{4, 7, {1, 2}}, {3, 3, {}}, {2, 3, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.first) + ".." + std::to_string(row.last));
    Score().SmartShape(Shape(7, kShapeCrescendo, 1, 1, 0, 1, 100)).Build();
    EDTSmartShapeNative record{};
    record.type = kShapeDecrescendo;
    record.start.endPoint = {1, static_cast<int16_t>(row.first), 0};
    record.end.endPoint = {1, static_cast<int16_t>(row.last), 1024};
    int number = 65535;
    ASSERT_TRUE(fx_createsmartshape(number, record));
    EXPECT_EQ(number, 8) << "the host numbers a new shape after the highest";
    CreateMeasureAssignmentRecordsAndCenterShapes(record, number);

    for (int m = 1; m <= 8; ++m) {
      SCOPED_TRACE(m);
      Marks expected;
      if (m == 1) expected.push_back({7, 0});
      if (m >= row.first && m <= row.last) {
        const bool inner = m != row.first && m != row.last;
        expected.push_back({8, inner ? m - row.first : 0});
      }
      EXPECT_EQ(MeasureAssignments(m), expected);
    }
    EXPECT_EQ(CenterShapes(8), row.centers);
    EDTSmartShape loaded(number);
    EXPECT_EQ(V(loaded.Record.end.endPoint.position), 1024);
  }
}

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
    std::vector<finale_standin::Record> before = finale_standin::AllRecords();

    EDTSmartShape shape(row.erased);
    EXPECT_EQ(shape.FullErase(row.erased), row.result);

    EXPECT_FALSE(testkit::ShapeRecord(row.erased).has_value());
    EXPECT_TRUE(CenterShapes(row.erased).empty());
    for (int m = 1; m <= 8; ++m)
      for (const auto& [assigned, center] : MeasureAssignments(m)) EXPECT_NE(assigned, row.erased) << "measure " << m;
    for (int32_t entry = 1; entry <= 16; ++entry)
      for (int assigned : EntryAssignments(entry)) EXPECT_NE(assigned, row.erased) << "entry " << entry;
    // The other shapes keep theirs.
    EXPECT_EQ(CenterShapes(2), std::vector<int>{});
    EXPECT_EQ(CenterShapes(1), row.erased == 1 ? std::vector<int>{} : (std::vector<int>{1, 2}));
    EXPECT_EQ(MeasureAssignments(6), row.erased == 1 ? (Marks{{2, 0}}) : (Marks{{1, 2}, {2, 0}}));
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
  CopyMASmartShapes(1, 1, 1, 8);
  EXPECT_EQ(finale_standin::AllRecords().size(), before.size()) << "a staff is not copied onto itself";

  CopyMASmartShapes(1, 2, 2, 4);
  const auto copy = testkit::ShapeRecord(5);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(V(copy->type), kShapeCrescendo);
  EXPECT_EQ(V(copy->start.endPoint.staff), 2);
  EXPECT_EQ(V(copy->end.endPoint.staff), 2);
  EXPECT_EQ(V(copy->start.endPoint.measure), 2);
  EXPECT_EQ(V(copy->end.endPoint.measure), 4);
  EXPECT_FALSE(testkit::ShapeRecord(6).has_value()) << "copied once, not again in measures 3 and 4";
  EXPECT_EQ(MeasureAssignments(2), (Marks{{1, 0}, {5, 0}}));
  EXPECT_EQ(MeasureAssignments(3), (Marks{{1, 1}, {2, 0}, {3, 0}, {5, 1}}));
  EXPECT_EQ(MeasureAssignments(4), (Marks{{1, 0}, {5, 0}}));
  EXPECT_EQ(CenterShapes(5), std::vector<int>{1});
  EXPECT_EQ(MeasureAssignments(6), (Marks{{4, 0}}));
}

TEST_F(SmartShapeRecordsTest, TypedAccessLoadsSavesAndStepsThroughTheShapes) {
  Score().SmartShape(Shape(3, kShapeCrescendo, 1, 1, 0, 1, 100)).SmartShape(Shape(9, kShapeSlur, 2, 2, 0, 2, 9)).Build();
  EDTSmartShapeNative record{};
  ASSERT_TRUE(fx_loadsmartshape(3, record));
  record.start.endPointAdj.vOffset = -30;
  ASSERT_TRUE(fx_savesmartshape(3, record));
  EXPECT_EQ(V(testkit::ShapeRecord(3)->start.endPointAdj.vOffset), -30);
  EXPECT_FALSE(fx_loadsmartshape(4, record));

  std::vector<int> numbers;
  int number = 0;
  while (fx_nextsmartshape(number, record)) numbers.push_back(number);
  EXPECT_EQ(numbers, (std::vector<int>{3, 9}));
  EXPECT_EQ(V(record.type), kShapeSlur);
  EXPECT_EQ(EDTSmartShape(9).Record.end.endPoint.position, 9);
  EXPECT_EQ(V(EDTSmartShape(4).Record.type), 0) << "a missing shape leaves the record zero";
}

}  // namespace
