// Opening a score document file in one go (OpenScoreDocumentFile), which
// keeps the music as text until each measure is stored, against reading the
// whole document and then installing it; and the reader's JSON against the
// general JSON library the writer uses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <finale_standin.h>
#include <nlohmann/json.hpp>
#include <testkit/fixture.h>
#include <testkit/hang_guard.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include "score_document.h"

namespace scoredoc {
namespace {

// A one-staff score ("Flute", a whole note in its one measure) whose raw
// part is `records`; `error` tells how opening refuses it (after the file's
// path, or after the name the document opens under when the stand-in refuses
// what the reader took), empty when it opens.
struct RawPartRow {
  const char* name;
  std::string records;
  std::string error;
  bool refusedInstalling = false;
};

class ScoreDocumentOpenTest : public QdTest {
 protected:
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    QdTest::TearDown();
  }
  const std::string& Written(const std::string& text) {
    path_ = (std::filesystem::temp_directory_path() / ("qd-open-" + std::to_string(getpid()) + ".json")).string();
    std::ofstream(path_, std::ios::binary) << text;
    return path_;
  }
  // Opens each row's score (of `music` in its one measure of 4/4) both ways:
  // refused alike with the row's error, and no document stays open; or,
  // without one, opened alike, and saved, it reads back as it was captured.
  void ExpectOpening(const std::vector<RawPartRow>& rows, const std::string& music = "c4/w");
  std::string path_;
};

// What the document holds once opened, or the error that refused it.
struct Outcome {
  std::string error;
  ScoreDocument captured;
  std::u16string name;
};

// The name both ways of opening give a document (and the stand-in's refusals).
constexpr const char* kOpenedAs = "score";

Outcome OpenedInOneGo(const std::string& path) {
  Outcome out;
  try {
    const OpenedDocument opened = OpenScoreDocumentFile(path, kOpenedAs);
    out.captured = CaptureCurrentDocument();
    out.name = finale_standin::DocumentName(opened.id);
    // What the host tells of it: the document's own title (empty when it has
    // none) and its size.
    const ScoreDocument read = LoadScoreDocumentFile(path);
    EXPECT_EQ(opened.title, read.title);
    EXPECT_EQ(opened.measures, read.measures.size());
    EXPECT_EQ(opened.staves, read.staves.size());
    finale_standin::CloseDocument(opened.id);
  } catch (const DocumentError& e) {
    out.error = e.what();
  }
  return out;
}

Outcome ReadThenInstalled(const std::string& path) {
  Outcome out;
  try {
    const int id = InstallScoreDocument(LoadScoreDocumentFile(path), kOpenedAs);
    out.captured = CaptureCurrentDocument();
    out.name = finale_standin::DocumentName(id);
    finale_standin::CloseDocument(id);
  } catch (const DocumentError& e) {
    out.error = e.what();
  }
  return out;
}

// Measures of every kind one after the other, so that a measure read into
// the buffer the one before it used keeps nothing of it: tuplets (nested),
// voice 2, ties, flag bits, grace notes, chords of several sizes, rests,
// empty measures, layers starting late, and lyrics whose entries must exist.
const char* const kVaried = R"({
  "quodeckScore": 1,
  "title": "Varied",
  "measures": [{"time": "4/4", "key": "E major"}, {"time": "3/4", "key": "Bb minor"}, {"time": "4/4"},
               {"time": "6/8", "key": "C# major"}, {}],
  "staves": [{"staff": 1, "name": "One"}, {"staff": 2, "name": "Two", "clef": "bass"}],
  "music": [
    {"staff": 1, "layer": 1, "measures": "3:2(2:1(c5/s d5/s) e5/e) <c4~ e4 g4>/h@100 r/q | c4/q {e4/e f4/e} d#4/q~ d#4/q | | <b3 d4 f#4 a4 c5>/q. r/e r/q r/q | g4/w"},
    {"staff": 1, "layer": 2, "from": 3, "measures": "c4/16@800000 d4/w | r/h."},
    {"staff": 2, "layer": 1, "measures": "c3/w | <c3 g3>/h. | r/w | c3/q c3/q c3/q c3/q | 5:4(c3/s d3/s e3/s f3/s g3/s) r/q. r/h"},
    {"staff": 2, "layer": 4, "from": 5, "measures": "c2/w"}
  ],
  "lyrics": {"texts": [{"number": 1, "text": "la la la"}],
             "syllables": [{"staff": 1, "measure": 2, "entry": 2, "text": 1, "syllable": 1},
                           {"staff": 2, "layer": 4, "measure": 5, "entry": 1, "text": 1, "syllable": 2}]}
})";

TEST_F(ScoreDocumentOpenTest, OpensWhatReadingThenInstallingOpensWithTheSameErrors) {
  struct Row {
    const char* name;
    std::string json;
    std::string error;  // how it fails; empty: it opens
  };
  const std::vector<Row> rows = {
      {"varied music", kVaried, ""},
      {"no music", R"({"title": "Empty", "measures": [{}], "staves": [{"staff": 1}]})", ""},
      {"untitled", R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w"}]})",
       ""},
      {"not JSON", "{\"measures\": [{}],\n \"staves\": [}", "2:13: not valid JSON"},
      {"a notation error in a later measure", R"({"measures": [{}, {}], "staves": [{"staff": 1}],
          "music": [{"staff": 1, "measures": "c4/w | c4/w d4/"}]})",
       "music[0].measures: column 16: measure 2: expected a note value"},
      {"more measures than the score",
       R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w | c4/w"}]})",
       "music[0].measures: music for measure 2 but the score has 1 measures"},
      {"a note no key can hold", R"({"measures": [{}, {"key": "C# major"}], "staves": [{"staff": 1}],
          "music": [{"staff": 1, "measures": "c4/w | b#########4/w"}]})",
       "music[0].measures: measure 2, entry 1: "},
      {"a measure written twice", R"({"measures": [{}, {}, {}], "staves": [{"staff": 1}],
          "music": [{"staff": 1, "from": 2, "measures": "c4/w | c4/w"}, {"staff": 1, "measures": "c4/w | c4/w"}]})",
       "music[1]: measure 2 of staff 1, layer 1 is written twice"},
      {"a syllable on a missing entry", R"({"measures": [{}], "staves": [{"staff": 1}],
          "music": [{"staff": 1, "measures": "c4/h c4/h"}],
          "lyrics": {"texts": [{"number": 1, "text": "a"}],
                     "syllables": [{"staff": 1, "measure": 1, "entry": 3, "text": 1, "syllable": 1}]}})",
       "lyrics.syllables[0].entry: staff 1, layer 1, measure 1 has 2 entries"},
      {"a later part wrong", R"({"measures": [{}], "staves": [{"staff": 1}],
          "music": [{"staff": 1, "measures": "c4/w"}], "records": [{"tag": "pfgp"}]})",
       "records[0]: missing field 'item'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string& path = Written(row.json);
    const Outcome expected = ReadThenInstalled(path);
    const Outcome got = OpenedInOneGo(path);
    EXPECT_EQ(got.error, expected.error);
    if (row.error.empty()) {
      EXPECT_EQ(got.error, "");
    } else {
      EXPECT_NE(got.error.find(row.error), std::string::npos) << got.error;
    }
    EXPECT_EQ(got.name, expected.name);
    EXPECT_TRUE(got.captured == expected.captured) << DumpMusic(got.captured, 1, 5) << "\nexpected\n"
                                                   << DumpMusic(expected.captured, 1, 5);
  }
}

// A measure record of the raw part holds a time and a width, a staff record
// a clef, as the readable part does. A raw record holding what the readable
// part cannot (a beat of 0 EDU, a clef below 0) is refused as the document
// opens, naming the field, and no document stays open; a field's bytes past
// the record's end read 0. Records holding the edges of what it can open, and
// the document saves and reads back.
TEST_F(ScoreDocumentOpenTest, ARawMeasureOrStaffRecordHoldsOnlyWhatTheReadablePartCan) {
  // A record of measure 1: its width (bytes 0-1), bytes 2-7, then `time`
  // (beats at bytes 8-9, the beat duration at bytes 10-11 ...).
  const auto measure = [](const std::string& width, const std::string& time) {
    return R"({"tag": "SOMS", "cmper": 1, "inci": 0, "bytes": ")" + width +
           (time.empty() ? "" : " 00 00 00 00 00 00 " + time) + R"("})";
  };
  ExpectOpening({
      {"a beat of 0 EDU", measure("f0 00", "04 00 00 00"),
       "records[0].bytes: beat duration 0 (bytes 10-11) out of range (1 to 32767)"},
      {"a beat below 0", measure("f0 00", "04 00 00 80 00 00 00 00"),
       "records[0].bytes: beat duration -32768 (bytes 10-11) out of range (1 to 32767)"},
      {"no beats", measure("f0 00", "00 00 00 04"), "records[0].bytes: beats 0 (bytes 8-9) out of range (1 to 32767)"},
      {"a record too short to hold the time", measure("f0 00", ""),
       "records[0].bytes: beats 0 (bytes 8-9) out of range (1 to 32767)"},
      {"a record ending inside the beat duration, which is its low byte", measure("f0 00", "04 00 40"), ""},
      {"a width below 0", measure("ff ff", "04 00 00 04"),
       "records[0].bytes: width -1 (bytes 0-1) out of range (0 to 32767)"},
      {"a measure added after the last",
       R"({"tag": "SOMS", "cmper": 2, "inci": 0, "bytes": "f0 00 00 00 00 00 00 00 03 00 00 00"})",
       "records[0].bytes: beat duration 0 (bytes 10-11) out of range (1 to 32767)"},
      {"a clef below 0", R"({"tag": "SOIS", "cmper": 1, "inci": 0, "bytes": "fe ff"})",
       "records[0].bytes: clef -2 (bytes 0-1) out of range (0 to 32767)"},
      {"the edges: one beat of one EDU, a width of 0, clef 0",
       measure("00 00", "01 00 01 00") + R"(, {"tag": "SOIS", "cmper": 1, "inci": 0, "bytes": "00 00"})", ""},
      {"the largest time and width", measure("ff 7f", "ff 7f ff 7f"), ""},
      {"a record of a measure's list that is no measure (inci 1)",
       R"({"tag": "SOMS", "cmper": 1, "inci": 1, "bytes": "00"})", ""},
  });
}

// Finale counts every staff record as a staff, and a staff list is its
// entries from inci 0 to the first gap. Staff records in the raw part add
// staves only after the last, without a gap; an entry a raw record puts in
// a staff list names a staff of the score at a position the readable part
// holds. Anything else is refused as the document opens, naming the record
// that comes first in the document; an entry past the list's gap is no
// entry, and stays raw.
TEST_F(ScoreDocumentOpenTest, RawStaffAndStaffListRecordsMakeStavesAndListsTheReadablePartCanHold) {
  const auto staff = [](int number, int inci) {
    return R"({"tag": "SOIS", "cmper": )" + std::to_string(number) + R"(, "inci": )" + std::to_string(inci) +
           R"(, "bytes": "00 00"})";
  };
  const auto entry = [](int list, int inci, const std::string& bytes) {
    return R"({"tag": "SOIu", "cmper": )" + std::to_string(list) + R"(, "inci": )" + std::to_string(inci) +
           R"(, "bytes": ")" + bytes + R"("})";
  };
  ExpectOpening({
      {"a staff record past a gap", staff(3, 0),
       "records[0].cmper: staff 3 without staff 2: staves are numbered 1, 2, 3 ..."},
      {"staves added after a gap", staff(2, 0) + ", " + staff(4, 0) + ", " + staff(2, 0),
       "records[1].cmper: staff 4 without staff 3: staves are numbered 1, 2, 3 ..."},
      {"a staff record numbered 0", staff(0, 0),
       "records[0].cmper: 'SOIS' records are staves, numbered 1 to 32767"},
      {"a staff record numbered past 32767", staff(0x8000, 0),
       "records[0].cmper: 'SOIS' records are staves, numbered 1 to 32767"},
      {"a staff record at another inci", staff(1, 1), "records[0].inci: 'SOIS' records are staves, each at inci 0"},
      {"staves added in any order", staff(3, 0) + ", " + staff(2, 0), ""},
      {"an entry naming staff 0", entry(0, 1, "00 00"),
       "records[0].bytes: staff 0 (bytes 0-1) out of range (1 to 32767)"},
      {"an entry naming a staff the score lacks", entry(0, 0, "05 00"), "records[0].bytes: no staff 5 (bytes 0-1)"},
      {"an entry of a list the readable part does not give", entry(7, 0, "02 00"),
       "records[0].bytes: no staff 2 (bytes 0-1)"},
      {"the first refused in the document's order", entry(0, 1, "00 00") + ", " + entry(0, 0, "05 00"),
       "records[0].bytes: staff 0 (bytes 0-1) out of range (1 to 32767)"},
      {"a position no list holds", entry(0, 0, "01 00 00 00 00 00 00 00 00 00 00 80"),
       "records[0].bytes: position -2147483648 (bytes 8-11) out of range (-2147483647 to 2147483647)"},
      {"an entry naming a staff the raw part adds", staff(2, 0) + ", " + entry(0, 1, "02 00"), ""},
      {"an entry whose staff is its low byte", entry(0, 0, "01"), ""},
      {"the last record of a key is the entry", entry(0, 0, "05 00") + ", " + entry(0, 0, "01 00"), ""},
      {"the lowest position, records past a gap and before inci 0",
       entry(0, 0, "01 00 00 00 00 00 00 00 01 00 00 80") + ", " + entry(0, 2, "00 00") + ", " +
           entry(0, -1, "00 00") + ", " + entry(3, 1, "05 00"),
       ""},
  });
}

void ScoreDocumentOpenTest::ExpectOpening(const std::vector<RawPartRow>& rows, const std::string& music) {
  for (const RawPartRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string& path = Written(R"({"measures": [{}], "staves": [{"staff": 1, "name": "Flute"}],
        "music": [{"staff": 1, "measures": ")" + music + R"("}], "records": [)" + row.records + "]}");
    const Outcome expected = ReadThenInstalled(path);
    const Outcome got = OpenedInOneGo(path);
    EXPECT_EQ(got.error, expected.error);
    EXPECT_TRUE(finale_standin::Documents().empty());
    for (const auto id : finale_standin::Documents()) finale_standin::CloseDocument(id);
    if (!row.error.empty()) {
      EXPECT_EQ(got.error, (row.refusedInstalling ? std::string(kOpenedAs) : path) + ": " + row.error);
      continue;
    }
    EXPECT_EQ(got.error, "");
    EXPECT_TRUE(got.captured == expected.captured);
    // Saved, it reads back as it was captured.
    const std::string saved = path + ".saved";
    try {
      SaveScoreDocumentFile(got.captured, saved);
      EXPECT_TRUE(LoadScoreDocumentFile(saved) == got.captured);
    } catch (const DocumentError& e) {
      ADD_FAILURE() << e.what();
    }
    std::error_code ignored;
    std::filesystem::remove(saved, ignored);
  }
}

// A raw tuplet record puts a tuplet on an entry of the music (numbered as
// opening numbers them), over the one the readable part writes at its inci
// or beside it. The cell it lands in must hold music a document holds: its
// notes fill each of its tuplets, by the rule a save refuses music by. A
// record that makes a cell whose notes do not fill a tuplet (a triplet of
// eighths over quarters; a reference unit of 0 over a tremolo's tuplet,
// which then holds nothing and the tuplet around it swallows the rest after
// it; a tuplet that would hold 32767 notes) is refused as the document
// opens, naming the record and the cell: of two records of one entry and
// inci, the later, which replaces the other; one the notes fill, one with no
// count (no tuplet the notation shows) and one on an entry no cell holds
// open, and the document saves and opens again. The stand-in refuses the
// record, naming it as the document is named.
TEST_F(ScoreDocumentOpenTest, ARawTupletRecordMustLeaveItsNotesFillingEveryTupletOfTheirCell) {
  // A tuplet record of entry `entry`, inci `inci`: count, unit, "in the
  // time of" count and reference unit, then the rest of its 30 bytes.
  const auto tuplet = [](int entry, int inci, int count, int unit, int refCount, int refUnit) {
    std::string bytes;
    char word[8];
    for (const int value : {count, unit, refCount, refUnit}) {
      std::snprintf(word, sizeof word, "%02x %02x ", value & 0xFF, (value >> 8) & 0xFF);
      bytes += word;
    }
    bytes += "00 00 00 00 00 00 00 00 00 00 b0 24 00 00 00 00 00 00 00 00 00 00";
    return R"({"tag": "E\\x03TP", "entry": )" + std::to_string(entry) + R"(, "inci": )" + std::to_string(inci) +
           R"(, "bytes": ")" + bytes + R"("})";
  };
  ExpectOpening(
      {
          {"a triplet of eighths over quarters", tuplet(1, 0, 3, 512, 2, 512),
           "records[0].bytes: staff 1, measure 1, layer 1: tuplet 3:2 expects 1536 EDU of notes, holds 2048", true},
          {"a tuplet of 32767 notes of 1 EDU", tuplet(2, 0, 32767, 1, 1, 1024),
           "records[0].bytes: staff 1, measure 1, layer 1: tuplet 32767:1 expects 32767 EDU of notes, holds 3072",
           true},
          {"the first record of the document that lands in a refused cell",
           tuplet(9, 0, 3, 512, 2, 512) + ", " + tuplet(3, 0, 3, 512, 2, 512) + ", " + tuplet(1, 0, 3, 512, 2, 512),
           "records[1].bytes: staff 1, measure 1, layer 1: tuplet 3:2 expects 1536 EDU of notes, holds 2048", true},
          {"a record replaced by a later one of its entry and inci, which the document does not hold",
           tuplet(1, 0, 3, 1024, 2, 1024) + ", " + tuplet(1, 0, 7, 1024, 2, 1024),
           "records[1].bytes: staff 1, measure 1, layer 1: tuplet 7:2 expects 7168 EDU of notes, holds 4096", true},
          {"a refused tuplet that a later record of its entry and inci replaces",
           tuplet(1, 0, 7, 1024, 2, 1024) + ", " + tuplet(1, 0, 3, 1024, 2, 1024), ""},
          {"four quarters in the time of three, which they fill", tuplet(1, 0, 4, 1024, 3, 1024), ""},
          {"a tuplet of 1 in the time of 32767, which its quarter fills", tuplet(1, 0, 1, 1024, 32767, 1024), ""},
          {"no count: no tuplet", tuplet(1, 0, 0, 512, 2, 512), ""},
          {"an entry no cell holds", tuplet(9, 0, 3, 512, 2, 512), ""},
      },
      "c4/q d4/q e4/q f4/q");
  // The tremolo's tuplet 1/s:1/h is the entry's inner one, at inci 1.
  ExpectOpening(
      {
          {"a reference unit of 0 over a tremolo's tuplet", tuplet(1, 1, 1, 256, 1, 0),
           "records[0].bytes: staff 1, measure 1, layer 1: tuplet 3:2 expects 3072 EDU of notes, holds 3328", true},
          {"a tremolo's tuplet of 1 in the time of 32767 halves", tuplet(1, 1, 1, 256, 32767, 2048),
           "records[0].bytes: staff 1, measure 1, layer 1: tuplet 3:2 expects 3072 EDU of notes, holds 3328", true},
          {"the tremolo's tuplet as written", tuplet(1, 1, 1, 256, 1, 2048), ""},
      },
      "3/q:2(1/s:1/h(c5/t@404800 e5/t@400000) g5/q@800) r/h");
}

// A document built in code can hold what the notation cannot write: an
// entry of thirteen notes is refused as the stand-in refuses it, before a
// note is written past the entry's twelve slots.
TEST_F(ScoreDocumentOpenTest, AnEntryOfMoreThanTwelveNotesIsRefused) {
  ScoreDocument doc = ReadScoreDocument(
      R"({"measures": [{}], "staves": [{"staff": 1}], "music": [{"staff": 1, "measures": "c4/w"}]})", "doc.json");
  MusicEntry& chord = doc.music[0].measures[0][0];
  chord.notes.resize(13, chord.notes[0]);
  try {
    InstallScoreDocument(doc, "built");
    ADD_FAILURE() << "installed";
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "built: the stand-in refused the document: stand-in: an entry with more than 12 notes");
  }
  EXPECT_TRUE(finale_standin::Documents().empty());
}

TEST_F(ScoreDocumentOpenTest, AMissingFileIsAnErrorNamingIt) {
  try {
    OpenScoreDocumentFile("/nonexistent/score.json", "score");
    ADD_FAILURE() << "opened";
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/score.json: cannot open the file: No such file or directory");
  }
}

// A score of the most measures a score holds, 32767 of 400 EVPU, opened from
// its file with a layout of systems 1200 EVPU wide and four to a page, is
// laid out as it opens: three measures to a system, every system starting
// where the one before ended, the last one holding measure 32767 alone and
// ending at 32767 (its field holds no 32768), and pages of four systems.
TEST_F(ScoreDocumentOpenTest, AScoreOfTheMostMeasuresOpensLaidOutToItsLastMeasure) {
  ScoreDocument doc = testkit::ScoreBuilder().Measures(INT16_MAX).Width(400).Staff("Flute").Document();
  doc.layout = Layout{.systemWidth = 1200, .systemsPerPage = 4};
  const std::string& path = Written(WriteScoreDocument(doc));
  {
    const testkit::HangGuard guard("opening a laid-out score of 32767 measures", 120);
    OpenScoreDocumentFile(path, "long.json");
  }
  using Range = std::pair<int, int>;  // a system's first measure and its end measure
  std::vector<Range> systems;
  while (const auto spec = testkit::OtherAs<EDTStaffSystemSpec2005>(kTagStaffSystemSpec,
                                                                     static_cast<uint16_t>(systems.size() + 1)))
    systems.emplace_back(spec->startMeasure, spec->endMeasure);
  std::vector<Range> expected;
  for (int first = 1; first < INT16_MAX; first += 3) expected.emplace_back(first, first + 3);
  expected.emplace_back(INT16_MAX, INT16_MAX);
  ASSERT_EQ(systems.size(), expected.size());
  const auto differs = std::mismatch(systems.begin(), systems.end(), expected.begin()).first;
  EXPECT_TRUE(differs == systems.end()) << "system " << differs - systems.begin() + 1 << " holds " << differs->first
                                        << ".." << differs->second;
  EXPECT_EQ(systems.back(), (Range{32767, 32767})) << "the last system";
  constexpr int kPages = 2731;  // the last with systems 10921..10923
  const auto firstSystem = [](int page) {
    const auto spec = testkit::OtherAs<EDTPageSpec>(kTagPageSpec, static_cast<uint16_t>(page));
    return spec ? spec->firstSystem : 0;
  };
  EXPECT_EQ(firstSystem(kPages), 10921);
  EXPECT_EQ(firstSystem(kPages + 1), 0) << "no page after the last";
}

// The reader takes exactly the JSON texts the general library takes, and
// reads their strings and numbers as it does: a title of each kind of text
// (escapes, surrogate pairs, every length of UTF-8 character and the bytes
// around their limits), numbers at the edges of 64 bits, and the text around
// the document (a byte order mark, a NUL after it, what follows it).
TEST(ScoreDocumentJsonText, TakesWhatTheGeneralLibraryTakes) {
  const std::vector<std::string> titles = {
      R"("plain")", R"("a\"b\\c\/d\be\ff\ng\rh\ti")", R"("\u00e9\u266D\uD834\uDD1E")", R"("\u0041\u00")",
      R"("\uD834")", R"("\uDD1E")", R"("\uD834\u0041")", R"("\x41")", "\"tab\there\"", "\"nul\0here\"",
      "\"\xC3\xA9\xE2\x99\xAD\xF0\x9D\x84\x9E\"", "\"\xC0\x80\"", "\"\xC1\xBF\"", "\"\xE0\x9F\xBF\"",
      "\"\xED\xA0\x80\"", "\"\xED\x9F\xBF\"", "\"\xF0\x8F\xBF\xBF\"", "\"\xF4\x8F\xBF\xBF\"", "\"\xF4\x90\x80\x80\"",
      "\"\xF5\x80\x80\x80\"", "\"\x80\"", "\"\xC3\"", "\"unterminated", "\"\\u0000\"", "\"\\uDBFF\\uDFFF\"",
      "12", "-0", "true", "null", "[]", "{}"};
  std::vector<std::string> texts;
  for (const std::string& title : titles) texts.push_back(R"({"title": )" + title + "}");
  for (const std::string number :
       {"18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "1.0",
        "1e2", "-1E-400", "1e400", "01", "-", "1.", ".5", "+1", "1e", "2E+1", "0x10"}) {
    texts.push_back(R"({"layout": {"systemsPerPage": 1, "systemWidth": )" + number + "}}");
  }
  for (const std::string& whole :
       {std::string("\xEF\xBB\xBF{}"), std::string("\xEF\xBB{}"), std::string("{}\0trailing", 11),
        std::string("{}  x"), std::string(" \t\r\n{} \n"), std::string(""), std::string("{"), std::string("{,}"),
        std::string(R"({"title": "a",})"), std::string(R"({"title" "a"})"), std::string("[1,]"),
        std::string(R"({"title": "a", "title": "b"})"), std::string(R"({"zeta": 1, "alpha": [tru]})"),
        std::string(R"({"zeta": 1, "alpha": 2, "title": "t"})"), std::string("{\"title\":\"a\"}\0", 14),
        std::string(R"({"staves": [[[[[[[[[[]]]]]]]]]]})"), std::string("{\"title\": nul}")}) {
    texts.push_back(whole);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const bool takes = nlohmann::json::accept(text);
    std::string error;
    ScoreDocument doc;
    try {
      doc = ReadScoreDocument(text, "doc.json");
    } catch (const DocumentError& e) {
      error = e.what();
    }
    // A refused text is told with its line and column, a taken one by the
    // path of what is wrong in it.
    const bool syntax = error.rfind("doc.json:", 0) == 0 && error.size() > 9 && std::isdigit(error[9]) != 0;
    EXPECT_EQ(syntax, !takes) << error;
    if (!takes) {
      // The library's own words for the failure.
      try {
        const nlohmann::json unused = nlohmann::json::parse(text);
        ADD_FAILURE() << "the library parses what it does not take";
      } catch (const nlohmann::json::exception& e) {
        const std::string what = e.what();
        const std::string words = what.substr(what.rfind(": ") + 2);
        if (error.find("is too large") == std::string::npos) {
          EXPECT_NE(error.find(words), std::string::npos) << error << "\n" << what;
        }
      }
      continue;
    }
    const nlohmann::json parsed = nlohmann::json::parse(text);
    // The title as the library reads it (the last of one given twice).
    if (error.empty() && parsed.contains("title")) {
      EXPECT_EQ(doc.title, parsed["title"].get<std::string>());
    }
    if (parsed.contains("title") && !parsed["title"].is_string()) {
      EXPECT_EQ(error, "doc.json: title: expected a string");
    }
    const auto width = parsed.contains("layout") ? parsed["layout"]["systemWidth"] : nlohmann::json();
    if (width.is_number_float()) {
      EXPECT_EQ(error, "doc.json: layout.systemWidth: expected a whole number");
    }
    if (width.is_number_integer()) {
      EXPECT_EQ(error, "doc.json: layout.systemWidth: out of range (1 to 32767)");
    }
  }
}

TEST(ScoreDocumentJsonText, UnknownFieldsAreNamedInAlphabeticalOrder) {
  for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
           {R"({"zeta": 1, "title": "t", "alpha": 2})", "doc.json: alpha: unknown field"},
           {R"({"measures": [{"with": 1, "time": "4/4", "Width": 2}]})", "doc.json: measures[0].Width: unknown field"},
           {R"({"measures": [{"widths": 1, "width": 2, "widths": 3}]})", "doc.json: measures[0].widths: unknown field"},
       }) {
    SCOPED_TRACE(text);
    try {
      ReadScoreDocument(text, "doc.json");
      ADD_FAILURE() << "read";
    } catch (const DocumentError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
}  // namespace scoredoc
