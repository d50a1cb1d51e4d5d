// Documents the tools changed, saved and opened again as a user saves and
// opens them: what the save writes follows the notes and entries as the
// document opened numbers them. Analyze's marks after Transpose with
// Preserve Original Notes join the notes Analyze marks on the document read
// back, and a document saved, opened and saved again is the same text.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/record_places.h>
#include <testkit/shape_records.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "named_options.h"
#include "tools/notes/analyze.h"
#include "tools/notes/pitches_used.h"
#include "tools/notes/special_modifications.h"
#include "tools/notes/transpose.h"
#include "tools/parts/explode_layers.h"

namespace {

namespace fs = finale_standin;

class SaveAndReopenTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Every measure of every staff of the current document.
  static void SelectAll() { fs::SetSelection(fs::DocumentRegion()); }
  // The document saved as text and opened again, made current.
  static void SavedAndOpened(const scoredoc::ScoreDocument& document, const char* name) {
    scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(scoredoc::WriteScoreDocument(document), name), name);
  }
  // The records of a tag in the current document, by key.
  static std::vector<std::pair<int, std::vector<uint8_t>>> Records(EXTAG tag) {
    std::vector<std::pair<int, std::vector<uint8_t>>> out;
    for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(tag))
      out.emplace_back(r.cmper * 0x10000 + r.inci, r.bytes);
    return out;
  }
};

// Transpose down a minor sixth keeping the original notes, from the menu,
// doubles every chord, each copy below its note and added after the chord's
// notes; Analyze, from the menu over everything, then marks the parallels
// with glissandi that name a note of each end by its ID, and gives the notes
// it marks a notehead. Saved and opened again, the marks name the notes
// Analyze marks on the transposed document saved and opened: the same
// glissandi and noteheads, record for record.
TEST_F(SaveAndReopenTest, AnalyzeMarksAfterTransposingWithTheOriginalNotesNameTheSameNotesOnceOpenedAgain) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Piano")
      .Layer(1, "<e4 g4 c5>/q <f4 a4 d5>/q <g4 b4 e5>/q <a4 c5 f5>/q | <b4 d5 g5>/h <c5 e5 a5>/h")
      .Staff("Bass")
      .Layer(1, "<c3 g3>/q <d3 a3>/q <e3 b3>/q <f3 c4>/q | <g3 d4>/h <a3 e4>/h")
      .Build();
  StartPluginIn(fs::Language::English);
  SelectAll();
  ASSERT_TRUE(ChooseMenuItem(u"QD Transp&ose..."));
  TDActOpt* transpose = ModelessOptionsDialog();
  ASSERT_NE(transpose, nullptr);
  SetText(*transpose, RowField(TransposeOptionRows(), "interval"), u"-8");
  SetCheck(*transpose, RowField(TransposeOptionRows(), "preserveOriginal"), true);
  ClickButton(*transpose, u"Go");
  transpose->Close();
  win_standin::Pump();
  ASSERT_EQ(ModelessOptionsDialog(), nullptr);
  const scoredoc::ScoreDocument transposed = scoredoc::CaptureCurrentDocument();
  ASSERT_EQ(transposed.FindMusic(1, 1, 1)->front().notes.size(), 6U) << "every chord doubled";
  ASSERT_EQ(transposed.FindMusic(2, 1, 2)->back().notes.size(), 4U);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Analyze..."));
  TDActOpt* analyze = ModelessOptionsDialog();
  ASSERT_NE(analyze, nullptr);
  ClickButton(*analyze, u"Go");
  const scoredoc::ScoreDocument analyzed = scoredoc::CaptureCurrentDocument();

  SavedAndOpened(analyzed, "analyzed.json");
  const auto savedMarks = Records(kTagSmartShape);
  const auto savedNoteheads = Records(kTagNoteheadMods);
  SavedAndOpened(transposed, "transposed.json");
  SelectAll();
  ClickButton(*analyze, u"Go");
  EXPECT_GT(savedMarks.size(), 100U);
  EXPECT_EQ(savedMarks, Records(kTagSmartShape));
  EXPECT_EQ(savedNoteheads, Records(kTagNoteheadMods));
}

// Two staves with nested tuplets, the upper one of chords, and an empty
// measure after them. The tuplets at the start of each staff have flags of
// their own (other than those opening gives a tuplet: raw records), a note
// of the lower staff a special notehead and an entry of it its own stems.
constexpr const char* kNestedTuplets = R"({
  "title": "Nested tuplets",
  "measures": [{}, {}, {}],
  "staves": [{"staff": 1, "name": "Piano"}, {"staff": 2, "name": "Bass", "clef": "bass"}],
  "music": [
    {"staff": 1, "measures": "3:2(<c4 e4>/e 3:2(<d4 f4>/s <e4 g4>/s <f4 a4>/s) <g4 b4>/e) <c4 e4>/q <d4 f4>/h | 3:2(<c5 e5>/q <d5 f5>/q <e5 g5>/q) <c4 g4>/h"},
    {"staff": 2, "measures": "3:2(c3/e 3:2(d3/s e3/s f3/s) g3/e) c3/q. d3/e e3/q | c3/w"}
  ],
  "records": [
    {"tag": "E\\x03TP", "entry": 1, "inci": 0, "bytes": "03 00 00 02 02 00 00 02 00 00 00 00 00 00 00 00 00 00 b0 04 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x03TP", "entry": 2, "inci": 0, "bytes": "03 00 00 01 02 00 00 01 00 00 00 00 00 00 00 00 00 00 b0 04 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x03TP", "entry": 12, "inci": 0, "bytes": "03 00 00 02 02 00 00 02 00 00 00 00 00 00 00 00 00 00 b0 04 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x03TP", "entry": 13, "inci": 0, "bytes": "03 00 00 01 02 00 00 01 00 00 00 00 00 00 00 00 00 00 b0 04 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 13, "inci": 0, "bytes": "01 00 64 00 00 00 fa f0 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edSU", "entry": 14, "inci": 0, "bytes": "00 00 00 00 10 00"},
    {"tag": "edsl", "entry": 14, "inci": 0, "bytes": "00 00 00 00 10 00"}
  ]
})";

// A tool that writes new entries numbers them after every entry of the
// document, a document opened numbers them staff by staff: the records of
// the new entries (the tuplets Explode to Layers copies into layer 2, the
// stems of a Bells Used chart) come out among those of the entries before
// and after them, where the opened document lists them, and the save of the
// document opened again is the text saved.
TEST_F(SaveAndReopenTest, ADocumentAToolChangedSavedOpenedAndSavedAgainIsTheSameText) {
  struct Row {
    const char* name;
    const ToolOptionRows rows;
    RowValues values;
    int firstMeasure, lastMeasure, slot;  // the passage selected
  };
  const Row rows[] = {
      {"Explode to Layers: the lower notes of each chord into layer 2", ExplodeToLayersOptionRows(), {}, 1, 2, 1},
      {"Pitches Used: a Bells Used chart of the upper staff in measure 3", PitchesUsedOptionRows(),
       {{"chart", 1}, {"chartMeasure", 3}}, 1, 2, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const scoredoc::ScoreDocument original = scoredoc::ReadScoreDocument(kNestedTuplets, "nested.json");
    scoredoc::InstallScoreDocument(original, "nested.json");
    Select(row.firstMeasure, 0, row.lastMeasure, kEndOfMeasure, row.slot, row.slot);
    ASSERT_EQ(RunTool(run_, row.rows, row.values), 1);
    const std::string saved = scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument());
    EXPECT_NE(saved, scoredoc::WriteScoreDocument(original)) << "the tool changed the document";
    scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(saved, "saved.json"), "saved.json");
    EXPECT_EQ(scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()), saved);
  }
}

// A chord whose three notes each carry a notehead of their own, c4 an
// accidental change and playback data too.
constexpr const char* kMarkedChord = R"({
  "title": "Marked chord",
  "measures": [{}],
  "staves": [{"staff": 1, "name": "Flute"}],
  "music": [{"staff": 1, "measures": "<c4 e4 g4>/h@420000 r/h"}],
  "records": [
    {"tag": "E\\x02cn", "entry": 1, "inci": 0, "bytes": "01 00 96 00 00 00 cf 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 1, "inci": 1, "bytes": "02 00 96 00 00 00 d0 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 1, "inci": 2, "bytes": "03 00 96 00 00 00 d1 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02Ah", "entry": 1, "inci": 0, "bytes": "01 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edac", "entry": 1, "inci": 0, "bytes": "01 00 20 00 00 00 00 00 00 00"}
  ]
})";

// A command that takes notes out of a chord by its purpose takes their
// records with them and leaves the kept notes theirs: after the run, and in
// the document saved and opened again, where the kept notes are numbered 1,
// 2 ... from the lowest, no record of a note that went comes back on one of
// them.
TEST_F(SaveAndReopenTest, TheRecordsOfNotesTakenOutOfAChordNeverComeBackOnAnotherNote) {
  const ToolOptionRows special = SpecialModificationsOptionRows();
  struct Row {
    const char* what;
    const char16_t* command;
    std::function<void(TDActOpt&)> set;
    const char* music;
    std::vector<std::string> noteheads, accidentals, playback;
  } rows[] = {
      {"Process extracted parts keeps the top note", u"QD &Process extracted parts...", [](TDActOpt&) {},
       "g4/h@420000 r/h", {"staff 1 layer 1 m1 entry 0 g4 =d1"}, {}, {}},
      {"Special Modifications keeps only E4", u"QD &Special Modifications...",
       [&special](TDActOpt& d) {
         SetText(d, RowField(special, "pitch"), u"E4");
         SetCheck(d, RowField(special, "erase"), false);
         SetCheck(d, RowField(special, "keepOnly"), true);
       },
       "e4/h@420000 r/h", {"staff 1 layer 1 m1 entry 0 e4 =d0"}, {}, {}},
      {"Special Modifications erases C4", u"QD &Special Modifications...",
       [&special](TDActOpt& d) {
         SetText(d, RowField(special, "pitch"), u"C4");
         SetCheck(d, RowField(special, "erase"), true);
         SetCheck(d, RowField(special, "keepOnly"), false);
       },
       "<e4 g4>/h@420000 r/h", {"staff 1 layer 1 m1 entry 0 e4 =d0", "staff 1 layer 1 m1 entry 0 g4 =d1"}, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SavedAndOpened(scoredoc::ReadScoreDocument(kMarkedChord, "chord.json"), "chord.json");
    StartPluginIn(fs::Language::English);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(row.command));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    row.set(*dialog);
    ClickButton(*dialog, u"Go");
    ASSERT_EQ(testkit::MusicOf(1, 1), row.music);
    for (const char* when : {"after the run", "saved and opened again"}) {
      SCOPED_TRACE(when);
      EXPECT_EQ(testkit::RecordPlaces(kTagNoteheadMods, true, 6), row.noteheads);
      EXPECT_EQ(testkit::RecordPlaces(kTagAccidentalMods, true, 2), row.accidentals);
      EXPECT_EQ(testkit::RecordPlaces(kTagPerformanceData, true, 2), row.playback);
      SavedAndOpened(scoredoc::CaptureCurrentDocument(), "chord after.json");
    }
    StopPluginAndDialogs();
  }
}

// A chord and a rest, then a two-note chord. A glissando from c4 of the
// first chord to f4 of the second, a slur from e4 of the first to d4 of the
// second: each end names its note by its ID (as an opened document numbers
// them, 1, 2 ... from the lowest).
constexpr const char* kShapesOnChords = R"({
  "title": "Shapes on chords",
  "measures": [{}, {}],
  "staves": [{"staff": 1, "name": "Flute"}],
  "music": [{"staff": 1, "measures": "<c4 e4 g4>/h r/h | <d4 f4>/w"}],
  "smartShapes": [
    {"number": 1, "type": "glissando", "start": {"staff": 1, "measure": 1, "entry": 1},
     "end": {"staff": 1, "measure": 2, "entry": 3}, "flags2": "0x4000"},
    {"number": 2, "type": "slur", "start": {"staff": 1, "measure": 1, "entry": 1},
     "end": {"staff": 1, "measure": 2, "entry": 3}, "flags2": "0x4000"}]
})";

// A command that takes notes out of a chord by its purpose leaves the end
// of a shape that named one of them on the entry, naming no note of it; an
// end naming a note that stays keeps it. After the run, after it ran again
// on what it left, and in the document saved and opened again, where the
// notes are numbered 1, 2 ... from the lowest: no shape comes back on a note
// it was not drawn to. Undoing the runs gives the document back.
TEST_F(SaveAndReopenTest, AShapeNamingANoteTakenOutOfAChordNeverComesBackOnAnotherNote) {
  const ToolOptionRows special = SpecialModificationsOptionRows();
  struct Row {
    const char* what;
    const char16_t* command;
    std::function<void(TDActOpt&)> set;
    const char* music;
    std::string glissando, slur;
  } rows[] = {
      {"Process extracted parts keeps the top note", u"QD &Process extracted parts...", [](TDActOpt&) {},
       "g4/h r/h | f4/w", "staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m2 entry 0 f4",
       "staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m2 entry 0"},
      {"Special Modifications keeps only E4", u"QD &Special Modifications...",
       [&special](TDActOpt& d) {
         SetText(d, RowField(special, "pitch"), u"E4");
         SetCheck(d, RowField(special, "erase"), false);
         SetCheck(d, RowField(special, "keepOnly"), true);
       },
       "e4/h r/h | r/w", "staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m2 entry 0",
       "staff 1 layer 1 m1 entry 0 e4 .. staff 1 layer 1 m2 entry 0"},
      {"Special Modifications erases C4", u"QD &Special Modifications...",
       [&special](TDActOpt& d) {
         SetText(d, RowField(special, "pitch"), u"C4");
         SetCheck(d, RowField(special, "erase"), true);
         SetCheck(d, RowField(special, "keepOnly"), false);
       },
       "<e4 g4>/h r/h | <d4 f4>/w", "staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m2 entry 0 f4",
       "staff 1 layer 1 m1 entry 0 e4 .. staff 1 layer 1 m2 entry 0 d4"},
  };
  const auto expectShapes = [](const Row& row) {
    EXPECT_EQ(testkit::ShapeEnds(1), row.glissando);
    EXPECT_EQ(testkit::ShapeEnds(2), row.slur);
    EXPECT_EQ(testkit::RecordPlaces(kTagSmartShapeEntMark, false, 0),
              (std::vector<std::string>{"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 0 =02",
                                        "staff 1 layer 1 m2 entry 0 =01", "staff 1 layer 1 m2 entry 0 =02"}));
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SavedAndOpened(scoredoc::ReadScoreDocument(kShapesOnChords, "shapes.json"), "shapes.json");
    for (const auto& [number, start, end] : {std::tuple{1, 1, 2}, std::tuple{2, 2, 1}}) {
      EDTSmartShapeNative shape = *testkit::ShapeRecord(number);
      shape.startNoteID = static_cast<int16_t>(start);
      shape.endNoteID = static_cast<int16_t>(end);
      testkit::PutShapeRecord(number, shape);
    }
    ASSERT_EQ(testkit::ShapeEnds(1), "staff 1 layer 1 m1 entry 0 c4 .. staff 1 layer 1 m2 entry 0 f4");
    ASSERT_EQ(testkit::ShapeEnds(2), "staff 1 layer 1 m1 entry 0 e4 .. staff 1 layer 1 m2 entry 0 d4");
    const std::string before = scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument());
    const size_t steps = fs::DoneUndoSteps();
    StartPluginIn(fs::Language::English);
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(row.command));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    row.set(*dialog);
    for (const char* run : {"first run", "run again"}) {
      SCOPED_TRACE(run);
      ClickButton(*dialog, u"Go");
      EXPECT_EQ(testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(1, 2), row.music);
      expectShapes(row);
    }
    while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
    EXPECT_EQ(scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()), before) << "every run undone";
    ClickButton(*dialog, u"Go");
    SavedAndOpened(scoredoc::CaptureCurrentDocument(), "shapes after.json");
    SCOPED_TRACE("saved and opened again");
    expectShapes(row);
    StopPluginAndDialogs();
  }
}

}  // namespace
