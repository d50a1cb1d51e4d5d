// Text blocks attached to measures and the staves' notation-style word in
// score documents: the records installing writes, the dump, reading them
// back through a file, and the places a damaged document names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/document_file.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

namespace {

namespace fs = finale_standin;
using scoredoc::ScoreDocument;
using testkit::ScoreBuilder;

class ScoreDocumentMeasureTextsTest : public QdTest {
 protected:
  // Reads two bytes as a signed word, so E2 FF comes back as -30 rather than 65506. There is no
  // bounds check: `bytes` must hold at least offset + 2 bytes.
  static int Word(const std::vector<uint8_t>& bytes, size_t offset) {
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 2);
    return v;
  }
  // Copies whole 16-bit units and cuts at the first 0, dropping the terminator and anything after
  // it. Without a 0, `find` gives npos and the whole text is kept.
  static std::u16string Units(const std::vector<uint8_t>& bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
  }
};

// A flute with two texts in measure 1, drums notated with a percussion map.
ScoreBuilder WithTexts() {
  ScoreBuilder b;
  b.Title("Texts").Measures(2).Staff("Flute").Layer(1, "c5/w | d5/w").Staff("Drums", "percussion");
  // Applies to the staff added last: the tests expect 0x2000 on staff 2 and 0 on staff 1.
  b.NotationStyle(0x2000);
  b.MeasureText({.staff = 1, .measure = 1, .text = "^font(Arial)^size(12)dolce", .hOffset = 30, .vOffset = -30})
      .MeasureText({.staff = 1, .measure = 1, .text = "poco\ncresc.", .vOffset = 40, .bounded = true});
  return b;
}

// Follows the chain from each text: the assignment's word 0 gives the text block's number, and the
// block's word 0 gives the raw text's number.
TEST_F(ScoreDocumentMeasureTextsTest, ATextWritesItsAssignmentBlockAndRawText) {
  WithTexts().Build();
  const std::vector<uint8_t> spec = fs::GetRecord(kTagStaffSpec, fs::OtherKey(2)).value();
  EXPECT_EQ(Word(spec, 22), 0x2000) << "the notation-style word";
  EXPECT_EQ(Word(fs::GetRecord(kTagStaffSpec, fs::OtherKey(1)).value(), 22), 0);

  struct Row {
    int inci;
    int hOffset, vOffset;
    bool bounded;
    std::u16string raw;
  } rows[] = {{0, 30, -30, false, u"^font(Arial)^size(12)dolce"}, {1, 0, 40, true, u"poco\ncresc."}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.inci);
    const auto assignment = fs::GetRecord(kTagMeasureTextBlock, fs::DetailKey(1, 1, static_cast<int16_t>(row.inci)));
    ASSERT_TRUE(assignment.has_value());
    ASSERT_EQ(assignment->size(), 10u);
    EXPECT_EQ(Word(*assignment, 2), row.hOffset);
    EXPECT_EQ(Word(*assignment, 4), row.vOffset);
    // `Word` is signed, so the cast restores numbers above 32767: 0x8001 reads as -32767 and
    // becomes 32769 again.
    const auto block = fs::GetRecord(kTagTextBlock, fs::OtherKey(static_cast<uint16_t>(Word(*assignment, 0))));
    ASSERT_TRUE(block.has_value());
    ASSERT_EQ(block->size(), 48u);
    EXPECT_EQ(Word(*block, 2), row.bounded ? 1 : 0);
    // 0x62 is 'b' and 0x6C is 'l', the high byte being the first letter.
    EXPECT_EQ(Word(*block, 24), 0x626C) << "kind 'bl'";
    const auto raw = fs::GetRecord(kTagRawTextBlock, fs::OtherKey(static_cast<uint16_t>(Word(*block, 0))));
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(Units(*raw), row.raw);
  }
  // Two texts take incis 0 and 1, so inci 2 must be free.
  EXPECT_FALSE(fs::GetRecord(kTagMeasureTextBlock, fs::DetailKey(1, 1, 2)).has_value());
  // Only at the measures the document holds.
  EDTStaffSpec2014 at{};
  uint32_t size = sizeof at;
  // Staff 2 at measure 2, the score's last; the same lookup at measure 3 must return 0.
  EDataID key = fs::StaffSpecAtKey(2, 2, 0);
  EXPECT_NE(FX_LoadEData(kTagStaffSpecAt, &key, &at, &size, kVersionCurrent), 0);
  EXPECT_EQ(at.notationStyle, 0x2000);
  key = fs::StaffSpecAtKey(2, 3, 0);
  EXPECT_EQ(FX_LoadEData(kTagStaffSpecAt, &key, &at, &size, kVersionCurrent), 0);
}

TEST_F(ScoreDocumentMeasureTextsTest, TheDumpShowsTheTextsAndThePercussionStaff) {
  const ScoreDocument built = WithTexts().Document();
  WithTexts().Build();
  const std::string dump = scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, 2);
  // The font and size commands are left out of the dump, while the line break in the other text
  // shows as a backslash and an n.
  EXPECT_NE(dump.find("  m1 text \"dolce\" at 30, v -30\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  m1 text \"poco\\ncresc.\" at 0, v 40, bounded\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Drums (staff 2, percussion, percussion notation)"), std::string::npos) << dump;
}

// Read back, saved to a file and loaded again, record for record, also
// after a tool deleted the first text's assignment.
TEST_F(ScoreDocumentMeasureTextsTest, TextsSurviveSaveAndReload) {
  for (const bool convertFirst : {false, true}) {
    SCOPED_TRACE(convertFirst);
    const ScoreDocument built = WithTexts().Document();
    WithTexts().Build();
    // Deleted before the records are listed, so `edited` is the state the reload must reproduce,
    // with inci 1 left and inci 0 gone.
    if (convertFirst) fs::DeleteRecord(kTagMeasureTextBlock, fs::DetailKey(1, 1, 0));
    const std::vector<fs::Record> edited = fs::AllRecords();
    const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
    if (convertFirst) {
      // What is left no longer reads as installing makes it: raw records keep it.
      for (const scoredoc::MeasureText& t : saved.measureTexts) EXPECT_NE(t.text, "^font(Arial)^size(12)dolce");
    } else {
      EXPECT_EQ(saved.measureTexts, built.measureTexts);
      EXPECT_EQ(saved.staves, built.staves);
      // An empty raw part shows that the readable fields alone account for the whole document.
      EXPECT_TRUE(saved.records.empty()) << scoredoc::WriteScoreDocument(saved);
    }
    const ScoreDocument loaded = testkit::ThroughFile(saved, "qd-measure-texts");
    EXPECT_EQ(loaded, saved);
    scoredoc::InstallScoreDocument(loaded, "reloaded.json");
    const std::vector<fs::Record> reloaded = fs::AllRecords();
    // Stops the test on a different count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(reloaded.size(), edited.size());
    for (std::size_t i = 0; i < reloaded.size(); ++i) {
      EXPECT_EQ(reloaded[i].tag, edited[i].tag);
      EXPECT_EQ(reloaded[i].bytes, edited[i].bytes) << scoredoc::FormatTag(edited[i].tag);
    }
    // Both the built and the reloaded document may be open here; closing them lets the next pass
    // start with none.
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}

TEST_F(ScoreDocumentMeasureTextsTest, AWrongTextOrStyleIsRefusedWithItsPlace) {
  // Stops inside the staff object, so each row either closes it with "}]" or first adds a field to
  // it.
  const std::string head =
      R"({"quodeckScore": 1, "measures": [{}], "staves": [{"staff": 1, "name": "A")";
  struct Row {
    const char* what;
    std::string json;
    const char* place;
  } rows[] = {
      {"no such staff", head + R"(}], "measureTexts": [{"staff": 2, "measure": 1, "text": "x"}]})", "measureTexts"},
      {"no such measure", head + R"(}], "measureTexts": [{"staff": 1, "measure": 2, "text": "x"}]})", "measureTexts"},
      {"a misspelt field", head + R"(}], "measureTexts": [{"staff": 1, "measure": 1, "txt": "x"}]})", "measureTexts"},
      {"a style word that is no style", head + R"(, "notationStyle": "drums"}]})", "notationStyle"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    try {
      // Reading and installing share one try and one name, so a refusal from either step must
      // begin with "wrong.json".
      scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(row.json, "wrong.json"), "wrong.json");
      ADD_FAILURE() << "accepted";
    } catch (const scoredoc::DocumentError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("wrong.json", 0), 0u) << message;
      EXPECT_NE(message.find(row.place), std::string::npos) << message;
    }
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}

}  // namespace
