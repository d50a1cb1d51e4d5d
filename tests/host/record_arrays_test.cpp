#include "host/record_arrays.h"

#include <finale_standin.h>
#include <gtest/gtest.h>
#include <testkit/fixture.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "record_call_spy.h"

namespace {

constexpr EXTAG kTag = kTagInstrumentTexts;  // 'otoc'

class RecordArrays : public QdTest {
 protected:
  // Each test gets a new document, so the inci lists hold only what that test stored.
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"arrays");
  }
  static std::vector<int16_t> IncisOf(uint16_t cmper) {
    std::vector<int16_t> incis;
    for (const auto& record : finale_standin::AllRecords()) {
      if (record.tag == kTag && record.key.other.cmper == cmper) incis.push_back(record.key.other.inci);
    }
    return incis;
  }
  // A missing record comes back as an empty vector, which the size check in the caller then
  // reports.
  static std::vector<uint8_t> Body(uint16_t cmper, int16_t inci) {
    return finale_standin::GetRecord(kTag, finale_standin::OtherKey(cmper, inci)).value_or(std::vector<uint8_t>{});
  }
  // The loaded text belongs to the caller and is released with std::free. It is copied first, and
  // a null pointer is reported as a failure instead of being read.
  static std::string Load(uint16_t cmper, int inci) {
    char* text = nullptr;
    EXPECT_TRUE(fx_loadotherstring(kTag, cmper, inci, text));
    EXPECT_NE(text, nullptr);
    std::string result = text == nullptr ? std::string() : std::string(text);
    std::free(text);
    return result;
  }
};

TEST_F(RecordArrays, TextsRoundTripWithTheirZeroPadding) {
  struct Case {
    size_t length;
    size_t records;
  };
  // 12 characters fill a record and leave no room for a terminating zero, while 13 start a second
  // one. The cases share cmper 5, so the last one also shows that an empty text removes the two
  // records of the case before it.
  const Case cases[] = {{11, 1}, {12, 1}, {13, 2}, {24, 2}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text;
    for (size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char>('a' + i % 26));
    ASSERT_TRUE(fx_saveotherstring(kTag, 5, 0, text.c_str()));
    ASSERT_EQ(IncisOf(5).size(), c.records);
    if (c.records > 0) {
      const std::vector<uint8_t> last = Body(5, static_cast<int16_t>(c.records - 1));
      // For 13 characters in two records, used is 13 - 12 = 1, so the other eleven bytes of the
      // last record must be zero.
      const size_t used = c.length - (c.records - 1) * 12;
      ASSERT_EQ(last.size(), 12u);
      EXPECT_TRUE(std::all_of(last.begin() + static_cast<long>(used), last.end(), [](uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(Load(5, 0), text);
  }
}

TEST_F(RecordArrays, ShorterTextLeavesNoTailOfTheLongerOne) {
  // 31 bytes take three records, 12 + 12 + 7. The short text needs one, and the other two must go
  // or their bytes would be read as part of it.
  ASSERT_TRUE(fx_saveotherstring(kTag, 2, 0, "a text of thirty-one bytes long"));
  ASSERT_EQ(IncisOf(2).size(), 3u);
  ASSERT_TRUE(fx_saveotherstring(kTag, 2, 0, "short"));
  EXPECT_EQ(IncisOf(2), (std::vector<int16_t>{0}));
  EXPECT_EQ(Load(2, 0), "short");
  EXPECT_EQ(Load(9, 0), "");  // no records: the empty text
}

TEST_F(RecordArrays, DeleteStopsAtTheFirstGapHighestFirst) {
  // Inci 3 is left out, so the record at 4 lies behind a gap and does not belong to the array.
  for (int16_t inci : {0, 1, 2, 4}) finale_standin::PutRecord(kTag, finale_standin::OtherKey(7, inci), std::vector<uint8_t>(12, 1));
  record_call_spy::Install();
  const EDataID key = finale_standin::OtherKey(7, 0);
  EnigmaOtArray_Delete(kTag, &key);
  // Going from the highest down keeps the remaining records an unbroken run from 0 after each
  // deletion.
  EXPECT_EQ(record_call_spy::IncisOf("delete", kTag), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(IncisOf(7), (std::vector<int16_t>{4}));
}

TEST_F(RecordArrays, ItemsOfFourBytesLoadAcrossRecords) {
  const int32_t order[] = {40, 10, 30, 20};
  const EDataID key = finale_standin::OtherKey(1, 0);
  ASSERT_TRUE(EnigmaOtArray_Save(kTagExpressionOrder, &key, 4, 4, order));
  EXPECT_EQ(EnigmaOtArray_GetSize(kTagExpressionOrder, &key, 4, false), 6);  // two records of three
  EXPECT_EQ(EnigmaOtArray_GetSize(kTagExpressionOrder, &key, 4, true), 4);   // up to the zero padding
  // The fifth slot must stay -1: the second record also holds two zero items, and copying it whole
  // would write past the four requested.
  int32_t loaded[5] = {-1, -1, -1, -1, -1};
  ASSERT_TRUE(EnigmaOtArray_Load(kTagExpressionOrder, &key, 4, 4, loaded));
  EXPECT_EQ(std::vector<int32_t>(loaded, loaded + 5), (std::vector<int32_t>{40, 10, 30, 20, -1}));
  std::vector<int> sorted(order, order + 4);
  std::sort(sorted.begin(), sorted.end(), IntLessThan);
  EXPECT_EQ(sorted, (std::vector<int>{10, 20, 30, 40}));
  // std::sort needs a strict order, in which equal values are not less than each other.
  EXPECT_FALSE(IntLessThan(3, 3));
}

TEST_F(RecordArrays, BadItemSizesAndCountsAreRefusedBeforeAnyHostCall) {
  finale_standin::PutRecord(kTag, finale_standin::OtherKey(3, 0), std::vector<uint8_t>(12, 1));
  record_call_spy::Install();
  const EDataID key = finale_standin::OtherKey(3, 0);
  uint8_t buffer[64] = {};
  struct Case {
    long itemSize;
    short count;
  };
  // An item size must be positive and divide the 12 bytes of a record: 5 leaves a remainder and 13
  // does not fit at all.
  const Case cases[] = {{-1, 4}, {0, 4}, {5, 3}, {13, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itemSize);
    EXPECT_FALSE(EnigmaOtArray_Load(kTag, &key, c.count, c.itemSize, buffer));
    EXPECT_FALSE(EnigmaOtArray_Save(kTag, &key, c.count, c.itemSize, buffer));
  }
  EXPECT_FALSE(EnigmaOtArray_Save(kTag, &key, -2, 1, buffer));
  EXPECT_TRUE(EnigmaOtArray_Load(kTag, &key, 0, 1, buffer));  // nothing asked, nothing loaded
  EXPECT_TRUE(record_call_spy::Calls().empty());
  EXPECT_EQ(IncisOf(3).size(), 1u);
}

TEST_F(RecordArrays, FailedLoadFreesTheText) {
  ASSERT_TRUE(fx_saveotherstring(kTag, 4, 0, "fifteen letters"));
  record_call_spy::Install();
  // Fifteen bytes take two records, so counting them costs three loads, the third finding nothing.
  // The fourth call is the first that fetches the text.
  int loads = 0;
  record_call_spy::FailWhen() = [&loads](const std::string& function, EXTAG) {
    return function == "load" && ++loads > 3;  // the count succeeds, the load fails
  };
  // The pointer starts as a non-null dummy, so the null checked below must have been set by the
  // failing call.
  char* text = reinterpret_cast<char*>(1);
  EXPECT_FALSE(fx_loadotherstring(kTag, 4, 0, text));
  EXPECT_EQ(text, nullptr);
}

TEST_F(RecordArrays, FailedSaveKeepsTheRecordsWrittenBeforeIt) {
  ASSERT_TRUE(fx_saveotherstring(kTag, 6, 0, "old text that fills three records."));
  record_call_spy::Install();
  int saves = 0;
  record_call_spy::FailWhen() = [&saves](const std::string& function, EXTAG) {
    return function == "save" && ++saves == 2;
  };
  // The new text needs three records and its second save fails. Only inci 0 is left, so the old
  // records were already gone and a failed save does not bring the old text back.
  EXPECT_FALSE(fx_saveotherstring(kTag, 6, 0, "a new text of twenty-five"));
  EXPECT_EQ(IncisOf(6), (std::vector<int16_t>{0}));
}

}  // namespace
