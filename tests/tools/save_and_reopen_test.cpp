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
#include <vcl_standin.h>
#include <win_standin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "named_options.h"
#include "saved_document.h"
#include "tools/notes/analyze.h"
#include "tools/notes/pitches_used.h"
#include "tools/notes/special_modifications.h"
#include "tools/notes/transpose.h"
#include "tools/parts/explode_layers.h"
#include "tools/parts/process_parts.h"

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
  // The command's options dialog, chosen from the menu over measures 1-2 of
  // staff 1; null when it does not open.
  static TDActOpt* ChooseOverStaff1(const char16_t* command) {
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    return ChooseMenuItem(command) ? ModelessOptionsDialog() : nullptr;
  }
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
  // Opens the score document `text`, a Flute of three measures whose third
  // is empty and whose entries are numbered 1 to `firstNew` - 1, and gives
  // measure 3 its music as a user does, in two ways, each run twice from the
  // main window: Finale's Ctrl+C of measure 1 and Ctrl+V onto measure 3, and
  // Fill with rests from the menu over it. The first run's entries take the
  // numbers `firstNew`, `firstNew` + 1 ..., which no cell held. `check`
  // holds as the document opens, after each run, in the document saved and
  // opened again, once every step is undone and once every step undone is
  // redone; undoing every step gives the document back.
  static void FillEmptyMeasure3(const char* text, const char* name, int32_t firstNew,
                                const std::function<void()>& check) {
    struct Row {
      const char* what;
      bool fill;
      const char* music;  // measure 3 after the command
    } rows[] = {
        {"Ctrl+C of measure 1, Ctrl+V onto measure 3", false, "c5/q d5/q e5/q f5/q"},
        {"Fill with rests over measure 3", true, "r/q r/q r/q r/q"},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      OpenDocumentText(text, name);
      StartPluginIn(fs::Language::English);
      fs::MainWindow();
      EXPECT_EQ(testkit::EntryPlace(firstNew), "no entry");
      check();
      const std::string before = SavedText();
      const size_t steps = fs::DoneUndoSteps();
      TDActOpt* dialog = nullptr;
      if (row.fill) {
        Select(3, 0, 3, kEndOfMeasure, 1, 1);
        ASSERT_TRUE(ChooseMenuItem(u"QD &Fill..."));
        dialog = ModelessOptionsDialog();
        ASSERT_NE(dialog, nullptr);
      } else {
        Select(1, 0, 1, kEndOfMeasure, 1, 1);
        TypeKey('C', VK_CONTROL);
      }
      for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first run" : "run again");
        if (row.fill) {
          ClickButton(*dialog, u"Go");
        } else {
          Select(3, 0, 3, kEndOfMeasure, 1, 1);
          TypeKey('V', VK_CONTROL);
        }
        EXPECT_EQ(testkit::MusicOf(1, 3), row.music);
        if (first) {
          EXPECT_EQ(testkit::EntryPlace(firstNew), "staff 1 layer 1 m3 entry 0");
          EXPECT_EQ(testkit::EntryPlace(firstNew + 1), "staff 1 layer 1 m3 entry 1");
        }
        ExpectTheSameOnceSavedAndOpened(check);
      }
      const std::string after = SavedText();
      const size_t done = fs::DoneUndoSteps();
      while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
      {
        SCOPED_TRACE("undone");
        EXPECT_EQ(SavedText(), before);
        check();
      }
      while (fs::DoneUndoSteps() < done) ASSERT_TRUE(fs::Redo());
      {
        SCOPED_TRACE("redone");
        EXPECT_EQ(SavedText(), after);
        check();
      }
      StopPluginAndDialogs();
      for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
    }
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

// A command that deletes entries takes the smart shapes attached to them
// along, as Finale deletes a slur whose notes are deleted: no shape is left
// naming an entry that is gone, to come back on whichever entry opens under
// its number. After the command, and in the document saved and opened again,
// every shape and entry mark agrees with the entries, and the save of the
// document opened again is the text saved; undoing gives the document back.
TEST_F(SaveAndReopenTest, AShapeOnEntriesACommandDeletesGoesWithThem) {
  using S = scoredoc::SmartShape;
  struct Row {
    const char* what;
    std::function<void()> build;
    std::function<void()> command;
    // Where the shapes stand after it, from where they stood.
    std::function<std::vector<std::string>(std::vector<std::string>)> left;
  } rows[] = {
      {"Pitches Used's chart, Overwrite? Yes, over Analyze's glissandi and a slur",
       [] {
         testkit::ScoreBuilder()
             .Measures(2)
             .Staff("Piano")
             .Layer(1, "<e4 g4 c5>/q <f4 a4 d5>/q <g4 b4 e5>/q <a4 c5 f5>/q | <b4 d5 g5>/h <c5 e5 a5>/h")
             .Staff("Bass", "bass")
             .Layer(1, "<c3 g3>/q <d3 a3>/q <e3 b3>/q <f3 c4>/q | <g3 d4>/h <a3 e4>/h")
             .SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 2, 6}})
             .Build();
         SelectAll();
         ASSERT_TRUE(ChooseMenuItem(u"QD &Analyze..."));
         TDActOpt* analyze = ModelessOptionsDialog();
         ASSERT_NE(analyze, nullptr);
         ClickButton(*analyze, u"Go");
         analyze->Close();
         win_standin::Pump();
         ASSERT_GT(scoredoc::CurrentRawRecords(kTagSmartShape).size(), 4U) << "Analyze marked parallels";
       },
       [] {
         TDActOpt* dialog = ChooseOverStaff1(u"QD Pitches Used, H&andbells, Harmonica...");
         ASSERT_NE(dialog, nullptr);
         vcl_standin::UserSelectRadio(
             dynamic_cast<TRadioGroup*>(dialog->FieldControls[RowField(PitchesUsedOptionRows(), "chart")]), 1);
         SetText(*dialog, RowField(PitchesUsedOptionRows(), "chartMeasure"), u"1");
         // Analyze gave notes of its own a notehead: the chart takes a
         // measure for them too, and asks for each.
         const size_t alerts = fs::Alerts().size();
         fs::QueueAlertAnswer(IDYES);
         fs::QueueAlertAnswer(IDYES);
         ClickButton(*dialog, u"Go");
         std::vector<std::u16string> asked;
         for (size_t i = alerts; i < fs::Alerts().size(); ++i) asked.push_back(fs::Alerts()[i].text);
         EXPECT_EQ(asked, (std::vector<std::u16string>{u"Measure 1 is not enpty. Overwrite?",
                                                        u"Measure 2 is not enpty. Overwrite?"}));
       },
       // The chart fills both measures of the Piano; the Bass keeps its marks.
       [](std::vector<std::string> places) {
         std::erase_if(places, [](const std::string& p) { return p.find("staff 1") != std::string::npos; });
         return places;
       }},
      {"Process extracted parts, single notes not kept, counted from the bottom",
       [] {
         testkit::ScoreBuilder()
             .Measures(2)
             .Staff("Horns")
             .Layer(1, "<c4 e4>/h <d4 f4>/h | <e4 g4>/w")
             .Layer(2, "g4/q a4/q b4/h | c5/w")
             .SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 3}, .end = {1, 2, 6}})
             .SmartShape(S{.number = 2, .type = 25, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}})
             .SmartShape(S{.number = 3, .type = 3, .entryAttached = true, .start = {1, 1, 4}, .end = {1, 1, 5},
                           .width = 36})
             .Build();
         testkit::NameShapeNotes(1, 1, 1);  // g4 .. e4
         testkit::NameShapeNotes(2, 2, 2);  // e4 .. f4
       },
       [] {
         TDActOpt* dialog = ChooseOverStaff1(u"QD &Process extracted parts...");
         ASSERT_NE(dialog, nullptr);
         vcl_standin::UserSelectRadio(
             dynamic_cast<TRadioGroup*>(dialog->FieldControls[RowField(ProcessPartsOptionRows(), "countedFrom")]),
             kCountedFromBottom);
         SetCheck(*dialog, RowField(ProcessPartsOptionRows(), "customKeepSingleNotes"), false);
         ClickButton(*dialog, u"Go");
         EXPECT_EQ(testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(1, 2), "g4/q a4/q b4/h | c5/w");
       },
       // The chords' entries go with the slur and the glissando drawn to
       // them; the second layer's entries take their places with the hairpin.
       [](const std::vector<std::string>&) {
         return std::vector<std::string>{"crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m1 entry 2"};
       }},
      {"Backspace over a slur, a glissando and a hairpin, each with an end outside",
       [] {
         testkit::ScoreBuilder()
             .Measures(3)
             .Staff("Flute")
             .Layer(1, "c5/h d5/h | e5/w | f5/w")
             .Staff("Oboe")
             .Layer(1, "g4/w | a4/w | b4/w")
             .SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 3, 4}})
             .SmartShape(S{.number = 2, .type = 25, .entryAttached = true, .start = {1, 2, 3}, .end = {2, 3, 7}})
             .SmartShape(S{.number = 3, .type = 2, .entryAttached = true, .start = {2, 1, 5}, .end = {2, 2, 6},
                           .width = 36})
             .SmartShape(S{.number = 4, .type = 15, .entryAttached = true, .start = {2, 1, 5}, .end = {1, 3, 4}})
             .Build();
       },
       [] {
         fs::MainWindow();
         Select(2, 0, 2, kEndOfMeasure, 1, 2);
         TypeKey(VK_BACK);
       },
       // Those with an end in measure 2 go; the slurs over it stay.
       [](std::vector<std::string> places) {
         std::erase_if(places, [](const std::string& p) { return p.find(" m2 ") != std::string::npos; });
         return places;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StartPluginIn(fs::Language::English);
    row.build();
    const std::string before = SavedText();
    const size_t steps = fs::DoneUndoSteps();
    const std::vector<std::string> stood = testkit::ShapePlaces();
    const std::vector<std::string> left = row.left(stood);
    ASSERT_LT(left.size(), stood.size()) << "some shapes go";
    row.command();
    StopPluginAndDialogs();
    ExpectTheSameOnceSavedAndOpened([&left] {
      EXPECT_EQ(testkit::ShapePlaces(), left);
      EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    });
    while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
    EXPECT_EQ(SavedText(), before) << "undone";
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}

// A Flute of three measures, the third empty, with a slur over g5 and a5 of
// measure 2 and, as raw records, slur 7 attached to entries 9 and 10 of
// measure 3, which no cell holds: its record, its assignment to measure 3
// and a mark on each of those entries.
constexpr const char* kSlurOnNoEntries = R"({
  "title": "Flute with a slur on no entries",
  "measures": [{}, {}, {}],
  "staves": [{"staff": 1, "name": "Flute"}],
  "music": [{"staff": 1, "measures": "c5/q d5/q e5/q f5/q | g5/q a5/q b5/q c6/q"}],
  "smartShapes": [
    {"number": 1, "type": "slur", "start": {"staff": 1, "measure": 2, "entry": 5},
     "end": {"staff": 1, "measure": 2, "entry": 6}}],
  "records": [
    {"tag": "O\\x08Sx", "cmper": 7, "inci": 0, "bytes": ")"
    "0f 00 00 00 00 40 01 00 03 00 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 01 00 03 00 0a 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    R"("},
    {"tag": "otMx", "cmper": 3, "inci": 0, "bytes": "07 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edEx", "entry": 9, "inci": 0, "bytes": "07 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edEx", "entry": 10, "inci": 0, "bytes": "07 00 00 00 00 00 00 00 00 00 00 00"}]
})";

// The document opens without slur 7, as its save would leave it out. The
// music measure 3 gets next takes the entry numbers 9, 10 ... that the slur
// named, by Finale's Ctrl+C of measure 1 and Ctrl+V onto measure 3, or by
// Fill with rests from the menu over it; no slur comes with them. After
// each of two runs, and in the document saved and opened again: only the
// slur of measure 2 stands, the dump and the save name no other shape, and
// the save opens again to the same text. Undoing gives the document back,
// and redoing the runs' again.
TEST_F(SaveAndReopenTest, ASlurOnEntriesNoCellHoldsComesBackOnNoNewMusic) {
  const std::vector<std::string> slur = {"slur staff 1 layer 1 m2 entry 0 .. staff 1 layer 1 m2 entry 1"};
  FillEmptyMeasure3(kSlurOnNoEntries, "slur on no entries.json", 9, [&slur] {
    EXPECT_EQ(testkit::ShapePlaces(), slur);
    EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    std::vector<int> dumped, saved;
    for (const scoredoc::SmartShape& s : scoredoc::CaptureCurrentDocument(false).smartShapes) dumped.push_back(s.number);
    EXPECT_EQ(dumped, std::vector<int>{1}) << "the dump's shapes";
    const scoredoc::ScoreDocument document = scoredoc::CaptureCurrentDocument();
    for (const scoredoc::SmartShape& s : document.smartShapes) saved.push_back(s.number);
    EXPECT_EQ(saved, std::vector<int>{1}) << "the save's shapes";
    for (const scoredoc::RawRecord& r : document.records)
      EXPECT_TRUE(r.tag != kTagSmartShape && r.tag != kTagSmartShapeMeasMark && r.tag != kTagSmartShapeEntMark)
          << scoredoc::WriteScoreDocument(document);
  });
}

// A Flute of three measures, the third empty, with raw detail records: a
// tuplet (four quarters in the time of three) and an articulation on entry
// 9, which no cell holds, and an articulation on g5 (entry 5), whose flag
// does not announce it, and on a5 (entry 6), whose flag does.
constexpr const char* kDetailsOfNoEntry = R"({
  "title": "Flute with details of no entry",
  "measures": [{}, {}, {}],
  "staves": [{"staff": 1, "name": "Flute"}],
  "music": [{"staff": 1, "measures": "c5/q d5/q e5/q f5/q | g5/q a5/q@200000 b5/q c6/q"}],
  "records": [
    {"tag": "E\\x03TP", "entry": 9, "inci": 0, "bytes": ")"
    "04 00 00 04 03 00 00 04 00 00 00 00 00 00 00 00 00 00 b0 24 00 00 00 00 00 00 00 00 00 00"
    R"("},
    {"tag": "edIM", "entry": 9, "inci": 0, "bytes": "07 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 5, "inci": 0, "bytes": "05 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edIM", "entry": 6, "inci": 0, "bytes": "06 00 00 00 00 00 00 00 00 00 00 00"}]
})";

// The document opens without the details of entry 9, as its save would
// leave them out; those of g5 and a5 stay, the flag of g5 clear as it was.
// The music measure 3 gets next takes the entry numbers 9, 10 ..., by
// Finale's Ctrl+C of measure 1 and Ctrl+V onto measure 3, or by Fill with
// rests from the menu over it: its first entry comes without a tuplet or an
// articulation. After each of two runs, in the document saved and opened
// again, undone and redone: entry 9 holds no detail record, and the save
// keeps the articulations of g5 and a5 alone as raw records.
TEST_F(SaveAndReopenTest, TheDetailsOfAnEntryNoCellHoldsComeBackOnNoNewMusic) {
  FillEmptyMeasure3(kDetailsOfNoEntry, "details of no entry.json", 9, [] {
    EXPECT_FALSE(fs::GetRecord(kTagTuplet, fs::EntryDetailKey(9, 0)).has_value());
    EXPECT_FALSE(fs::GetRecord(kTagArticulationAssign, fs::EntryDetailKey(9, 0)).has_value());
    EXPECT_EQ(testkit::MusicOf(1, 2), "g5/q a5/q@200000 b5/q c6/q");
    const scoredoc::ScoreDocument document = scoredoc::CaptureCurrentDocument();
    std::vector<std::pair<int, int>> articulations;  // (entry, articulation) of each raw record
    for (const scoredoc::RawRecord& r : document.records) {
      EXPECT_EQ(r.tag, kTagArticulationAssign) << scoredoc::WriteScoreDocument(document);
      articulations.emplace_back(r.cmper, r.bytes.at(0));
    }
    EXPECT_EQ(articulations, (std::vector<std::pair<int, int>>{{5, 5}, {6, 6}}));
  });
}

// A Flute of three measures, only the first holding music (entries 1 to
// 4), with raw link records: that of entry 2 with bytes beyond its links,
// and those of entries 5, 6 and 9, which no cell holds, each with bytes
// beyond its links of its own.
constexpr const char* kLinksOfNoEntry = R"({
  "title": "Flute with links of no entry",
  "measures": [{}, {}, {}],
  "staves": [{"staff": 1, "name": "Flute"}],
  "music": [{"staff": 1, "measures": "c5/q d5/q e5/q f5/q"}],
  "records": [
    {"tag": "eteE", "entry": 2, "bytes": ")"
    "0a 0b 0c 0d 01 00 00 00 03 00 00 00 21 22 23 24 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    R"("},
    {"tag": "eteE", "entry": 5, "bytes": ")"
    "55 55 55 55 00 00 00 00 06 00 00 00 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 "
    "55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55"
    R"("},
    {"tag": "eteE", "entry": 6, "bytes": ")"
    "66 66 66 66 05 00 00 00 00 00 00 00 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 "
    "66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66 66"
    R"("},
    {"tag": "eteE", "entry": 9, "bytes": ")"
    "99 99 99 99 00 00 00 00 00 00 00 00 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 "
    "99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99 99"
    R"("}]
})";

// The document opens without the link records of entries 5, 6 and 9, as
// its save would leave them out; that of entry 2 stays as written. The
// music measure 3 gets next takes the entry numbers 5, 6 ... (and a second
// paste 9, 10 ...), by Finale's Ctrl+C of measure 1 and Ctrl+V onto measure
// 3, or by Fill with rests from the menu over it: each new entry's link
// record is its own, not the raw bytes under its number: zeros beyond its
// links, but where Finale pasted it from entry 2, whose bytes beyond its
// links it carries. After each of two runs, in the document saved and
// opened again, undone and redone: an entry no cell holds has no link
// record, entry 2's keeps its bytes, and the save keeps entry 2's and that
// of its pasted copy alone as raw records.
TEST_F(SaveAndReopenTest, TheLinkRecordsOfEntriesNoCellHoldsComeBackOnNoNewMusic) {
  // Entry 2's link record as the document writes it: its links 1 and 3,
  // bytes 0-3 and 12-15 set, the rest zeros.
  std::vector<uint8_t> heldLinks(sizeof(EDTEntry));
  const uint8_t written[] = {0x0a, 0x0b, 0x0c, 0x0d, 1, 0, 0, 0, 3, 0, 0, 0, 0x21, 0x22, 0x23, 0x24};
  std::copy(std::begin(written), std::end(written), heldLinks.begin());
  // A link record's bytes but its links (previous, next).
  const auto beyondLinks = [](std::vector<uint8_t> bytes) {
    const auto from = static_cast<std::ptrdiff_t>(offsetof(EDTEntry, previous));
    const auto to = static_cast<std::ptrdiff_t>(offsetof(EDTEntry, next) + sizeof(int32_t));
    if (bytes.size() >= static_cast<size_t>(to)) bytes.erase(bytes.begin() + from, bytes.begin() + to);
    return bytes;
  };
  FillEmptyMeasure3(kLinksOfNoEntry, "links of no entry.json", 5, [&] {
    // Measure 3 holds a paste of measure 1: its second entry is entry 2's copy.
    const bool pasted = testkit::MusicOf(1, 3) == testkit::MusicOf(1, 1);
    std::vector<int32_t> carrying{2};
    for (int32_t entry = 1; entry <= 12; ++entry) {
      SCOPED_TRACE("entry " + std::to_string(entry));
      const std::optional<std::vector<uint8_t>> links = fs::GetRecord(kTagEntry, fs::EntryKey(entry));
      const std::string place = testkit::EntryPlace(entry);
      if (place == "no entry") {
        EXPECT_FALSE(links.has_value());
        continue;
      }
      if (pasted && place == "staff 1 layer 1 m3 entry 1") carrying.push_back(entry);
      ASSERT_TRUE(links.has_value());
      ASSERT_EQ(links->size(), sizeof(EDTEntry));
      EXPECT_EQ(beyondLinks(*links), std::find(carrying.begin(), carrying.end(), entry) != carrying.end()
                                         ? beyondLinks(heldLinks)
                                         : std::vector<uint8_t>(sizeof(EDTEntry) - 2 * sizeof(int32_t)));
    }
    const scoredoc::ScoreDocument document = scoredoc::CaptureCurrentDocument();
    ASSERT_EQ(document.records.size(), carrying.size()) << scoredoc::WriteScoreDocument(document);
    for (const scoredoc::RawRecord& r : document.records) {
      EXPECT_EQ(r.tag, kTagEntry);
      EXPECT_EQ(beyondLinks(r.bytes), beyondLinks(heldLinks));
    }
    EXPECT_EQ(document.records[0].cmper, 2);
    EXPECT_EQ(document.records[0].bytes, heldLinks);
  });
}

}  // namespace
