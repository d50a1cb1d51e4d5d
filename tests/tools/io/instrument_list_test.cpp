// The instrument list snapshot: taken from one document, written into another.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/fixture.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/io/instrument_list.h"

namespace {

using finale_standin::GetRecord;
using finale_standin::OtherKey;
using finale_standin::PutRecord;
using Bytes = std::vector<uint8_t>;

// A record body whose every byte tells its tag, number and position apart.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed * 31 + i);
  return bytes;
}

// Stores a name the way the host keeps it: 12-byte records (n, 0), (n, 1) ...
// holding the text, the last one zero-filled behind it.
void PutName(uint16_t n, const std::string& name) {
  for (size_t at = 0, inci = 0; at < name.size(); at += 12, ++inci) {
    Bytes chunk(12, 0);
    for (size_t i = 0; i < 12 && at + i < name.size(); ++i) chunk[i] = static_cast<uint8_t>(name[at + i]);
    PutRecord(kTagInstrumentTexts, OtherKey(n, static_cast<int16_t>(inci)), chunk);
  }
}

// The name text of definition n as stored: the concatenated records up to the
// first zero byte; nullopt when there is no record at all.
std::optional<std::string> StoredName(uint16_t n) {
  std::string text;
  bool any = false;
  for (int16_t inci = 0;; ++inci) {
    const auto record = GetRecord(kTagInstrumentTexts, OtherKey(n, inci));
    if (!record) break;
    any = true;
    for (uint8_t byte : *record) {
      if (byte == 0) return text;
      text += static_cast<char>(byte);
    }
  }
  return any ? std::optional<std::string>(text) : std::nullopt;
}

class InstrumentListTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    source = finale_standin::NewDocument(u"source");
  }
  finale_standin::DocumentId source = 0;
};

TEST_F(InstrumentListTest, SavedIntoAnotherDocumentTheInstrumentRecordsAndNamesEqualTheSource) {
  for (uint16_t n = 1; n <= 3; ++n) PutRecord(kTagInstrumentUsage, OtherKey(n), Pattern(48, static_cast<uint8_t>(n)));
  PutRecord(kTagInstrumentUsage, OtherKey(5), Pattern(48, 5));  // behind a gap: not part of the list
  PutRecord(kTagInstrumentDefinition, OtherKey(1), Pattern(12, 101));
  PutRecord(kTagInstrumentDefinition, OtherKey(2), Pattern(12, 102));
  PutName(1, "Contrabassoon in C, 2nd desk");  // spans three text records
  // Definition 2 has no name.

  TInstrumentList list;
  list.Load();
  ASSERT_EQ(list.Usage().size(), 3u);
  ASSERT_EQ(list.Definitions().size(), 2u);
  EXPECT_EQ(list.Definitions()[0].Name, "Contrabassoon in C, 2nd desk");
  EXPECT_EQ(list.Definitions()[1].Name, "");

  finale_standin::NewDocument(u"target");
  for (uint16_t n = 1; n <= 4; ++n) PutRecord(kTagInstrumentUsage, OtherKey(n), Pattern(48, static_cast<uint8_t>(200 + n)));
  PutRecord(kTagInstrumentDefinition, OtherKey(1), Pattern(12, 77));
  PutName(1, "Old name that is longer than the new one is not");
  PutName(2, "Harp");
  list.Save();

  for (uint16_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(GetRecord(kTagInstrumentUsage, OtherKey(n)), Pattern(48, static_cast<uint8_t>(n)));
  }
  EXPECT_EQ(GetRecord(kTagInstrumentUsage, OtherKey(4)), Pattern(48, 204)) << "a record above the snapshot's count stays";
  EXPECT_FALSE(GetRecord(kTagInstrumentUsage, OtherKey(5))) << "a record behind a gap of the source is not copied";
  EXPECT_EQ(GetRecord(kTagInstrumentDefinition, OtherKey(1)), Pattern(12, 101));
  EXPECT_EQ(GetRecord(kTagInstrumentDefinition, OtherKey(2)), Pattern(12, 102));
  EXPECT_EQ(StoredName(1), "Contrabassoon in C, 2nd desk");
  EXPECT_FALSE(GetRecord(kTagInstrumentTexts, OtherKey(1, 3))) << "no record of the longer old name is left";
  EXPECT_EQ(StoredName(2).value_or(""), "") << "a definition without a name is saved with an empty name";

  // The snapshot stays what it was: the source document is untouched by the save.
  finale_standin::SetCurrentDocument(source);
  EXPECT_EQ(GetRecord(kTagInstrumentUsage, OtherKey(1)), Pattern(48, 1));
  EXPECT_FALSE(GetRecord(kTagInstrumentUsage, OtherKey(4)));
}

TEST_F(InstrumentListTest, ADocumentWithoutDefinitionsWritesOnlyItsUsageRecords) {
  PutRecord(kTagInstrumentUsage, OtherKey(1), Pattern(48, 9));
  TInstrumentList list;
  list.Load();
  EXPECT_EQ(list.Usage().size(), 1u);
  EXPECT_TRUE(list.Definitions().empty());

  finale_standin::NewDocument(u"target");
  PutRecord(kTagInstrumentDefinition, OtherKey(1), Pattern(12, 55));
  PutName(1, "Oboe");
  list.Save();
  EXPECT_EQ(GetRecord(kTagInstrumentUsage, OtherKey(1)), Pattern(48, 9));
  EXPECT_EQ(GetRecord(kTagInstrumentDefinition, OtherKey(1)), Pattern(12, 55));
  EXPECT_EQ(StoredName(1), "Oboe");
}

TEST_F(InstrumentListTest, AnEmptyDocumentGivesAnEmptySnapshotThatChangesNothing) {
  TInstrumentList list;
  list.Load();
  EXPECT_TRUE(list.Usage().empty());
  EXPECT_TRUE(list.Definitions().empty());

  finale_standin::NewDocument(u"target");
  PutRecord(kTagInstrumentUsage, OtherKey(1), Pattern(48, 3));
  const auto before = finale_standin::AllRecords().size();
  list.Save();
  EXPECT_EQ(finale_standin::AllRecords().size(), before);
  EXPECT_EQ(GetRecord(kTagInstrumentUsage, OtherKey(1)), Pattern(48, 3));
}

}  // namespace
