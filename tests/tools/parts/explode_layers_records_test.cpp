// Explode to Layers and what the user put on the music: beyond the ten bytes
// of each note that the voices copy, the records the source's entries and
// notes carry go where the music goes (tools/common/entry_records.h): a
// note's own with each copy of the note, what belongs to the entry as a
// whole with each voice that holds notes of it, lyrics and the slurs on the
// entries, where the voices replace the source, with the highest voice that
// holds notes of the entry (tools/parts/explode_printed_once.h), a shape
// that names a note with that note; stem details nowhere. Each option set
// runs from the menu, is taken back and run again, and the document is
// saved and opened again.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/record_places.h>
#include <testkit/shape_records.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "named_options.h"
#include "saved_document.h"
#include "tools/parts/explode_layers.h"

namespace {

namespace fs = finale_standin;
using testkit::RecordPlaces;
using testkit::ShapeEnds;
using Places = std::vector<std::string>;

// Two four-note chords, a rest with a fermata (an articulation) and a single
// note over two measures, a staff below. Noteheads on c4 and c5 of the first
// chord, a tie alteration on its c5, an accidental change on the single
// note, articulations on the second chord and the rest, stem lengths on the
// second chord, a verse, a slur over the chords and a glissando from d4 of
// the second chord to the single note (named by their IDs once opened).
constexpr const char* kChoir = R"({
  "title": "Choir",
  "measures": [{}, {}],
  "staves": [{"staff": 1, "name": "Choir"}, {"staff": 2, "name": "Below"}],
  "music": [{"staff": 1, "measures": "<c4 e4 g4 c5>/q@401000 <d4 f4 a4 d5>/q@200080 r/h@200000 | e5/w@400000"}],
  "smartShapes": [
    {"number": 1, "type": "slur", "start": {"staff": 1, "measure": 1, "entry": 1},
     "end": {"staff": 1, "measure": 1, "entry": 2}, "flags2": "0x4000"},
    {"number": 2, "type": "glissando", "start": {"staff": 1, "measure": 1, "entry": 2},
     "end": {"staff": 1, "measure": 2, "entry": 4}, "flags2": "0x4000"}],
  "lyrics": {"texts": [{"number": 1, "text": "A-ve Ma-ri-a"}],
    "syllables": [{"staff": 1, "measure": 1, "entry": 1, "text": 1, "syllable": 1},
                  {"staff": 1, "measure": 1, "entry": 2, "text": 1, "syllable": 2},
                  {"staff": 1, "measure": 2, "entry": 1, "text": 1, "syllable": 3}]},
  "records": [
    {"tag": "E\\x02cn", "entry": 1, "inci": 0, "bytes": "01 00 96 00 00 00 cf 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 1, "inci": 1, "bytes": "04 00 96 00 00 00 d0 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x03Ts", "entry": 1, "inci": 0, "bytes": "04 00 00 00 00 00 00 00 01 08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02Ah", "entry": 4, "inci": 0, "bytes": "01 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 2, "inci": 0, "bytes": "01 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 3, "inci": 0, "bytes": "02 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edSt", "entry": 2, "inci": 0, "bytes": "10 00 00 00 00 00 00 00 00 00 00 00"}
  ]
})";

// The glissando names d4 of its first entry and e5 of its last (note 1 of each).
void ChoirGlissandoNamesItsNotes() {
  EDTSmartShapeNative gliss = *testkit::ShapeRecord(2);
  gliss.startNoteID = 1;
  gliss.endNoteID = 1;
  testkit::PutShapeRecord(2, gliss);
}

// A men's staff: low two-note chords in the bass clef, which four voices put
// on the staff below (voices 3 and 4 by their ranges), so that the staff
// itself keeps only rests. A verse of six syllables, a slur over measure 1,
// noteheads on c3 of the first chord and on d3 of the last, an articulation
// on the third chord.
constexpr const char* kMen = R"({
  "title": "Men",
  "measures": [{}, {}],
  "staves": [{"staff": 1, "name": "Men", "clef": "bass"}, {"staff": 2, "name": "Below", "clef": "bass"},
             {"staff": 3, "name": "Further below", "clef": "bass"}],
  "music": [{"staff": 1,
             "measures": "<c3 g3>/q@400000 <d3 a3>/q <e3 b3>/q@200000 <c3 g3>/q | <f2 c3>/h <g2 d3>/h@400000"}],
  "smartShapes": [
    {"number": 1, "type": "slur", "start": {"staff": 1, "measure": 1, "entry": 1},
     "end": {"staff": 1, "measure": 1, "entry": 4}, "flags2": "0x4000"}],
  "lyrics": {"texts": [{"number": 1, "text": "Al-le-lu-ia, A-men"}],
    "syllables": [{"staff": 1, "measure": 1, "entry": 1, "text": 1, "syllable": 1},
                  {"staff": 1, "measure": 1, "entry": 2, "text": 1, "syllable": 2},
                  {"staff": 1, "measure": 1, "entry": 3, "text": 1, "syllable": 3},
                  {"staff": 1, "measure": 1, "entry": 4, "text": 1, "syllable": 4},
                  {"staff": 1, "measure": 2, "entry": 1, "text": 1, "syllable": 5},
                  {"staff": 1, "measure": 2, "entry": 2, "text": 1, "syllable": 6}]},
  "records": [
    {"tag": "E\\x02cn", "entry": 1, "inci": 0, "bytes": "01 00 96 00 00 00 cf 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 6, "inci": 0, "bytes": "02 00 96 00 00 00 d0 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 3, "inci": 0, "bytes": "01 00 00 00 00 00 00 00 00 00 00 00"}
  ]
})";

// Chords thinner than the four voices, which the ranges give to different
// voices from chord to chord: <e4 c5> to voices 1-2, <c3 e3>, <a3 f4> and
// <c3 g3> to voices 3-4, <c4 g4 c5> to voices 1-3, the last <a3 f4> to
// voices 2-3. A syllable on every entry, the rest too. Shapes attached to
// entries: a slur between chords no voice holds notes of both (1), a slur
// between chords voices 2 and 3 both hold (2), a hairpin from a chord to
// the rest after it (3), a slur over the barline (4) and a glissando over
// the barline from c3, named by its ID once opened, to a chord (5). An
// articulation on the last chord.
constexpr const char* kThinChords = R"({
  "title": "Thin chords",
  "measures": [{}, {}, {}],
  "staves": [{"staff": 1, "name": "Men", "clef": "bass"}, {"staff": 2, "name": "Below", "clef": "bass"},
             {"staff": 3, "name": "Further below", "clef": "bass"}],
  "music": [{"staff": 1,
             "measures": "<e4 c5>/h <c3 e3>/h | <a3 f4>/h <c3 g3>/q r/q | <c4 g4 c5>/h <a3 f4>/h@200000"}],
  "smartShapes": [
    {"number": 1, "type": "slur", "start": {"staff": 1, "measure": 1, "entry": 1},
     "end": {"staff": 1, "measure": 1, "entry": 2}, "flags2": "0x4000"},
    {"number": 2, "type": "slur", "start": {"staff": 1, "measure": 3, "entry": 6},
     "end": {"staff": 1, "measure": 3, "entry": 7}, "flags2": "0x4000"},
    {"number": 3, "type": "crescendo", "start": {"staff": 1, "measure": 2, "entry": 4},
     "end": {"staff": 1, "measure": 2, "entry": 5}, "flags2": "0x4000"},
    {"number": 4, "type": "slur", "start": {"staff": 1, "measure": 2, "entry": 3},
     "end": {"staff": 1, "measure": 3, "entry": 6}, "flags2": "0x4000"},
    {"number": 5, "type": "glissando", "start": {"staff": 1, "measure": 1, "entry": 2},
     "end": {"staff": 1, "measure": 2, "entry": 3}, "flags2": "0x4000"}],
  "lyrics": {"texts": [{"number": 1, "text": "Be-ne-di-ci-te om-nes"}],
    "syllables": [{"staff": 1, "measure": 1, "entry": 1, "text": 1, "syllable": 1},
                  {"staff": 1, "measure": 1, "entry": 2, "text": 1, "syllable": 2},
                  {"staff": 1, "measure": 2, "entry": 1, "text": 1, "syllable": 3},
                  {"staff": 1, "measure": 2, "entry": 2, "text": 1, "syllable": 4},
                  {"staff": 1, "measure": 2, "entry": 3, "text": 1, "syllable": 5},
                  {"staff": 1, "measure": 3, "entry": 1, "text": 1, "syllable": 6},
                  {"staff": 1, "measure": 3, "entry": 2, "text": 1, "syllable": 7}]},
  "records": [
    {"tag": "edIM", "entry": 7, "inci": 0, "bytes": "02 00 00 00 00 00 00 00 00 00 00 00"}
  ]
})";

// The glissando starts on c3 (note 1) of the second chord.
void ThinChordsGlissandoNamesItsNote() {
  EDTSmartShapeNative gliss = *testkit::ShapeRecord(5);
  gliss.startNoteID = 1;
  testkit::PutShapeRecord(5, gliss);
}

// A score of the table, with its measures and what it needs once opened.
struct Score {
  const char* name;
  const char* json;
  int16_t measures;
  int shapes;
  void (*opened)();
};
const Score kChoirScore{"choir", kChoir, 2, 2, ChoirGlissandoNamesItsNotes};
const Score kMenScore{"men", kMen, 2, 1, nullptr};
const Score kThinChordsScore{"thin chords", kThinChords, 3, 5, ThinChordsGlissandoNamesItsNote};

class ExplodeRecordsTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
};

// Every entry of the first two staves whose flags announce noteheads,
// articulations, lyrics, stem details, tie alterations or smart shapes it
// does not carry, or carries such records without the flag (an entry mark
// may stand without it: a document opened sets no flag for it).
std::vector<std::string> FlagsWithoutRecords(int16_t measures) {
  struct Announced {
    uint32_t flag;
    uint16_t flag2;
    std::vector<EXTAG> tags;
    bool shownUnflagged;  // an entry mark is shown by its shape, flag or not
  } const announced[] = {{kEntryHasNoteDetails, 0, {kTagNoteheadMods, kTagAccidentalMods}, false},
                         {kEntryHasArticulations, 0, {kTagArticulationAssign}, false},
                         {kEntryHasLyrics, 0, {kTagVerseAssign}, false},
                         {kEntryHasStemDetails, 0, {kTagStemLengths}, false},
                         {kEntryHasTieAlterations, 0, {kTagTieStart}, false},
                         {0, kEntry2HasSmartShapes, {kTagSmartShapeEntMark}, true}};
  std::vector<std::string> wrong;
  for (int16_t staff = 1; staff <= 2; ++staff)
    for (int16_t m = 1; m <= measures; ++m)
      for (int16_t layer = 0; layer < 4; ++layer)
        for (const EXENTRY& e : fs::GetCell(staff, m, layer))
          for (const Announced& a : announced) {
            bool held = false;
            for (EXTAG tag : a.tags) held = held || fs::GetRecord(tag, fs::EntryDetailKey(e.entryNumber)).has_value();
            const bool flagged = (e.flags & a.flag) != 0 || (e.flags2 & a.flag2) != 0;
            if (flagged ? !held : held && !a.shownUnflagged)
              wrong.push_back(testkit::EntryPlace(e.entryNumber) + " flag " + std::to_string(a.flag) + " " +
                              std::to_string(a.flag2));
          }
  return wrong;
}

// One score and option set, and where each record is then.
struct Case {
  const char* what;
  const Score* score;
  int voices;
  bool overwrite;
  Places noteheads, ties, accidentals, articulations, stems, syllables, marks;
  Places shapes;       // the ends of each shape, by number
  Places joinedRests;  // the rests whose floating bit joining took
};

// Every record where the table says: a note's own on each copy of its note,
// the entry's on each voice holding notes of it (the rest's on the first),
// each syllable on the highest voice holding notes of its entry where the
// voices replace the source (a rest's on the first), each shape's ends on the
// voice holding the note each names, or else together on the highest voice
// holding notes of both their entries, stem details nowhere; with the source
// kept, its records stay and the copies take the notes' and the entries' own.
void ExpectRecordsWhere(const Case& c) {
  EXPECT_EQ(RecordPlaces(kTagNoteheadMods, true, 6), c.noteheads);
  EXPECT_EQ(RecordPlaces(kTagTieStart, true, 8), c.ties);
  EXPECT_EQ(RecordPlaces(kTagAccidentalMods, true, 2), c.accidentals);
  EXPECT_EQ(RecordPlaces(kTagArticulationAssign, false, 0), c.articulations);
  EXPECT_EQ(RecordPlaces(kTagStemLengths, false, 0), c.stems);
  EXPECT_EQ(RecordPlaces(kTagVerseAssign, false, 2), c.syllables);
  EXPECT_EQ(RecordPlaces(kTagSmartShapeEntMark, false, 0), c.marks);
  Places shapes;
  for (int number = 1; number <= c.score->shapes; ++number) shapes.push_back(ShapeEnds(number));
  EXPECT_EQ(shapes, c.shapes);
}

Places JoinedRests() {
  Places joined;
  for (int16_t staff = 1; staff <= 2; ++staff)
    for (int16_t layer = 0; layer < 4; ++layer)
      for (const EXENTRY& e : fs::GetCell(staff, 1, layer))
        if ((e.flags & (kEntryHasNotes | kEntryFloatingRest)) == 0) joined.push_back(testkit::EntryPlace(e.entryNumber));
  return joined;
}

const Case kCases[] = {
    {"defaults: two voices in the source's layers 1 and 2",
     &kChoirScore,
     2,
     true,
     {"staff 1 layer 1 m1 entry 0 c5 =d0", "staff 1 layer 2 m1 entry 0 c4 =cf"},
     {"staff 1 layer 1 m1 entry 0 c5 =01"},
     {"staff 1 layer 1 m2 entry 0 e5 =10", "staff 1 layer 2 m2 entry 0 e5 =10"},
     {"staff 1 layer 1 m1 entry 1 =01", "staff 1 layer 1 m1 entry 2 =02", "staff 1 layer 2 m1 entry 1 =01"},
     {},
     {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =02", "staff 1 layer 1 m2 entry 0 =03"},
     {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =01", "staff 1 layer 1 m2 entry 0 =02",
      "staff 1 layer 2 m1 entry 1 =02"},
     {"staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
      "staff 1 layer 2 m1 entry 1 d4 .. staff 1 layer 1 m2 entry 0 e5"},
     {"staff 1 layer 1 m1 entry 2", "staff 1 layer 2 m1 entry 2"}},
    {"\"Overwrite source\" off: the source keeps everything, the copies below take the notes' and entries' own",
     &kChoirScore,
     2,
     false,
     {"staff 1 layer 1 m1 entry 0 c4 =cf", "staff 1 layer 1 m1 entry 0 c5 =d0", "staff 2 layer 1 m1 entry 0 c5 =d0",
      "staff 2 layer 2 m1 entry 0 c4 =cf"},
     {"staff 1 layer 1 m1 entry 0 c5 =01", "staff 2 layer 1 m1 entry 0 c5 =01"},
     {"staff 1 layer 1 m2 entry 0 e5 =10", "staff 2 layer 1 m2 entry 0 e5 =10", "staff 2 layer 2 m2 entry 0 e5 =10"},
     {"staff 1 layer 1 m1 entry 1 =01", "staff 1 layer 1 m1 entry 2 =02", "staff 2 layer 1 m1 entry 1 =01",
      "staff 2 layer 1 m1 entry 2 =02", "staff 2 layer 2 m1 entry 1 =01"},
     {"staff 1 layer 1 m1 entry 1 =10"},
     {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =02", "staff 1 layer 1 m2 entry 0 =03"},
     {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =01", "staff 1 layer 1 m1 entry 1 =02",
      "staff 1 layer 1 m2 entry 0 =02"},
     {"staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
      "staff 1 layer 1 m1 entry 1 d4 .. staff 1 layer 1 m2 entry 0 e5"},
     {"staff 2 layer 1 m1 entry 2", "staff 2 layer 2 m1 entry 2"}},
    {"four voices over two staves: a note's records reach the staff below",
     &kChoirScore,
     4,
     true,
     {"staff 1 layer 1 m1 entry 0 c5 =d0", "staff 2 layer 2 m1 entry 0 c4 =cf"},
     {"staff 1 layer 1 m1 entry 0 c5 =01"},
     {"staff 1 layer 1 m2 entry 0 e5 =10", "staff 1 layer 2 m2 entry 0 e5 =10"},
     {"staff 1 layer 1 m1 entry 1 =01", "staff 1 layer 1 m1 entry 2 =02", "staff 1 layer 2 m1 entry 1 =01",
      "staff 2 layer 1 m1 entry 1 =01", "staff 2 layer 2 m1 entry 1 =01"},
     {},
     {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =02", "staff 1 layer 1 m2 entry 0 =03"},
     {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =01", "staff 1 layer 1 m2 entry 0 =02",
      "staff 2 layer 2 m1 entry 1 =02"},
     {"staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
      "staff 2 layer 2 m1 entry 1 d4 .. staff 1 layer 1 m2 entry 0 e5"},
     {"staff 1 layer 1 m1 entry 2", "staff 1 layer 2 m1 entry 2", "staff 2 layer 1 m1 entry 2",
      "staff 2 layer 2 m1 entry 2"}},
    {"a men's staff, four voices: every note goes below, and what is printed once with the notes",
     &kMenScore,
     4,
     true,
     {"staff 2 layer 1 m2 entry 1 d3 =d0", "staff 2 layer 2 m1 entry 0 c3 =cf"},
     {},
     {},
     {"staff 2 layer 1 m1 entry 2 =01", "staff 2 layer 2 m1 entry 2 =01"},
     {},
     {"staff 2 layer 1 m1 entry 0 =01", "staff 2 layer 1 m1 entry 1 =02", "staff 2 layer 1 m1 entry 2 =03",
      "staff 2 layer 1 m1 entry 3 =04", "staff 2 layer 1 m2 entry 0 =05", "staff 2 layer 1 m2 entry 1 =06"},
     {"staff 2 layer 1 m1 entry 0 =01", "staff 2 layer 1 m1 entry 3 =01"},
     {"staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 3"},
     {}},
    {"chords thinner than four voices: what is printed once stays on the highest voice that sings",
     &kThinChordsScore,
     4,
     true,
     {},
     {},
     {},
     {"staff 1 layer 2 m3 entry 1 =02", "staff 2 layer 1 m3 entry 1 =02"},
     {},
     // The rest's syllable (5) with the first voice, as ever.
     {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m2 entry 2 =05", "staff 1 layer 1 m3 entry 0 =06",
      "staff 1 layer 2 m3 entry 1 =07", "staff 2 layer 1 m1 entry 1 =02", "staff 2 layer 1 m2 entry 0 =03",
      "staff 2 layer 1 m2 entry 1 =04"},
     {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 2 m3 entry 0 =02", "staff 1 layer 2 m3 entry 1 =02",
      "staff 2 layer 1 m1 entry 1 =01", "staff 2 layer 1 m2 entry 0 =04", "staff 2 layer 1 m2 entry 1 =03",
      "staff 2 layer 1 m2 entry 2 =03", "staff 2 layer 1 m3 entry 0 =04", "staff 2 layer 2 m1 entry 1 =05",
      "staff 2 layer 2 m2 entry 0 =05"},
     // 1: no voice sings both chords, each end on the highest that sings its
     // own; 2: voice 2 sings both, though voice 1 sings the first; 3: the
     // hairpin's end on the rest follows its start; 4: over the barline, the
     // later end follows the earlier where that voice sings; 5: the end
     // naming no note follows the one naming c3.
     {"staff 1 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 1",
      "staff 1 layer 2 m3 entry 0 .. staff 1 layer 2 m3 entry 1",
      "staff 2 layer 1 m2 entry 1 .. staff 2 layer 1 m2 entry 2",
      "staff 2 layer 1 m2 entry 0 .. staff 2 layer 1 m3 entry 0",
      "staff 2 layer 2 m1 entry 1 c3 .. staff 2 layer 2 m2 entry 0"},
     {"staff 1 layer 1 m1 entry 1", "staff 1 layer 2 m1 entry 1", "staff 2 layer 1 m1 entry 0",
      "staff 2 layer 2 m1 entry 0"}},
};

TEST_F(ExplodeRecordsTest, BeyondTheNotesOwnBytesTheRecordsOnTheMusicGoWhereItsNotesGo) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    OpenDocumentText(c.score->json, (std::string(c.score->name) + ".json").c_str());
    if (c.score->opened != nullptr) c.score->opened();
    const std::string before = SavedText();
    StartPluginIn(fs::Language::English);
    Select(1, 0, c.score->measures, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(u"QD Exp&lode to Layers..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    SetText(*dialog, RowField(ExplodeToLayersOptionRows(), "voices"), std::u16string(1, u'0' + c.voices));
    SetCheck(*dialog, RowField(ExplodeToLayersOptionRows(), "overwriteSource"), c.overwrite);
    for (const char* run : {"first run", "run again after its undo"}) {
      SCOPED_TRACE(run);
      ClickButton(*dialog, u"Go");
      ExpectRecordsWhere(c);
      EXPECT_EQ(JoinedRests(), c.joinedRests) << "the voices' coinciding rests are joined after exploding";
      EXPECT_EQ(FlagsWithoutRecords(c.score->measures), std::vector<std::string>{});
      SetFocus(fs::MainWindow());
      TypeKey('Z', VK_CONTROL);
      EXPECT_EQ(SavedText(), before) << "undo gives the document back";
    }
    ClickButton(*dialog, u"Go");
    dialog->Close();
    win_standin::Pump();
    const std::string saved = SavedText();
    OpenDocumentText(saved, (std::string(c.score->name) + " exploded.json").c_str());
    SCOPED_TRACE("saved and opened again");
    ExpectRecordsWhere(c);
    EXPECT_EQ(FlagsWithoutRecords(c.score->measures), std::vector<std::string>{});
    EXPECT_EQ(SavedText(), saved) << "saved again, the same text";
    StopPluginAndDialogs();
  }
}

}  // namespace
