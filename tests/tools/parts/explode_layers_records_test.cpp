// Explode to Layers and what the user put on the music: beyond the ten bytes
// of each note that the voices copy, the records the source's entries and
// notes carry go where the music goes (tools/common/entry_records.h): a
// note's own with each copy of the note, what belongs to the entry as a
// whole with each voice that holds notes of it, lyrics and the slurs on the
// entries with the first voice where it replaces the source, a shape that
// names a note with that note; stem details nowhere. Each option set runs
// from the menu, is taken back and run again, and the document is saved
// and opened again.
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

class ExplodeRecordsTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // The glissando names d4 of its first entry and e5 of its last (note 1 of each).
  static void GlissandoNamesItsNotes() {
    EDTSmartShapeNative gliss = *testkit::ShapeRecord(2);
    gliss.startNoteID = 1;
    gliss.endNoteID = 1;
    testkit::PutShapeRecord(2, gliss);
  }
};

// Every entry of the first two staves whose flags announce noteheads,
// articulations, lyrics, stem details or tie alterations it does not carry,
// or carries such records without the flag.
std::vector<std::string> FlagsWithoutRecords() {
  struct Announced {
    uint32_t flag;
    std::vector<EXTAG> tags;
  } const announced[] = {{kEntryHasNoteDetails, {kTagNoteheadMods, kTagAccidentalMods}},
                         {kEntryHasArticulations, {kTagArticulationAssign}},
                         {kEntryHasLyrics, {kTagVerseAssign}},
                         {kEntryHasStemDetails, {kTagStemLengths}},
                         {kEntryHasTieAlterations, {kTagTieStart}}};
  std::vector<std::string> wrong;
  for (int16_t staff = 1; staff <= 2; ++staff)
    for (int16_t m = 1; m <= 2; ++m)
      for (int16_t layer = 0; layer < 4; ++layer)
        for (const EXENTRY& e : fs::GetCell(staff, m, layer))
          for (const Announced& a : announced) {
            bool held = false;
            for (EXTAG tag : a.tags) held = held || fs::GetRecord(tag, fs::EntryDetailKey(e.entryNumber)).has_value();
            if (held != ((e.flags & a.flag) != 0))
              wrong.push_back(testkit::EntryPlace(e.entryNumber) + " flag " + std::to_string(a.flag));
          }
  return wrong;
}

// One option set and where each record is then.
struct Case {
  const char* what;
  int voices;
  bool overwrite;
  Places noteheads, ties, accidentals, articulations, stems, syllables, marks;
  std::string slur, glissando;
  Places joinedRests;  // the rests whose floating bit joining took
};

// Every record where the table says: a note's own on each copy of its note,
// the entry's on each voice holding notes of it (the rest's on the first),
// the verse and the slur on the first voice where it replaces the source, the
// glissando's ends on the first voice holding the note each names, stem
// details nowhere; with the source kept, its records stay and the copies
// take the notes' and the entries' own.
void ExpectRecordsWhere(const Case& c) {
  EXPECT_EQ(RecordPlaces(kTagNoteheadMods, true, 6), c.noteheads);
  EXPECT_EQ(RecordPlaces(kTagTieStart, true, 8), c.ties);
  EXPECT_EQ(RecordPlaces(kTagAccidentalMods, true, 2), c.accidentals);
  EXPECT_EQ(RecordPlaces(kTagArticulationAssign, false, 0), c.articulations);
  EXPECT_EQ(RecordPlaces(kTagStemLengths, false, 0), c.stems);
  EXPECT_EQ(RecordPlaces(kTagVerseAssign, false, 2), c.syllables);
  EXPECT_EQ(RecordPlaces(kTagSmartShapeEntMark, false, 0), c.marks);
  EXPECT_EQ(ShapeEnds(1), c.slur);
  EXPECT_EQ(ShapeEnds(2), c.glissando);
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
     "staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
     "staff 1 layer 2 m1 entry 1 d4 .. staff 1 layer 1 m2 entry 0 e5",
     {"staff 1 layer 1 m1 entry 2", "staff 1 layer 2 m1 entry 2"}},
    {"\"Overwrite source\" off: the source keeps everything, the copies below take the notes' and entries' own",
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
     "staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
     "staff 1 layer 1 m1 entry 1 d4 .. staff 1 layer 1 m2 entry 0 e5",
     {"staff 2 layer 1 m1 entry 2", "staff 2 layer 2 m1 entry 2"}},
    {"four voices over two staves: a note's records reach the staff below",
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
     "staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
     "staff 2 layer 2 m1 entry 1 d4 .. staff 1 layer 1 m2 entry 0 e5",
     {"staff 1 layer 1 m1 entry 2", "staff 1 layer 2 m1 entry 2", "staff 2 layer 1 m1 entry 2",
      "staff 2 layer 2 m1 entry 2"}},
};

TEST_F(ExplodeRecordsTest, BeyondTheNotesOwnBytesTheRecordsOnTheMusicGoWhereItsNotesGo) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    OpenDocumentText(kChoir, "choir.json");
    GlissandoNamesItsNotes();
    const std::string before = SavedText();
    StartPluginIn(fs::Language::English);
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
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
      EXPECT_EQ(FlagsWithoutRecords(), std::vector<std::string>{});
      SetFocus(fs::MainWindow());
      TypeKey('Z', VK_CONTROL);
      EXPECT_EQ(SavedText(), before) << "undo gives the document back";
    }
    ClickButton(*dialog, u"Go");
    dialog->Close();
    win_standin::Pump();
    OpenDocumentText(SavedText(), "choir exploded.json");
    SCOPED_TRACE("saved and opened again");
    ExpectRecordsWhere(c);
    EXPECT_EQ(FlagsWithoutRecords(), std::vector<std::string>{});
    StopPluginAndDialogs();
  }
}

}  // namespace
