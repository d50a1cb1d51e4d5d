// Smart Split Point and what the user put on the notes it moves: a moved
// note's own records (noteheads, accidental changes) go with it into the
// other staff; its entry's articulations and syllables go with it when the
// entry is left without notes, and nothing stays on the rest it leaves;
// a chord that keeps notes keeps its syllable and its articulations.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/record_places.h>
#include <win_standin.h>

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

}  // namespace
