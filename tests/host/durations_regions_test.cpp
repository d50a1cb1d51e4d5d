// Duration arithmetic, positions in regions, the search for the last record
// number and the staff lists of measure expressions.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/fixture.h>

#include <climits>
#include <cstring>
#include <vector>

#include "host/durations.h"
#include "host/find_last_item.h"
#include "host/regions.h"
#include "host/staff_lists.h"

namespace {

// ---- Durations -----------------------------------------------------------------------
TEST(DurationsTest, IntLog2AndDotsBase) {
  struct Row {
    int x;
    int log2;
    int base;
  };
  // log2 is rounded down and the base is the highest set bit: 1023 gives 9 and 512. INT_MAX
  // reaches bit 30, the last one below the sign.
  const Row rows[] = {{1, 0, 1},         {2, 1, 2},           {3, 1, 2},
                      {1023, 9, 512},    {1024, 10, 1024},    {1025, 10, 1024},
                      {4095, 11, 2048},  {(1 << 30) - 1, 29, 1 << 29}, {INT_MAX, 30, 1 << 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_EQ(IntLog2(row.x), row.log2);
    EXPECT_EQ(DotsBase(row.x), row.base);
  }
  // Zero and negative values have no leading power of two, so the base is 0.
  EXPECT_EQ(DotsBase(0), 0);
  EXPECT_EQ(DotsBase(-512), 0);
}

TEST(DurationsTest, CountDots) {
  struct Row {
    int duration;
    int dots;
  };
  // The count is the number of set bits below the highest. 3584 is 2048 + 1024 + 512, two dots;
  // 1280 is 1024 + 256 and still counts one, although the 512 between them is absent.
  const Row rows[] = {{1024, 0}, {1536, 1}, {1792, 2}, {3584, 2}, {1280, 1},
                      {3840, 3}, {4096, 0}, {7, 2},   {(1 << 30) - 1, 29}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.duration);
    EXPECT_EQ(CountDots(row.duration), row.dots);
  }
}

// Each dot adds half of what the one before added, in whole EDU: a value too
// small to halve again takes no more dots.
TEST(DurationsTest, AddDotsAddsHalvesInIntegers) {
  struct Row {
    int value;
    int dots;
    int length;
  };
  // 3 with two dots is 3 + 1 + 0 = 4. From 2048, ten dots add 1024 down to 2, giving 4094; the
  // eleventh adds the last 1 and the rest of the twenty add 0.
  const Row rows[] = {{1024, 0, 1024}, {1024, 1, 1536}, {1024, 2, 1792}, {1024, 3, 1920},
                      {3, 2, 4},       {1, 3, 1},       {4096, 1, 6144}, {2048, 10, 4094}, {2048, 20, 4095}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.value << " with " << row.dots << " dots");
    EXPECT_EQ(AddDots(row.value, row.dots), row.length);
  }
}

TEST(DurationsTest, CalcNumDenSplitsIntoCountAndUnit) {
  struct Row {
    int duration;
    int count;
    int unit;
  };
  // The unit is the largest power of two that divides the duration, but at most 2048: 640 is 5 *
  // 128, while 8192 comes out as 4 * 2048 because of the limit.
  const Row rows[] = {{1536, 3, 512}, {3072, 3, 1024}, {8192, 4, 2048}, {640, 5, 128},
                      {1024, 1, 1024}, {7, 7, 1},      {6144, 3, 2048}, {2048, 1, 2048}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.duration);
    // -1 is no expected result, so an output that was left unwritten shows.
    int count = -1;
    int unit = -1;
    CalcNumDen(row.duration, count, unit);
    EXPECT_EQ(count, row.count);
    EXPECT_EQ(unit, row.unit);
    EXPECT_EQ(count * unit, row.duration);
  }
}

// ---- Regions ------------------------------------------------------------------------------
EREGION Region(int startMeasure, int startPosition, int endMeasure, int endPosition) {
  EREGION region{};
  region.start.measure = static_cast<int16_t>(startMeasure);
  region.start.position = startPosition;
  region.end.measure = static_cast<int16_t>(endMeasure);
  region.end.position = endPosition;
  return region;
}

TEST(InRegionTest, BoundsAreInclusiveAndMiddleMeasuresFull) {
  struct Row {
    const char* what;
    EREGION region;
    int measure;
    int position;
    bool inside;
  };
  const EREGION one = Region(3, 0, 3, 1024);
  const EREGION three = Region(2, 512, 4, 256);
  // Positions matter in the first and last measure of the region, so 99999 passes in measure 3 of
  // a region from 2 to 4. Both bounds belong to the region: 512 and 256 are inside, 511 and 257
  // are not.
  const Row rows[] = {
      {"one measure, start", one, 3, 0, true},
      {"one measure, end", one, 3, 1024, true},
      {"one measure, past the end", one, 3, 1025, false},
      {"one measure, negative position counts as 0", one, 3, -30, true},
      {"measure before", one, 2, 500, false},
      {"measure after", one, 4, 0, false},
      {"start measure, before the start", three, 2, 511, false},
      {"start measure, at the start", three, 2, 512, true},
      {"middle measure, anywhere", three, 3, 99999, true},
      {"middle measure, negative", three, 3, -1, true},
      {"end measure, at the end", three, 4, 256, true},
      {"end measure, past the end", three, 4, 257, false},
      {"end measure, start of it", three, 4, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Staff 0 means score time: the position is compared as it is, without scaling from a staff's
    // own measure length.
    EXPECT_EQ(InRegion(row.measure, row.position, row.region, 0), row.inside);
  }
}

class StaffRegionTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"Meters");
    finale_standin::AddMeasure();
    finale_standin::AddMeasure();
    finale_standin::AddStaff();
    threeFour = finale_standin::AddStaff();
    finale_standin::SetStaffTimeSignature(threeFour, 1, 3, kEduPerQuarter);
  }
  int16_t threeFour = 0;
};

TEST_F(StaffRegionTest, AStaffInThreeFourIsMeasuredInTheScoresEdu) {
  // The rows below depend on this length, three quarters of 1024 EDU, so the test stops here if
  // the staff's meter did not take effect.
  ASSERT_EQ(FX_GetMeasureDuration(threeFour, 1, kVersionCurrent), 3072);
  // Staff positions are scaled by 4096 / 3072 before the comparison: 1536 becomes 2048 and is
  // inside, 1535 becomes about 2046.7 and is outside, 3072 becomes 4096, the inclusive end. For
  // staves 0 and 1 the 1536 stays and falls short of 2048.
  const EREGION region = Region(1, 2048, 1, 4096);
  struct Row {
    int staff;
    int position;
    bool inside;
  };
  // On the 3/4 staff, 1536 is half way through the measure: 2048 in the score.
  const Row rows[] = {{threeFour, 1536, true}, {threeFour, 1535, false}, {threeFour, 3072, true},
                      {0, 1536, false},        {1, 1536, false},         {0, 2048, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "staff " << row.staff << " position " << row.position);
    EXPECT_EQ(InRegion(1, row.position, region, row.staff), row.inside);
  }
}

TEST_F(StaffRegionTest, WithoutMeasureLengthsNoRescaling) {
  // With the staff's measure length unavailable, positions are compared unscaled: 1536, inside in
  // the test above, now lies before 2048.
  finale_standin::WithdrawFunction("FX_GetMeasureDuration");
  const EREGION region = Region(1, 2048, 1, 4096);
  EXPECT_FALSE(InRegion(1, 1536, region, threeFour));
  EXPECT_TRUE(InRegion(1, 2048, region, threeFour));
}

TEST(MusicPointsEqualTest, EveryFieldCounts) {
  const EMUSICPOINT base{2, 3, 4, 512};
  struct Row {
    const char* what;
    EMUSICPOINT other;
    bool equal;
  };
  const Row rows[] = {{"same", {2, 3, 4, 512}, true},
                      {"staff list", {0, 3, 4, 512}, false},
                      {"slot", {2, 1, 4, 512}, false},
                      {"measure", {2, 3, 5, 512}, false},
                      {"position", {2, 3, 4, 513}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(MusicPointsEqual(base, row.other), row.equal);
    // The result must not depend on which point comes first.
    EXPECT_EQ(MusicPointsEqual(row.other, base), row.equal);
  }
}

// ---- FindLastItem -------------------------------------------------------------------------------
class FindLastItemTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"Numbers");
  }
  static void Store(const std::vector<uint16_t>& numbers) {
    for (uint16_t number : numbers)
      finale_standin::PutRecord(kTagEnclosure, finale_standin::OtherKey(number, 0), std::vector<uint8_t>(12, 1));
  }
  uint8_t buffer[12] = {};
};

TEST_F(FindLastItemTest, GallopsAndWalksToTheHighestNumber) {
  std::vector<uint16_t> oneTo250;
  for (uint16_t n = 1; n <= 250; ++n) oneTo250.push_back(n);
  Store(oneTo250);
  struct Row {
    int step;
    int first;
    int last;
  };
  // Step 100 meets records at 101 and 201 and passes the end at 301, so 250 must come from a finer
  // walk. Step 0 must still arrive there instead of standing still. A first number without a
  // record gives 0, even for 0, which has records after it.
  const Row rows[] = {{100, 1, 250}, {1, 1, 250}, {1000, 1, 250}, {0, 1, 250}, {100, 251, 0}, {100, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "step " << row.step << " first " << row.first);
    EXPECT_EQ(FindLastItem(kTagEnclosure, sizeof buffer, row.step, buffer, row.first), row.last);
  }
}

TEST_F(FindLastItemTest, StepsOverGapsToLaterRecords) {
  // From 1, steps of 100 land on 101, 201 and 301, none of them stored, before 401. A number
  // without a record must not end the search while a higher one exists.
  Store({1, 2, 150, 400, 401});
  EXPECT_EQ(FindLastItem(kTagEnclosure, sizeof buffer, 100, buffer, 1), 401);
  EXPECT_EQ(FindLastItem(kTagEnclosure, sizeof buffer, 10, buffer, 1), 401);
}

TEST_F(FindLastItemTest, TheGallopStopsWhereTheNumberWraps) {
  // Numbers are 16 bits wide: steps of 30000 go 1, 30001, 60001, and the next, 90001, would wrap
  // to 24465, back among numbers already passed.
  Store({1, 40000, 65000});
  // The result is a signed 16-bit reading, so 65000 comes back as -536.
  EXPECT_EQ(FindLastItem(kTagEnclosure, sizeof buffer, 30000, buffer, 1), static_cast<int16_t>(65000));
}

// ---- Staff lists of measure expressions ---------------------------------------------------------
EDTExprStaffList ListRecord(std::initializer_list<int16_t> staves) {
  // Slots beyond the given staves stay 0, which marks an empty slot. The list must not be longer
  // than the staves array.
  EDTExprStaffList record{};
  int i = 0;
  for (int16_t staff : staves) record.staves[i++] = staff;
  return record;
}

std::vector<uint8_t> Bytes(const EDTExprStaffList& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

TEST(InstInDCTest, FindsAndRemovesOneSlot) {
  struct Row {
    int staff;
    bool remove;
    bool found;
    EDTExprStaffList after;
  };
  // Staff 5 stands here twice: removing it clears slot 1 and leaves slot 3. Finding 9 in slot 4
  // shows that an empty slot does not end the search. Staff 0 is not found although slots hold 0,
  // and the staves that remain do not move up.
  const EDTExprStaffList record = ListRecord({3, 5, 0, 5, 9, 0});
  const Row rows[] = {{5, false, true, ListRecord({3, 5, 0, 5, 9, 0})},
                      {5, true, true, ListRecord({3, 0, 0, 5, 9, 0})},
                      {9, true, true, ListRecord({3, 5, 0, 5, 0, 0})},
                      {4, true, false, ListRecord({3, 5, 0, 5, 9, 0})},
                      {0, true, false, ListRecord({3, 5, 0, 5, 9, 0})},
                      {-3, true, false, ListRecord({3, 5, 0, 5, 9, 0})}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "staff " << row.staff << " remove " << row.remove);
    // InstInDC clears the slot in the record it is given, so each row needs a fresh copy.
    EDTExprStaffList copy = record;
    EXPECT_EQ(InstInDC(copy, row.staff, false, row.remove), row.found);
    EXPECT_EQ(Bytes(copy), Bytes(row.after));
  }
}

class StaffListsTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"Lists");
    // List 3 under 'otDC' takes two records; list 4 follows directly.
    Put(kTagExprStaffListScore, 3, 0, ListRecord({1, 2, 0, 0, 0, 0}));
    // Staff 5 stands in the second record behind an empty slot, so a search that stops after one
    // record or at a 0 misses it.
    Put(kTagExprStaffListScore, 3, 1, ListRecord({0, 5, 0, 0, 0, 0}));
    Put(kTagExprStaffListScore, 4, 0, ListRecord({9, 0, 0, 0, 0, 0}));
    Put(kTagExprStaffListParts, 3, 0, ListRecord({5, 0, 0, 0, 0, 0}));
    Put(kTagExprStaffListScoreIO, 3, 0, ListRecord({2, 5, 0, 0, 0, 0}));
  }
  static void Put(EXTAG tag, uint16_t list, int16_t inci, const EDTExprStaffList& record) {
    finale_standin::PutRecord(tag, finale_standin::OtherKey(list, inci), Bytes(record));
  }
  static EDTExprStaffList Get(EXTAG tag, uint16_t list, int16_t inci) {
    const auto bytes = finale_standin::GetRecord(tag, finale_standin::OtherKey(list, inci));
    // A record that does not exist comes back all zero, the same as one whose slots were all
    // cleared.
    EDTExprStaffList record{};
    if (bytes) std::memcpy(&record, bytes->data(), sizeof record);
    return record;
  }
};

TEST_F(StaffListsTest, MembershipInOneList) {
  struct Row {
    const char* what;
    int staff;
    int list;
    bool member;
  };
  // Staff 9 belongs to list 4, stored right after list 3, so the search must keep to its own list
  // number. List 0 needs no records, yet it still refuses staff -1.
  const Row rows[] = {{"first record", 2, 3, true},
                      {"second record", 5, 3, true},
                      {"the next list's staff", 9, 3, false},
                      {"absent", 7, 3, false},
                      {"list 0 holds every staff", 7, 0, true},
                      {"staff below 1", -1, 0, false},
                      {"list without records", 1, 8, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(InstInList(kTagExprStaffListScore, row.staff, row.list, false, false), row.member);
  }
}

TEST_F(StaffListsTest, RemovingSavesTheRecordThatHeldTheStaff) {
  EXPECT_TRUE(InstInList(kTagExprStaffListScore, 5, 3, false, true));
  EXPECT_EQ(Bytes(Get(kTagExprStaffListScore, 3, 1)), Bytes(ListRecord({0, 0, 0, 0, 0, 0})));
  EXPECT_EQ(Bytes(Get(kTagExprStaffListScore, 3, 0)), Bytes(ListRecord({1, 2, 0, 0, 0, 0})));
  // Reads the stored list again: the removal must have been saved, not just made in a local copy.
  EXPECT_FALSE(InstInList(kTagExprStaffListScore, 5, 3, false, false));
}

TEST_F(StaffListsTest, MembershipBitsPerKindOfList) {
  struct Row {
    int staff;
    bool first;
    bool second;
    int bits;
  };
  // Bit 1 stands for the score list, 2 for the parts list and 4 for the score IO list. The first
  // flag switches bits 1 and 4, the second bit 2. Staff 5 is in all three, so it gives 7, 5 or 2
  // depending on the flags.
  const Row rows[] = {{5, true, true, 1 | 2 | 4}, {5, true, false, 1 | 4}, {5, false, true, 2},
                      {2, true, true, 1 | 4},     {1, true, true, 1},      {0, true, true, 0},
                      {-1, true, true, 0},        {-2, true, true, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "staff " << row.staff << " first " << row.first << " second "
                                    << row.second);
    EXPECT_EQ(InstInLists(row.staff, 3, row.first, row.second), row.bits);
  }
  EXPECT_EQ(InstInLists(-1, 0, true, true), 0) << "no staff, not even in list 0";
  // List 0 also counts for the fourth kind, which has no records in this fixture, so bit 8 appears
  // here.
  EXPECT_EQ(InstInLists(7, 0, true, true), 1 | 2 | 4 | 8);
}

TEST_F(StaffListsTest, DeleteRemovesTheStaffFromEveryKindOfList) {
  DeleteInstFromLists(5, 3);
  EXPECT_EQ(InstInLists(5, 3, true, true), 0);
  // Staff 2 shares the score IO record with staff 5, so this fails if the whole record is dropped
  // instead of one slot.
  EXPECT_EQ(InstInLists(2, 3, true, true), 1 | 4) << "other staves stay";
  EXPECT_EQ(InstInLists(9, 4, true, false), 1) << "other lists stay";
}

}  // namespace
