// Process extracted parts and the records on the notes it keeps: with
// "Secondary layers inherit articulations, slurs, etc." an entry above the
// kept one takes the kept note over, in place of its own notes. The note
// brings its own records (noteheads, accidental changes) and the ends of the
// shapes drawn to it; the notes the entry held take theirs with them, and a
// shape drawn to one of them stays on the entry, naming no note; what
// belongs to the entry as a whole (its articulations, its slurs) stays
// there. Run from the menu, run again, undone, and saved and opened again.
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
#include "tools/parts/process_parts.h"

namespace {

namespace fs = finale_standin;
using testkit::RecordPlaces;
using testkit::ShapeEnds;
using Places = std::vector<std::string>;

// The upper part in layer 1, the lower in layer 2. Noteheads on a4 and on
// c4, an accidental change on c4, an articulation on a4's entry; a slur over
// the upper part's entries, a glissando from c4 to d4 and one from a4 to b4,
// each naming its notes (once opened).
constexpr const char* kTwoParts = R"({
  "title": "Two parts",
  "measures": [{}],
  "staves": [{"staff": 1, "name": "Horns"}],
  "music": [{"staff": 1, "measures": "a4/h@600000 b4/h"}, {"staff": 1, "layer": 2, "measures": "c4/h@400000 d4/h"}],
  "smartShapes": [
    {"number": 1, "type": "slur", "start": {"staff": 1, "measure": 1, "entry": 1},
     "end": {"staff": 1, "measure": 1, "entry": 2}, "flags2": "0x4000"},
    {"number": 2, "type": "glissando", "start": {"staff": 1, "measure": 1, "entry": 3},
     "end": {"staff": 1, "measure": 1, "entry": 4}, "flags2": "0x4000"},
    {"number": 3, "type": "glissando", "start": {"staff": 1, "measure": 1, "entry": 1},
     "end": {"staff": 1, "measure": 1, "entry": 2}, "flags2": "0x4000"}],
  "records": [
    {"tag": "E\\x02cn", "entry": 1, "inci": 0, "bytes": "01 00 96 00 00 00 cf 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 3, "inci": 0, "bytes": "01 00 96 00 00 00 d0 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02Ah", "entry": 3, "inci": 0, "bytes": "01 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 1, "inci": 0, "bytes": "01 00 00 00 00 00 00 00 00 00 00 00"}
  ]
})";

class ProcessPartsRecordsTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // The glissandi name their notes: note 1 of each single note.
  static void GlissandiNameTheirNotes() {
    for (const int number : {2, 3}) {
      EDTSmartShapeNative gliss = *testkit::ShapeRecord(number);
      gliss.startNoteID = 1;
      gliss.endNoteID = 1;
      testkit::PutShapeRecord(number, gliss);
    }
  }
};

// The upper entries hold c4 and d4 in layer 1; the lower layer is emptied.
void ExpectTheUpperEntriesHoldTheKeptNotesWithTheirRecords() {
  EXPECT_EQ(testkit::MusicOf(1, 1, 1) + " | " + testkit::MusicOf(1, 1, 2), "c4/h@600000 d4/h | ");
  EXPECT_EQ(RecordPlaces(kTagNoteheadMods, true, 6), Places{"staff 1 layer 1 m1 entry 0 c4 =d0"})
      << "c4's notehead comes with it, a4's goes with a4";
  EXPECT_EQ(RecordPlaces(kTagAccidentalMods, true, 2), Places{"staff 1 layer 1 m1 entry 0 c4 =10"});
  EXPECT_EQ(RecordPlaces(kTagArticulationAssign, false, 0), Places{"staff 1 layer 1 m1 entry 0 =01"});
  EXPECT_EQ(ShapeEnds(1), "staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1") << "the upper part's slur";
  EXPECT_EQ(ShapeEnds(2), "staff 1 layer 1 m1 entry 0 c4 .. staff 1 layer 1 m1 entry 1 d4")
      << "the glissando drawn to the notes kept follows them";
  EXPECT_EQ(ShapeEnds(3), "staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1")
      << "the glissando drawn to a4 and b4 names no note of the entries that held them";
  EXPECT_EQ(RecordPlaces(kTagSmartShapeEntMark, false, 0),
            (Places{"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 0 =02",
                    "staff 1 layer 1 m1 entry 0 =03", "staff 1 layer 1 m1 entry 1 =01",
                    "staff 1 layer 1 m1 entry 1 =02", "staff 1 layer 1 m1 entry 1 =03"}));
}

TEST_F(ProcessPartsRecordsTest, AnEntryTakingTheKeptNoteOverTakesTheNotesRecordsAndKeepsItsOwnMarkings) {
  OpenDocumentText(kTwoParts, "two parts.json");
  GlissandiNameTheirNotes();
  ASSERT_EQ(ShapeEnds(2), "staff 1 layer 2 m1 entry 0 c4 .. staff 1 layer 2 m1 entry 1 d4");
  ASSERT_EQ(ShapeEnds(3), "staff 1 layer 1 m1 entry 0 a4 .. staff 1 layer 1 m1 entry 1 b4");
  const std::string before = SavedText();
  const size_t steps = fs::DoneUndoSteps();
  StartPluginIn(fs::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Process extracted parts..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  SetText(*dialog, RowField(ProcessPartsOptionRows(), "voiceLine"), u"2");
  SetCheck(*dialog, RowField(ProcessPartsOptionRows(), "inherit"), true);
  for (const char* run : {"first run", "run again"}) {
    SCOPED_TRACE(run);
    ClickButton(*dialog, u"Go");
    ExpectTheUpperEntriesHoldTheKeptNotesWithTheirRecords();
  }
  while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
  EXPECT_EQ(SavedText(), before) << "every run undone";
  ClickButton(*dialog, u"Go");
  dialog->Close();
  win_standin::Pump();
  OpenDocumentText(SavedText(), "two parts processed.json");
  SCOPED_TRACE("saved and opened again");
  ExpectTheUpperEntriesHoldTheKeptNotesWithTheirRecords();
}

}  // namespace
