// Lyrics in score documents: the records installing writes and the lyric
// flag it sets, reading them back through a file, what stays raw, and a
// syllable whose entry is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/document_file.h>
#include <testkit/fixture.h>

namespace {

namespace fs = finale_standin;
using scoredoc::LyricKind;
using scoredoc::ScoreDocument;

class ScoreDocumentLyricsTest : public QdTest {
 protected:
  static EDTLyricAssign AssignmentAt(EXTAG tag, int32_t entry, int16_t inci) {
    const auto bytes = fs::GetRecord(tag, fs::EntryDetailKey(entry, inci));
    EDTLyricAssign record{};
    EXPECT_TRUE(bytes.has_value());
    if (bytes) {
      EXPECT_EQ(bytes->size(), sizeof record);
      std::memcpy(&record, bytes->data(), std::min(bytes->size(), sizeof record));
    }
    return record;
  }
  // Every record of the current document, as a list to compare.
  static void ExpectSameRecords(const std::vector<fs::Record>& a, const std::vector<fs::Record>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE(scoredoc::FormatTag(a[i].tag));
      EXPECT_EQ(a[i].tag, b[i].tag);
      EXPECT_EQ(std::memcmp(a[i].key.bytes, b[i].key.bytes, sizeof a[i].key.bytes), 0);
      EXPECT_EQ(a[i].bytes, b[i].bytes);
    }
  }
};

// A voice with a verse and a chorus over two measures; the alto's second
// layer sings a section.
const char* const kSong = R"({
  "title": "Song",
  "measures": [{}, {}],
  "staves": [{"staff": 1, "name": "Voice"}, {"staff": 2, "name": "Alto"}],
  "music": [
    {"staff": 1, "measures": "c4/h d4/h | e4/h r/h"},
    {"staff": 2, "layer": 2, "from": 2, "measures": "g3/w"}
  ],
  "lyrics": {
    "texts": [{"number": 1, "text": "Glo-ri-a"}, {"kind": "chorus", "number": 1, "text": "A-men"},
              {"kind": "section", "number": 3, "text": "D\u00e9j\u00e0"}],
    "syllables": [
      {"staff": 1, "measure": 1, "entry": 1, "text": 1, "syllable": 1},
      {"staff": 1, "measure": 1, "entry": 1, "kind": "chorus", "text": 1, "syllable": 1, "offsets": [-4, 6]},
      {"staff": 1, "measure": 1, "entry": 2, "text": 1, "syllable": 2},
      {"staff": 1, "measure": 1, "entry": 2, "text": 2, "syllable": 1},
      {"staff": 1, "measure": 2, "entry": 1, "text": 1, "syllable": 3, "extension": 60},
      {"staff": 2, "layer": 2, "measure": 2, "entry": 1, "kind": "section", "text": 3, "syllable": 1}
    ]
  }
})";

TEST_F(ScoreDocumentLyricsTest, LoadingWritesTextsAssignmentsAndTheLyricFlag) {
  scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(kSong, "song.json"), "song.json");
  const auto text = fs::GetRecord(kTagRawTextSection, fs::OtherKey(3, 0));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, (std::vector<uint8_t>{'D', 0, 0xE9, 0, 'j', 0, 0xE0, 0, 0, 0})) << "UTF-16, one 0 at the end";
  ASSERT_TRUE(fs::GetRecord(kTagRawTextVerse, fs::OtherKey(1, 0)).has_value());
  ASSERT_TRUE(fs::GetRecord(kTagRawTextChorus, fs::OtherKey(1, 0)).has_value());

  const std::vector<EXENTRY> first = fs::GetCell(1, 1, 0);
  const std::vector<EXENTRY> second = fs::GetCell(1, 2, 0);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 2u);
  const EDTLyricAssign chorus = AssignmentAt(kTagChorusAssign, first[0].entryNumber, 0);
  EXPECT_EQ(chorus.lyric, 1);
  EXPECT_EQ(chorus.syllable, 1);
  EXPECT_EQ(chorus.hOffset, -4);
  EXPECT_EQ(chorus.vOffset, 6);
  // Two verse syllables of one entry at incis 0 and 1, in the order written.
  EXPECT_EQ(AssignmentAt(kTagVerseAssign, first[1].entryNumber, 0).syllable, 2);
  EXPECT_EQ(AssignmentAt(kTagVerseAssign, first[1].entryNumber, 1).lyric, 2);
  EXPECT_FALSE(fs::GetRecord(kTagVerseAssign, fs::EntryDetailKey(first[1].entryNumber, 2)).has_value());
  EXPECT_EQ(AssignmentAt(kTagVerseAssign, second[0].entryNumber, 0).extension, 60);
  EXPECT_EQ(AssignmentAt(kTagSectionAssign, fs::GetCell(2, 2, 1).at(0).entryNumber, 0).lyric, 3);
  // The lyric flag on the entries with syllables only.
  EXPECT_NE(first[0].flags & kEntryHasLyrics, 0u);
  EXPECT_NE(first[1].flags & kEntryHasLyrics, 0u);
  EXPECT_NE(second[0].flags & kEntryHasLyrics, 0u);
  EXPECT_EQ(second[1].flags & kEntryHasLyrics, 0u) << "the rest";
  EXPECT_NE(fs::GetCell(2, 2, 1).at(0).flags & kEntryHasLyrics, 0u);
}

// Read back as written, with no raw record and the music's notation without
// the flag that loading sets; saved, loaded again, record for record.
TEST_F(ScoreDocumentLyricsTest, LyricsSurviveSaveAndReload) {
  const ScoreDocument read = scoredoc::ReadScoreDocument(kSong, "song.json");
  scoredoc::InstallScoreDocument(read, "song.json");
  const std::vector<fs::Record> installed = fs::AllRecords();
  const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(saved.lyrics, read.lyrics);
  EXPECT_EQ(saved.music, read.music);
  EXPECT_TRUE(saved.records.empty()) << scoredoc::WriteScoreDocument(saved);
  const ScoreDocument loaded = testkit::ThroughFile(saved, "qd-lyrics");
  EXPECT_EQ(loaded, saved);
  scoredoc::InstallScoreDocument(loaded, "reloaded.json");
  ExpectSameRecords(fs::AllRecords(), installed);
}

// What loading would not write again byte for byte stays raw records, and the
// document reloads as it was, record for record: the readable rest of it too.
TEST_F(ScoreDocumentLyricsTest, WhatLoadingWouldNotMakeAgainStaysRaw) {
  struct Row {
    const char* what;
    std::function<void()> damage;
    EXTAG rawTag;  // a record of this tag stays raw
    int texts;     // readable texts left
    int syllables; // readable syllables left
  } rows[] = {
      {"a verse assignment with bytes beyond the extension: the entry's verse syllables",
       [] {
         const int32_t entry = fs::GetCell(1, 1, 0).at(1).entryNumber;
         std::vector<uint8_t> bytes = fs::GetRecord(kTagVerseAssign, fs::EntryDetailKey(entry, 1)).value();
         bytes[12] = 7;
         fs::PutRecord(kTagVerseAssign, fs::EntryDetailKey(entry, 1), bytes);
       },
       kTagVerseAssign, 3, 4},
      {"syllable 0",
       [] {
         const int32_t entry = fs::GetCell(1, 2, 0).at(0).entryNumber;
         std::vector<uint8_t> bytes = fs::GetRecord(kTagVerseAssign, fs::EntryDetailKey(entry, 0)).value();
         bytes[2] = 0;
         fs::PutRecord(kTagVerseAssign, fs::EntryDetailKey(entry, 0), bytes);
       },
       kTagVerseAssign, 3, 5},
      {"an assignment on an entry without the lyric flag",
       [] {
         std::vector<EXENTRY> cell = fs::GetCell(1, 2, 0);
         EDTLyricAssign record{};
         record.lyric = 1;
         record.syllable = 4;
         std::vector<uint8_t> bytes(sizeof record);
         std::memcpy(bytes.data(), &record, sizeof record);
         fs::PutRecord(kTagVerseAssign, fs::EntryDetailKey(cell.at(1).entryNumber, 0), bytes);
       },
       kTagVerseAssign, 3, 6},
      {"a raw text that is no text (a 0 inside)",
       [] { fs::PutRecord(kTagRawTextVerse, fs::OtherKey(2, 0), {'l', 0, 0, 0, 'a', 0, 0, 0}); }, kTagRawTextVerse, 3,
       6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(kSong, "song.json"), "song.json");
    row.damage();
    const std::vector<fs::Record> damaged = fs::AllRecords();
    const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
    EXPECT_EQ(saved.lyrics.texts.size(), static_cast<std::size_t>(row.texts));
    EXPECT_EQ(saved.lyrics.syllables.size(), static_cast<std::size_t>(row.syllables));
    bool raw = false;
    for (const scoredoc::RawRecord& r : saved.records) raw |= r.tag == row.rawTag;
    EXPECT_TRUE(raw) << scoredoc::WriteScoreDocument(saved);
    const ScoreDocument loaded = testkit::ThroughFile(saved, "qd-lyrics-raw");
    EXPECT_EQ(loaded, saved);
    scoredoc::InstallScoreDocument(loaded, "reloaded.json");
    ExpectSameRecords(fs::AllRecords(), damaged);
    EXPECT_EQ(fs::GetCell(1, 2, 0).at(1).flags & kEntryHasLyrics, 0u);
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}

// A document made in code rather than read: a syllable on an entry the cell
// lacks is refused, naming the place, and the document is closed again.
TEST_F(ScoreDocumentLyricsTest, ASyllableWithoutItsEntryIsRefusedWithItsPlace) {
  ScoreDocument doc = scoredoc::ReadScoreDocument(kSong, "song.json");
  doc.lyrics.syllables.push_back({1, 1, 2, 3, LyricKind::kVerse, 1, 1});
  try {
    scoredoc::InstallScoreDocument(doc, "made.json");
    ADD_FAILURE() << "accepted";
  } catch (const scoredoc::DocumentError& e) {
    EXPECT_STREQ(e.what(), "made.json: lyrics: staff 1, measure 2, layer 1, entry 3: no such entry");
  }
  EXPECT_TRUE(fs::Documents().empty());
}

}  // namespace
