// Smart Split Point and what the user put on the notes it moves: a moved
// note's own records (noteheads, accidental changes, playback data) go with
// it into the other staff, and with the copy of it tied from it where the
// note is lengthened; its entry's articulations and syllables go with it when
// the entry is left without notes, and nothing stays on the rest it leaves;
// a chord that keeps notes keeps its syllable and its articulations. So it
// is whatever the run does to the entries afterwards: a chord a note joined
// cut to make room for the next note, a rest a note came into divided.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/record_places.h>
#include <win_standin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "saved_document.h"

namespace {

namespace fs = finale_standin;
using testkit::RecordPlaces;
using Places = std::vector<std::string>;

// A trio, eight measures: the Voice's notes above A4 move up into the Flute
// under Smart Split Point's defaults (c5 and b4 of measure 1, c5 of measures
// 2 and 3, d5 of measure 4, and c5 out of the chord of measure 5). Noteheads,
// accidental changes and articulations on notes that move and on notes that
// stay, and a syllable on every entry of the Voice.
constexpr const char* kTrio = R"({
  "title": "Trio",
  "measures": [{}, {}, {}, {}, {}, {}, {}, {}],
  "staves": [{"staff": 1, "name": "Flute"}, {"staff": 2, "name": "Voice"},
             {"staff": 3, "name": "Cello", "clef": "bass"}],
  "music": [
    {"staff": 1, "measures": "e5/q@600000 f5/q g5/q a5/q | c6/h b5/h | e5/w | g5/q g5/q g5/h | a5/h g5/h | f5/q e5/q d5/h | e5/w | c6/w"},
    {"staff": 2, "measures": "c5/q@600000 a4/q@400000 b4/q@400000 g4/q | a4/h c5/h@400000 | c5/w@200000 | d5/q@400000 e4/q f4/h | <f4 c5>/h@600000 g4/h | a4/q@400000 g4/q f4/h | e4/w@200000 | c4/w"},
    {"staff": 3, "measures": "c3/w | f3/w | c3/w | g2/w | f2/w | c3/w | c3/w | c3/w"}
  ],
  "lyrics": {"texts": [{"number": 1, "text": "Ky-ri-e e-lei-son Chri-ste e-lei-son Ky-ri-e e-lei-son"}],
    "syllables": [
      {"staff": 2, "measure": 1, "entry": 1, "text": 1, "syllable": 1},
      {"staff": 2, "measure": 1, "entry": 2, "text": 1, "syllable": 2},
      {"staff": 2, "measure": 1, "entry": 3, "text": 1, "syllable": 3},
      {"staff": 2, "measure": 1, "entry": 4, "text": 1, "syllable": 4},
      {"staff": 2, "measure": 2, "entry": 1, "text": 1, "syllable": 5},
      {"staff": 2, "measure": 2, "entry": 2, "text": 1, "syllable": 6},
      {"staff": 2, "measure": 3, "entry": 1, "text": 1, "syllable": 7},
      {"staff": 2, "measure": 4, "entry": 1, "text": 1, "syllable": 8},
      {"staff": 2, "measure": 4, "entry": 2, "text": 1, "syllable": 9},
      {"staff": 2, "measure": 4, "entry": 3, "text": 1, "syllable": 10},
      {"staff": 2, "measure": 5, "entry": 1, "text": 1, "syllable": 11},
      {"staff": 2, "measure": 5, "entry": 2, "text": 1, "syllable": 12},
      {"staff": 2, "measure": 6, "entry": 1, "text": 1, "syllable": 13},
      {"staff": 2, "measure": 6, "entry": 2, "text": 1, "syllable": 14},
      {"staff": 2, "measure": 6, "entry": 3, "text": 1, "syllable": 15},
      {"staff": 2, "measure": 7, "entry": 1, "text": 1, "syllable": 16},
      {"staff": 2, "measure": 8, "entry": 1, "text": 1, "syllable": 17}]},
  "records": [
    {"tag": "E\\x02cn", "entry": 1, "inci": 0, "bytes": "01 00 96 00 00 00 cf 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 18, "inci": 0, "bytes": "01 00 96 00 00 00 d0 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 19, "inci": 0, "bytes": "01 00 96 00 00 00 d1 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 20, "inci": 0, "bytes": "01 00 96 00 00 00 d2 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 23, "inci": 0, "bytes": "01 00 96 00 00 00 d3 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 25, "inci": 0, "bytes": "01 00 96 00 00 00 d4 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 28, "inci": 0, "bytes": "02 00 96 00 00 00 d5 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 28, "inci": 1, "bytes": "01 00 96 00 00 00 d6 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 30, "inci": 0, "bytes": "01 00 96 00 00 00 d7 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02Ah", "entry": 20, "inci": 0, "bytes": "01 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02Ah", "entry": 25, "inci": 0, "bytes": "01 00 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02Ah", "entry": 28, "inci": 0, "bytes": "02 00 30 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 1, "inci": 0, "bytes": "01 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 18, "inci": 0, "bytes": "02 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 24, "inci": 0, "bytes": "03 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 28, "inci": 0, "bytes": "04 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 33, "inci": 0, "bytes": "05 00 00 00 00 00 00 00 00 00 00 00"}
  ]
})";

class SmartSplitPointRecordsTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
};

// Every syllable: its entry's place and its number.
Places Syllables() { return RecordPlaces(kTagVerseAssign, false, 2); }

// Every record of the kinds the trio holds.
struct Where {
  Places noteheads, accidentals, articulations, syllables;
};

Where Now() {
  return {RecordPlaces(kTagNoteheadMods, true, 6), RecordPlaces(kTagAccidentalMods, true, 2),
          RecordPlaces(kTagArticulationAssign, false, 0), Syllables()};
}

void ExpectWhere(const Where& expected) {
  const Where now = Now();
  EXPECT_EQ(now.noteheads, expected.noteheads);
  EXPECT_EQ(now.accidentals, expected.accidentals);
  EXPECT_EQ(now.articulations, expected.articulations);
  EXPECT_EQ(now.syllables, expected.syllables);
}

// The places of the trio once split: the moved notes' noteheads and
// accidental changes on their notes in the Flute; the articulations and
// syllables of the entries they left empty with them there (the Flute's
// first entry keeps its own articulation beside the Voice's); the chord of
// measure 5, which keeps f4, keeps its syllable and articulation; the notes
// that stay keep theirs.
const Where kSplit{
    {"staff 1 layer 1 m1 entry 0 c5 =d0", "staff 1 layer 1 m1 entry 0 e5 =cf", "staff 1 layer 1 m1 entry 2 b4 =d2",
     "staff 1 layer 1 m2 entry 1 c5 =d3", "staff 1 layer 1 m4 entry 0 d5 =d4", "staff 1 layer 1 m5 entry 0 c5 =d5",
     "staff 2 layer 1 m1 entry 1 a4 =d1", "staff 2 layer 1 m5 entry 0 f4 =d6", "staff 2 layer 1 m6 entry 0 a4 =d7"},
    {"staff 1 layer 1 m1 entry 2 b4 =10", "staff 1 layer 1 m4 entry 0 d5 =20", "staff 1 layer 1 m5 entry 0 c5 =30"},
    {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 0 =02", "staff 1 layer 1 m3 entry 0 =03",
     "staff 2 layer 1 m5 entry 0 =04", "staff 2 layer 1 m7 entry 0 =05"},
    {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 2 =03", "staff 1 layer 1 m2 entry 1 =06",
     "staff 1 layer 1 m3 entry 0 =07", "staff 1 layer 1 m4 entry 0 =08", "staff 2 layer 1 m1 entry 1 =02",
     "staff 2 layer 1 m1 entry 2 =04", "staff 2 layer 1 m2 entry 0 =05", "staff 2 layer 1 m4 entry 1 =09",
     "staff 2 layer 1 m4 entry 2 =0a", "staff 2 layer 1 m5 entry 0 =0b", "staff 2 layer 1 m5 entry 1 =0c",
     "staff 2 layer 1 m6 entry 0 =0d", "staff 2 layer 1 m6 entry 1 =0e", "staff 2 layer 1 m6 entry 2 =0f",
     "staff 2 layer 1 m7 entry 0 =10", "staff 2 layer 1 m8 entry 0 =11"}};

// The notes that move take what is theirs with them, run after run (undone
// between), and the document saved and opened again holds it so; no rest is
// left with the records of a note that went, nor with its flags.
TEST_F(SmartSplitPointRecordsTest, AMovedNoteTakesItsRecordsAndItsEntrysWhenItLeavesARest) {
  OpenDocumentText(kTrio, "trio.json");
  const Where before = Now();
  ASSERT_EQ(before.noteheads.size(), 9U);
  ASSERT_EQ(before.syllables.size(), 17U);
  const std::string original = SavedText();
  StartPluginIn(fs::Language::English);
  Select(1, 0, 8, kEndOfMeasure, 1, 2);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Smart Split Point..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  for (const char* run : {"first run", "run again after its undo"}) {
    SCOPED_TRACE(run);
    ClickButton(*dialog, u"Go");
    EXPECT_EQ(testkit::MusicOf(2, 1), "r/q a4/h@400000 g4/q") << "the rest keeps no flag of what left it";
    EXPECT_EQ(testkit::MusicOf(2, 3), "r/w");
    ExpectWhere(kSplit);
    SetFocus(fs::MainWindow());
    TypeKey('Z', VK_CONTROL);
    EXPECT_EQ(SavedText(), original) << "undo gives the trio back";
  }
  ClickButton(*dialog, u"Go");
  dialog->Close();
  win_standin::Pump();
  OpenDocumentText(SavedText(), "trio split.json");
  SCOPED_TRACE("saved and opened again");
  ExpectWhere(kSplit);
}

// The kinds of record the table puts on the notes, each with a mark of its
// own in its bytes, so that the table follows every record.
enum class Goes { WithTheNote, WithTheEntry, Once };
struct Kind {
  const char* what;
  const char* tag;  // as a score document names it
  uint32_t tagValue;
  Goes goes;
  uint32_t flag;  // the entry flag that announces it
  size_t size;
  size_t markAt;  // the byte that holds the mark (a syllable: its number)
};
constexpr Kind kKinds[] = {
    {"notehead", "E\\\\x02cn", kTagNoteheadMods, Goes::WithTheNote, kEntryHasNoteDetails, 20, 2},
    {"accidental change", "E\\\\x02Ah", kTagAccidentalMods, Goes::WithTheNote, kEntryHasNoteDetails, 20, 2},
    {"playback data", "edac", kTagPerformanceData, Goes::WithTheNote, kEntryHasPerformanceData, 10, 8},
    {"articulation", "edIM", kTagArticulationAssign, Goes::WithTheEntry, kEntryHasArticulations, 12, 0},
    {"syllable", "", kTagVerseAssign, Goes::Once, kEntryHasLyrics, 0, 2},
};

// A note that carries a record of the row's kind: where it stands, its
// mark (a syllable's number is the low digit), and whether it moves (a
// syllable goes only on the notes that move, the Voice's).
struct Marked {
  int staff = 0;
  int index = 0;  // the entry's place in its measure, from 0
  int32_t entry = 0;
  int16_t note = 0;
  uint8_t mark = 0;
  bool moves = true;
};

// One measure split: its music ('%' follows an entry whose notes carry
// records: the flag that announces them goes there), the notes that carry
// records, both staves after the run (without the entries' flags) and where
// the records stand then, for the kinds that go with the note, with the
// entry, and once.
struct Shape {
  const char* what;
  const char* key;  // empty: C major
  std::vector<std::string> music;
  std::vector<Marked> marked;
  std::string after;  // "upper || lower"
  Places withTheNote, withTheEntry, once;
};

std::string Hex(unsigned value, const char* format) {
  char text[12];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The score document of the shape with records of the kind.
std::string DocumentOf(const Shape& shape, const Kind& kind) {
  // A syllable's flag is set by the lyrics.
  const std::string flag = kind.goes == Goes::Once ? "" : "@" + Hex(kind.flag, "%x");
  std::string doc = R"({"title": "Split", "measures": [{)";
  if (*shape.key != '\0') doc += std::string(R"("key": ")") + shape.key + "\"";
  doc += R"(}], "staves": [)";
  for (size_t s = 0; s < shape.music.size(); ++s)
    doc += (s > 0 ? ", " : "") + std::string(R"({"staff": )") + std::to_string(s + 1) +
           (s == 2 ? R"(, "clef": "bass"})" : "}");
  doc += R"(], "music": [)";
  for (size_t s = 0; s < shape.music.size(); ++s)
    doc += (s > 0 ? ", " : "") + std::string(R"({"staff": )") + std::to_string(s + 1) + R"(, "measures": ")" +
           std::regex_replace(shape.music[s], std::regex("%"), flag) + "\"}";
  doc += "]";
  // The records of an entry's own, one an entry with the mark of its first
  // note carrying one; syllables only where notes move.
  std::vector<const Marked*> entries;
  for (const Marked& m : shape.marked) {
    bool seen = false;
    for (const Marked* e : entries) seen = seen || e->entry == m.entry;
    if (!seen && (kind.goes != Goes::Once || m.moves)) entries.push_back(&m);
  }
  if (kind.goes == Goes::Once) {
    doc += R"(, "lyrics": {"texts": [{"number": 1, "text": "la-la-la-la-la-la"}], "syllables": [)";
    for (size_t i = 0; i < entries.size(); ++i)
      doc += (i > 0 ? ", " : "") + std::string(R"({"staff": )") + std::to_string(entries[i]->staff) +
             R"(, "measure": 1, "entry": )" + std::to_string(entries[i]->index + 1) +
             R"(, "text": 1, "syllable": )" + std::to_string(entries[i]->mark & 0x0F) + "}";
    return doc + "]}}";
  }
  doc += R"(, "records": [)";
  auto record = [&](int32_t entry, int inci, std::vector<uint8_t> bytes) {
    std::string text;
    for (uint8_t b : bytes) text += (text.empty() ? "" : " ") + Hex(b, "%02x");
    doc += std::string(doc.back() == '[' ? "" : ", ") + R"({"tag": ")" + kind.tag + R"(", "entry": )" +
           std::to_string(entry) + R"(, "inci": )" + std::to_string(inci) + R"(, "bytes": ")" + text + "\"}";
  };
  if (kind.goes == Goes::WithTheEntry) {
    for (const Marked* m : entries) {
      std::vector<uint8_t> bytes(kind.size);
      bytes[kind.markAt] = m->mark;
      record(m->entry, 0, bytes);
    }
  } else {
    for (size_t i = 0; i < shape.marked.size(); ++i) {
      const Marked& m = shape.marked[i];
      int inci = 0;
      for (size_t j = 0; j < i; ++j) inci += shape.marked[j].entry == m.entry ? 1 : 0;
      std::vector<uint8_t> bytes(kind.size);
      bytes[0] = static_cast<uint8_t>(m.note);
      bytes[kind.markAt] = m.mark;
      record(m.entry, inci, bytes);
    }
  }
  return doc + "]}";
}

// The music of both staves without the entries' flags.
std::string Unflagged() {
  const std::regex flags(R"((/[0-9a-z.~]+)@[0-9a-f]+)");
  return std::regex_replace(testkit::MusicOf(1, 1), flags, "$1") + " || " +
         std::regex_replace(testkit::MusicOf(2, 1), flags, "$1");
}

// Where a reader misses a record of the kind: on a rest, on an entry whose
// flags do not announce it; and the entries that announce the kind with no
// record of it.
Places Unread(const Kind& kind) {
  Places unread;
  std::vector<int32_t> holding;
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kind.tagValue)) {
    holding.push_back(r.cmper);
    const auto cell = fs::FindEntry(r.cmper);
    if (!cell) {
      unread.push_back("no entry " + std::to_string(r.cmper));
      continue;
    }
    for (const EXENTRY& e : fs::GetCell(cell->staff, cell->measure, cell->layer)) {
      if (static_cast<int32_t>(e.entryNumber) != r.cmper) continue;
      if ((e.flags & kEntryHasNotes) == 0) unread.push_back("on a rest: " + testkit::EntryPlace(r.cmper));
      if ((e.flags & kind.flag) == 0) unread.push_back("not announced: " + testkit::EntryPlace(r.cmper));
    }
  }
  for (int16_t staff : fs::Staves())
    for (int16_t layer = 0; layer < 4; ++layer)
      for (const EXENTRY& e : fs::GetCell(staff, 1, layer)) {
        const int32_t number = e.entryNumber;  // copied out: the field may be misaligned
        if ((e.flags & kind.flag) != 0 && std::find(holding.begin(), holding.end(), number) == holding.end())
          unread.push_back("announced, none there: " + testkit::EntryPlace(number));
      }
  return unread;
}

void ExpectRecordsOf(const Shape& shape, const Kind& kind) {
  EXPECT_EQ(Unflagged(), shape.after);
  const bool namesNote = kind.goes == Goes::WithTheNote;
  EXPECT_EQ(RecordPlaces(kind.tagValue, namesNote, kind.markAt),
            kind.goes == Goes::WithTheNote ? shape.withTheNote
            : kind.goes == Goes::WithTheEntry ? shape.withTheEntry
                                              : shape.once);
  EXPECT_EQ(Unread(kind), Places{});
}

// Notes move into another staff's entries, and the run goes on reshaping
// those entries: a note joins a chord and the chord is cut to make room for
// the next note, the chord a note joined is the one cut after other notes
// moved, the rests notes come into are divided for the notes after them, a
// note lengthened by a tie into the next entry. Each record of each kind
// stands on its note (a note's own on the tied copy too), an entry's with the
// note that emptied its entry, none on a rest, each announced by its entry's
// flags and no flag left without a record; no syllable is doubled. A second
// run changes nothing; undone, the document is as it was; saved and opened
// again, the same, and saved again, the same text.
TEST_F(SmartSplitPointRecordsTest, EveryRecordOfAMovedNoteStandsOnItsNoteWhateverTheRunDoesToItsEntryAfterwards) {
  const Shape shapes[] = {
      {"a note joins a chord and a later note moves too",
       "",
       {"f5/h% <g5 b5>/q r/q", "d5/q% c5/q% b4/h%", "c3/w"},
       {{1, 0, 1, 1, 0x80, false}, {2, 0, 4, 1, 0x81}, {2, 1, 5, 1, 0x82}, {2, 2, 6, 1, 0x83}},
       "<d5 f5>/q c5/q <b4 g5 b5>/h || r/q r/q r/h",
       {"staff 1 layer 1 m1 entry 0 d5 =81", "staff 1 layer 1 m1 entry 0 f5 =80", "staff 1 layer 1 m1 entry 1 c5 =82",
        "staff 1 layer 1 m1 entry 2 b4 =83"},
       {"staff 1 layer 1 m1 entry 0 =80", "staff 1 layer 1 m1 entry 0 =81", "staff 1 layer 1 m1 entry 1 =82",
        "staff 1 layer 1 m1 entry 2 =83"},
       {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =02", "staff 1 layer 1 m1 entry 2 =03"}},
      {"the chord a note joins after another moved is cut for the next",
       "",
       {"f5/q% g5/h.%", "d5/q% c5/q% b4/h%"},
       {{1, 1, 2, 1, 0x80, false}, {2, 0, 3, 1, 0x81}, {2, 1, 4, 1, 0x82}, {2, 2, 5, 1, 0x83}},
       "<d5 f5>/q <c5 g5>/q b4/h || r/q r/q r/h",
       {"staff 1 layer 1 m1 entry 0 d5 =81", "staff 1 layer 1 m1 entry 1 c5 =82", "staff 1 layer 1 m1 entry 1 g5 =80",
        "staff 1 layer 1 m1 entry 2 b4 =83"},
       {"staff 1 layer 1 m1 entry 0 =81", "staff 1 layer 1 m1 entry 1 =80", "staff 1 layer 1 m1 entry 1 =82",
        "staff 1 layer 1 m1 entry 2 =83"},
       {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =02", "staff 1 layer 1 m1 entry 2 =03"}},
      {"the note a moved note joins is shortened to make space",
       "G major",
       {"g5/h% d5/h", "d5/q% c5/q% b4/h%"},
       {{1, 0, 1, 1, 0x80, false}, {2, 0, 3, 1, 0x81}, {2, 1, 4, 1, 0x82}, {2, 2, 5, 1, 0x83}},
       "<d5 g5>/q c5/q <b4 d5>/h || r/q r/q r/h",
       {"staff 1 layer 1 m1 entry 0 d5 =81", "staff 1 layer 1 m1 entry 0 g5 =80", "staff 1 layer 1 m1 entry 1 c5 =82",
        "staff 1 layer 1 m1 entry 2 b4 =83"},
       {"staff 1 layer 1 m1 entry 0 =80", "staff 1 layer 1 m1 entry 0 =81", "staff 1 layer 1 m1 entry 1 =82",
        "staff 1 layer 1 m1 entry 2 =83"},
       {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =02", "staff 1 layer 1 m1 entry 2 =03"}},
      {"notes moved into a whole rest",
       "",
       {"<c4 e4>/q% <d4 f4>/q% <e4 g4>/h%", "r/w"},
       {{1, 0, 1, 1, 0x81}, {1, 1, 2, 1, 0x82}, {1, 2, 3, 1, 0x83}, {1, 0, 1, 2, 0x84, false}},
       "e4/q f4/q g4/h || c4/q d4/q e4/h",
       {"staff 1 layer 1 m1 entry 0 e4 =84", "staff 2 layer 1 m1 entry 0 c4 =81", "staff 2 layer 1 m1 entry 1 d4 =82",
        "staff 2 layer 1 m1 entry 2 e4 =83"},
       {"staff 1 layer 1 m1 entry 0 =81", "staff 1 layer 1 m1 entry 1 =82", "staff 1 layer 1 m1 entry 2 =83",
        "staff 2 layer 1 m1 entry 0 =81", "staff 2 layer 1 m1 entry 1 =82", "staff 2 layer 1 m1 entry 2 =83"},
       {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =02", "staff 1 layer 1 m1 entry 2 =03"}},
      {"notes moved into a half rest",
       "",
       {"<c4 e4>/e% <d4 f4>/e% <e4 g4>/q% <f4 a4>/h%", "r/h r/h"},
       {{1, 0, 1, 1, 0x81}, {1, 1, 2, 1, 0x82}, {1, 2, 3, 1, 0x83}, {1, 3, 4, 1, 0x84}},
       "e4/e f4/e g4/q a4/h || c4/e d4/e e4/q f4/h",
       {"staff 2 layer 1 m1 entry 0 c4 =81", "staff 2 layer 1 m1 entry 1 d4 =82", "staff 2 layer 1 m1 entry 2 e4 =83",
        "staff 2 layer 1 m1 entry 3 f4 =84"},
       {"staff 1 layer 1 m1 entry 0 =81", "staff 1 layer 1 m1 entry 1 =82", "staff 1 layer 1 m1 entry 2 =83",
        "staff 1 layer 1 m1 entry 3 =84", "staff 2 layer 1 m1 entry 0 =81", "staff 2 layer 1 m1 entry 1 =82",
        "staff 2 layer 1 m1 entry 2 =83", "staff 2 layer 1 m1 entry 3 =84"},
       {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =02", "staff 1 layer 1 m1 entry 2 =03",
        "staff 1 layer 1 m1 entry 3 =04"}},
      {"a note lengthened by a tie into a copy of it",
       "",
       {"a5/q a5/e g5/e~% g5/e a5/e a5/q", "c4/q c4/e d5/q% c4/e c4/q"},
       {{1, 2, 3, 1, 0x80, false}, {2, 2, 9, 1, 0x81}},
       "a5/q a5/e <d5 g5>/e~ <d5@20000000 g5>/e a5/e a5/q || c4/q c4/e r/q c4/e c4/q",
       {"staff 1 layer 1 m1 entry 2 d5 =81", "staff 1 layer 1 m1 entry 2 g5 =80",
        "staff 1 layer 1 m1 entry 3 d5 =81"},
       {"staff 1 layer 1 m1 entry 2 =80", "staff 1 layer 1 m1 entry 2 =81"},
       {"staff 1 layer 1 m1 entry 2 =01"}},
  };
  for (const Shape& shape : shapes) {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(std::string(shape.what) + ", " + kind.what);
      OpenDocumentText(DocumentOf(shape, kind), "split.json");
      const std::string original = SavedText();
      const size_t steps = fs::DoneUndoSteps();
      StartPluginIn(fs::Language::English);
      Select(1, 0, 1, kEndOfMeasure, 1, 2);
      ASSERT_TRUE(ChooseMenuItem(u"QD &Smart Split Point..."));
      TDActOpt* dialog = ModelessOptionsDialog();
      ASSERT_NE(dialog, nullptr);
      for (const char* run : {"first run", "second run"}) {
        SCOPED_TRACE(run);
        ClickButton(*dialog, u"Go");
        ExpectRecordsOf(shape, kind);
      }
      const std::string split = SavedText();
      dialog->Close();
      win_standin::Pump();
      EXPECT_EQ(fs::DoneUndoSteps(), steps + 1) << "the second run found nothing to change";
      SetFocus(fs::MainWindow());
      TypeKey('Z', VK_CONTROL);
      EXPECT_EQ(SavedText(), original) << "undone";
      StopPluginAndDialogs();
      OpenDocumentText(split, "split again.json");
      {
        SCOPED_TRACE("saved and opened again");
        ExpectRecordsOf(shape, kind);
        EXPECT_EQ(SavedText(), split);
      }
    }
  }
}

}  // namespace
