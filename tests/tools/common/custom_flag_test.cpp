// The custom flag of an entry: which of the two stem records carries it, and
// when a value already there is kept.
#include "tools/common/custom_flag.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <optional>
#include <vector>

#include "library_state.h"

namespace {

class CustomFlagTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    testkit::ScoreBuilder().Measures(1).Staff("Bells").Layer(1, "c5/w").Build();
  }
  static EXENTRY Entry(uint32_t extraFlags) {
    EXENTRY entry = finale_standin::GetCell(1, 1, 0)[0];
    entry.flags |= extraFlags;
    return entry;
  }
  static std::optional<EDTStemCustom> Record(EXTAG tag, const EXENTRY& entry) {
    return testkit::EntryDetailAs<EDTStemCustom>(tag, entry.entryNumber);
  }
  static void Put(EXTAG tag, const EXENTRY& entry, uint16_t value) {
    EDTStemCustom record{};
    record.customFlag = value;
    record.reserved2[3] = 0x5A;  // Finale's own bytes
    testkit::PutRecordAs(tag, finale_standin::EntryDetailKey(entry.entryNumber), record);
  }
};

TEST_F(CustomFlagTest, TheValueGoesIntoTheRecordOfTheStemSideOrBoth) {
  struct Row {
    const char* what;
    uint32_t flags;
    bool both;
    bool up, down;  // which records are written
  } rows[] = {{"stem up", kEntryStemUp, false, true, false},
              {"stem down", 0, false, false, true},
              {"both", 0, true, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (EXTAG tag : {kTagStemUpCustom, kTagStemDownCustom})
      finale_standin::DeleteRecord(tag, finale_standin::EntryDetailKey(Entry(0).entryNumber));
    EXENTRY entry = Entry(row.flags);
    SetCustomFlag(entry, 7, row.both, true);
    EXPECT_EQ(entry.flags & kEntryHasStemDetails, kEntryHasStemDetails);
    EXPECT_EQ(Record(kTagStemUpCustom, entry).has_value(), row.up);
    EXPECT_EQ(Record(kTagStemDownCustom, entry).has_value(), row.down);
    for (EXTAG tag : {kTagStemUpCustom, kTagStemDownCustom}) {
      if (const auto record = Record(tag, entry)) {
        EXPECT_EQ(+record->customFlag, 7);
      }
    }
  }
}

// Without overwrite a value that is not 0 stays; with it the value is
// replaced and Finale's own bytes of the record are kept.
TEST_F(CustomFlagTest, AValueAlreadyThereStaysUnlessOverwritten) {
  struct Row {
    const char* what;
    uint16_t stored;
    bool overwrite;
    uint16_t after;
    uint32_t entryFlags = kEntryHasStemDetails;
  } rows[] = {{"kept", 3, false, 3},
              {"a 0 is no value", 0, false, 9},
              {"overwritten", 3, true, 9},
              // The record is there though the entry's flag does not say so.
              {"kept without the entry's flag", 3, false, 3, 0},
              {"overwritten without the entry's flag", 3, true, 9, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXENTRY entry = Entry(row.entryFlags);
    Put(kTagStemDownCustom, entry, row.stored);
    SetCustomFlagTag(kTagStemDownCustom, entry, 9, row.overwrite);
    const auto record = Record(kTagStemDownCustom, entry);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(+record->customFlag, row.after);
    EXPECT_EQ(+record->reserved2[3], 0x5A);
  }
}

}  // namespace
