// Notes taken out of an entry take what they carried with them: a note a
// later command adds to that entry shows none of it, in the session and in
// the document saved and opened again, and an entry left a rest announces
// none of it. Each command from the menu, as a user runs it.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "named_options.h"
#include "saved_document.h"
#include "tools/notes/combine.h"
#include "tools/notes/remove.h"
#include "tools/notes/rests.h"
#include "tools/notes/special_modifications.h"
#include "tools/notes/transpose.h"

namespace {

namespace fs = finale_standin;

// A command as a user gives it: the measures and staff slots selected, the
// menu item, the options set in its dialog, "Go" pressed `times` times.
struct Command {
  const char16_t* item;
  std::function<void(TDActOpt&)> set;
  int firstSlot, lastSlot;
  int times = 1;
};

class NotesTakenOutTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  static void Run(const Command& command) {
    Select(1, 0, 1, kEndOfMeasure, command.firstSlot, command.lastSlot);
    ASSERT_TRUE(ChooseMenuItem(command.item));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    command.set(*dialog);
    for (int i = 0; i < command.times; ++i) ClickButton(*dialog, u"Go");
    dialog->Close();
    win_standin::Pump();
    ASSERT_EQ(ModelessOptionsDialog(), nullptr);
  }
  // Where every note's own record stands: noteheads (their character), accidental
  // changes and playback data (the byte each holds at 2).
  static std::vector<std::string> NoteRecords() {
    std::vector<std::string> places;
    for (const auto& [tag, shown] : {std::pair{kTagNoteheadMods, size_t{6}}, std::pair{kTagAccidentalMods, size_t{2}},
                                     std::pair{kTagPerformanceData, size_t{2}}})
      for (const std::string& place : testkit::RecordPlaces(tag, true, shown)) places.push_back(place);
    return places;
  }
};

// Three staves for Combine Rhythms and Pitches: every note of the middle
// staff's chord carries a notehead (=cf, =d0, =d1), e4 an accidental change
// (=10), g4 playback data (=20); a note of the upper staff (`upper`, its
// music) may carry a notehead of its own (`upperNotehead`, =ce).
std::string CombinedStaves(const char* upper, bool upperNotehead) {
  std::string text = std::string(R"({
  "title": "Combined staves",
  "measures": [{}],
  "staves": [{"staff": 1, "name": "Upper"}, {"staff": 2, "name": "Lower"}, {"staff": 3, "name": "Below"}],
  "music": [{"staff": 1, "measures": ")") +
                     upper + R"("}, {"staff": 2, "measures": "<c4 e4 g4>/w@420000"}, {"staff": 3, "measures": "c5/w"}],
  "records": [
)";
  if (upperNotehead)
    text += R"(    {"tag": "E\\x02cn", "entry": 1, "inci": 0, "bytes": "01 00 96 00 00 00 ce 00 00 00 00 00 00 00 00 00 00 00 00 00"},
)";
  return text + R"(    {"tag": "E\\x02cn", "entry": 2, "inci": 0, "bytes": "01 00 96 00 00 00 cf 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 2, "inci": 1, "bytes": "02 00 96 00 00 00 d0 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 2, "inci": 2, "bytes": "03 00 96 00 00 00 d1 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02Ah", "entry": 2, "inci": 0, "bytes": "02 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edac", "entry": 2, "inci": 0, "bytes": "03 00 20 00 00 00 00 00 00 00"}
  ]
})";
}

// A flute's chord over a voice whose line Smart Split Point moves up, its
// d5 into the place of the chord: each note of the chord carries a notehead
// (=c1, =c2, =c3), e5 an accidental change (=10), g5 playback data (=20).
constexpr const char* kFluteOverVoice = R"({
  "title": "Flute over voice",
  "measures": [{}],
  "staves": [{"staff": 1, "name": "Flute"}, {"staff": 2, "name": "Voice"}],
  "music": [{"staff": 1, "measures": "<c5 e5 g5>/q@420000 r/q r/h"}, {"staff": 2, "measures": "d5/q c5/q b4/h"}],
  "records": [
    {"tag": "E\\x02cn", "entry": 1, "inci": 0, "bytes": "01 00 96 00 00 00 c1 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 1, "inci": 1, "bytes": "02 00 96 00 00 00 c2 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02cn", "entry": 1, "inci": 2, "bytes": "03 00 96 00 00 00 c3 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "E\\x02Ah", "entry": 1, "inci": 0, "bytes": "02 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edac", "entry": 1, "inci": 0, "bytes": "03 00 20 00 00 00 00 00 00 00"}
  ]
})";

// Each command that takes notes out of a chord, run twice, then a command
// that adds notes to that entry: the notes taken out take their noteheads,
// accidental changes and playback data with them, the entry keeps no flag
// announcing them, and the notes added show none of them; saved and opened
// again the same, and saved again the same text. Undoing both commands gives
// the document back.
TEST_F(NotesTakenOutTest, ANoteAddedWhereNotesWereTakenOutShowsNoneOfTheirRecords) {
  const ToolOptionRows combine = CombineOptionRows();
  const ToolOptionRows remove = RemoveOptionRows();
  const ToolOptionRows special = SpecialModificationsOptionRows();
  const ToolOptionRows transpose = TransposeOptionRows();
  const Command transposeKeepingTheNotes{u"QD Transp&ose...",
                                         [&transpose](TDActOpt& d) {
                                           SetText(d, RowField(transpose, "interval"), u"+1");
                                           SetText(d, RowField(transpose, "plusOctaves"), u"1");
                                           SetCheck(d, RowField(transpose, "preserveOriginal"), true);
                                         },
                                         2, 2};
  const Command splitPoint{u"QD &Smart Split Point...", [](TDActOpt&) {}, 1, 2};
  const std::string kept = "staff 1 layer 1 m1 entry 0 d4 =ce";
  struct Row {
    const char* what;
    std::string document;
    Command takeOut, add;
    int staff;  // the staff whose entry loses notes and gains others
    const char *takenOut, *added;
    std::vector<std::string> records;  // every note's own record at the end
  } rows[] = {
      {"Combine Rhythms and Pitches replaces the chord, Transpose keeping the original notes adds to it",
       CombinedStaves("<d4 f4>/w", true), Command{u"QD &Combine Rhythms and Pitches...", [](TDActOpt&) {}, 1, 2, 2},
       transposeKeepingTheNotes, 2, "<d4 f4>/w", "<d4 f4 d5 f5>/w", {kept}},
      {"Combine Rhythms and Pitches, rests not skipped, makes the chord a rest, Smart Split Point moves a note into it",
       CombinedStaves("r/w", false),
       Command{u"QD &Combine Rhythms and Pitches...",
               [&combine](TDActOpt& d) { SetCheck(d, RowField(combine, "skipRests"), false); }, 1, 2, 2},
       Command{u"QD &Smart Split Point...", [](TDActOpt&) {}, 2, 3}, 2, "r/w", "c5/w", {}},
      {"Remove converts the chord to a rest, Smart Split Point moves a note into it", kFluteOverVoice,
       Command{u"QD Re&move...",
               [&remove](TDActOpt& d) {
                 ShowPage(d, 2);
                 SetCheck(d, RowField(remove, "convertNotes"), true);
               },
               1, 1, 2},
       splitPoint, 1, "r/q r/q r/h", "d5/q c5/q b4/h", {}},
      {"Special Modifications erases the chord, Smart Split Point moves a note into it", kFluteOverVoice,
       Command{u"QD &Special Modifications...",
               [&special](TDActOpt& d) {
                 SetCheck(d, RowField(special, "allChords"), true);
                 SetCheck(d, RowField(special, "erase"), true);
               },
               1, 1, 2},
       splitPoint, 1, "r/q r/q r/h", "d5/q c5/q b4/h", {}},
      {"Special Modifications resizes and erases the chord, whose rest keeps announcing its size", kFluteOverVoice,
       Command{u"QD &Special Modifications...",
               [&special](TDActOpt& d) {
                 SetCheck(d, RowField(special, "allChords"), true);
                 SetText(d, RowField(special, "noteSize"), u"70");
                 SetCheck(d, RowField(special, "erase"), true);
               },
               1, 1, 2},
       splitPoint, 1, "r/q@400000 r/q r/h", "d5/q@400000 c5/q b4/h", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OpenDocumentText(row.document, "chords.json");
    const std::string before = SavedText();
    const size_t steps = fs::DoneUndoSteps();
    StartPluginIn(fs::Language::English);
    Run(row.takeOut);
    EXPECT_EQ(testkit::MusicOf(row.staff, 1), row.takenOut);
    EXPECT_EQ(NoteRecords(), row.records) << "taken out";
    Run(row.add);
    EXPECT_EQ(testkit::MusicOf(row.staff, 1), row.added);
    EXPECT_EQ(NoteRecords(), row.records) << "added";
    while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
    EXPECT_EQ(SavedText(), before) << "both commands undone";

    Run(row.takeOut);
    Run(row.add);
    const std::string saved = SavedText();
    OpenDocumentText(saved, "chords after.json");
    SCOPED_TRACE("saved and opened again");
    EXPECT_EQ(testkit::MusicOf(row.staff, 1), row.added);
    EXPECT_EQ(NoteRecords(), row.records);
    EXPECT_EQ(SavedText(), saved);
    StopPluginAndDialogs();
  }
}

// Rests' "Resolve unnecessary ties" lengthens a voice-2 note over the
// voice-1 note it is tied to, which stays as a rest: that note's notehead
// goes with it and the rest announces none, in the session and saved and
// opened again.
TEST_F(NotesTakenOutTest, ARestLeftWhereATieIsResolvedKeepsNoneOfItsNotesRecords) {
  constexpr const char* kTiedAcrossVoices = R"({
  "title": "Tied across voices",
  "measures": [{}],
  "staves": [{"staff": 1, "name": "Upper"}],
  "music": [{"staff": 1, "measures": "c5/h {c4/q c4/q~} c4/q@420000 r/q"}],
  "records": [
    {"tag": "E\\x02cn", "entry": 4, "inci": 0, "bytes": "01 00 96 00 00 00 c4 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"tag": "edac", "entry": 4, "inci": 0, "bytes": "01 00 20 00 00 00 00 00 00 00"}
  ]
})";
  const ToolOptionRows rests = RestsOptionRows();
  const Command resolve{u"QD R&ests...",
                        [&rests](TDActOpt& d) {
                          ShowPage(d, 2);
                          SetCheck(d, RowField(rests, "minimize"), true);
                          SetCheck(d, RowField(rests, "resolveTies"), true);
                        },
                        1, 1, 2};
  OpenDocumentText(kTiedAcrossVoices, "tied.json");
  ASSERT_EQ(NoteRecords(),
            (std::vector<std::string>{"staff 1 layer 1 m1 entry 3 c4 =c4", "staff 1 layer 1 m1 entry 3 c4 =20"}))
      << "the voice-1 c4's records";
  StartPluginIn(fs::Language::English);
  Run(resolve);
  const std::string music = "c5/h {c4/q c4/h} r/q r/q";
  EXPECT_EQ(testkit::MusicOf(1, 1), music);
  EXPECT_EQ(NoteRecords(), std::vector<std::string>{});
  const std::string saved = SavedText();
  OpenDocumentText(saved, "tied after.json");
  SCOPED_TRACE("saved and opened again");
  EXPECT_EQ(testkit::MusicOf(1, 1), music);
  EXPECT_EQ(NoteRecords(), std::vector<std::string>{});
  EXPECT_EQ(SavedText(), saved);
}

}  // namespace
