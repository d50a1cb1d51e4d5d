// Finale's display order of expressions ('otML'), rewritten after a sort.
#include <gtest/gtest.h>

#include <finale_standin.h>

#include <cstring>
#include <vector>

#include "library_state.h"
#include "textexpr/text_expressions.h"

namespace {

using finale_standin::OtherKey;

// Copied to and from the stored bytes with memcpy, so the field order and the size of four bytes
// are the stored layout: a 12-byte record holds three of these.
struct Entry {
  int16_t number;
  int16_t kind;
};

constexpr int16_t kText = 241;
constexpr int16_t kShape = 235;

// The header: the count, then bytes that must survive.
std::vector<uint8_t> Header(int16_t count) {
  // The first two zeros only make room for the count; the other ten bytes are nonzero, so a
  // rewrite that cleared them would show.
  std::vector<uint8_t> bytes = {0, 0, 0xAA, 0xBB, 1, 2, 3, 4, 5, 6, 7, 8};
  std::memcpy(bytes.data(), &count, 2);
  return bytes;
}

// The entries as records (2, 0), (2, 1) ..., three to a record, zero-padded.
void PutEntries(const std::vector<Entry>& entries) {
  // Five entries give two records: record 0 takes entries 0 to 2, record 1 takes 3 and 4 and keeps
  // its last four bytes zero.
  for (size_t record = 0; record * 3 < entries.size(); ++record) {
    std::vector<uint8_t> bytes(12, 0);
    for (size_t k = 0; k < 3 && record * 3 + k < entries.size(); ++k)
      std::memcpy(bytes.data() + 4 * k, &entries[record * 3 + k], 4);
    finale_standin::PutRecord(kTagExpressionOrder, OtherKey(2, static_cast<int16_t>(record)), bytes);
  }
}

// In the order of AllRecords; the tests count on the header, keyed 1, standing before the entry
// records keyed 2.
std::vector<finale_standin::Record> OrderRecords() {
  std::vector<finale_standin::Record> records;
  for (const finale_standin::Record& r : finale_standin::AllRecords())
    if (r.tag == kTagExpressionOrder) records.push_back(r);
  return records;
}

class DisplayOrderTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    finale_standin::NewDocument(u"Order");
  }
};

TEST_F(DisplayOrderTest, AListOfTextAndShapeExpressionsIsRewrittenInNumberOrder) {
  finale_standin::PutRecord(kTagExpressionOrder, OtherKey(1), Header(5));
  PutEntries({{3, kText}, {1, kText}, {2, kShape}, {2, kText}, {1, kShape}});
  TTextExpressions model;
  // The text entries come from this count and not from the stored list, so a fourth one appears
  // though only 1 to 3 were stored; the two shape entries are kept, which makes six.
  model.count = 4;
  model.SaveDisplayOrder();

  const std::vector<finale_standin::Record> records = OrderRecords();
  ASSERT_EQ(records.size(), 3u) << "the header and six entries in two records";
  EXPECT_EQ(records[0].bytes, Header(6)) << "the new count; the header's other bytes stay";
  std::vector<Entry> entries(6);
  std::memcpy(entries.data(), records[1].bytes.data(), 12);
  std::memcpy(entries.data() + 3, records[2].bytes.data(), 12);
  const Entry expected[] = {{1, kText}, {2, kText}, {3, kText}, {4, kText}, {1, kShape}, {2, kShape}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].number, expected[i].number);
    EXPECT_EQ(entries[i].kind, expected[i].kind);
  }
}

TEST_F(DisplayOrderTest, AnOrderItCannotReadStaysAsItIs) {
  // The count goes into the header and the entries into the records, so the two can disagree.
  // Three entries fill record (2, 0) to its end, so no zero padding can pass for the fourth one
  // claimed.
  struct Row {
    const char* what;
    int16_t count;
    std::vector<Entry> entries;
  } rows[] = {
      {"another kind", 2, {{1, kText}, {1, 100}}},
      {"a negative count", -1, {{1, kText}}},
      {"a count beyond the stored entries", 4, {{1, kText}, {2, kText}, {3, kText}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    finale_standin::Reset();
    finale_standin::NewDocument(u"Order");
    finale_standin::PutRecord(kTagExpressionOrder, OtherKey(1), Header(row.count));
    PutEntries(row.entries);
    const std::vector<finale_standin::Record> before = OrderRecords();
    TTextExpressions model;
    // A readable order would be rewritten with three text entries and a new count, so unchanged
    // bytes show the refusal.
    model.count = 3;
    model.SaveDisplayOrder();
    const std::vector<finale_standin::Record> after = OrderRecords();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes);
  }

  finale_standin::Reset();
  finale_standin::NewDocument(u"No order");
  TTextExpressions model;
  model.count = 3;
  model.SaveDisplayOrder();
  EXPECT_TRUE(OrderRecords().empty()) << "without a header nothing is written";
}

}  // namespace
