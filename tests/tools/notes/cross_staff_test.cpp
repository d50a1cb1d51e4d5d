// Cross-Staff: which entries cross (kind, pitch, place in the sequence, a
// one-entry selection), what a crossed entry carries (its cross-staff
// records, flags, beams and noteheads), the hidden rest of an empty
// destination measure, notes coming home, and the command from the menu and
// from Alt+Down.
#include "tools/notes/cross_staff.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "engine/frame_links.h"
#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "menu_driver.h"

namespace {

// Values of the "pitches" option. Run sets it to 0 by default, which is neither of them, so the
// split point then rules nothing out.
constexpr int kBelow = 1, kAbove = 2;
// Values of the "direction" option: from staff 2, kPrevious leads to staff 1 and kNext to staff 3.
constexpr int kPrevious = 0, kNext = 1;

// The entry's cross-staff records as (note id, staff).
std::vector<std::pair<int, int>> CrossStaffRecords(int32_t entry) {
  std::vector<std::pair<int, int>> records;
  // The records of an entry are numbered from 0 without gaps as far as this reads them: the first
  // number that does not load ends the loop.
  for (int inci = 0;; ++inci) {
    EDTCrossStaffDetail detail{};
    if (!fx_loadentrydetail(kTagCrossStaffDetail, entry, inci, &detail, static_cast<int>(sizeof detail))) break;
    // Checked at every read, so each test that looks at cross-staff records also verifies that
    // their reserved bytes are zero.
    EXPECT_EQ(std::vector<uint8_t>(detail.reserved4, detail.reserved4 + 6), std::vector<uint8_t>(6, 0));
    records.emplace_back(detail.noteID, detail.staff);
  }
  return records;
}

// Which entries of a cell crossed: their cross-staff entry flag.
std::vector<bool> Crossed(int staff, int measure) {
  std::vector<bool> crossed;
  for (const EXENTRY& entry : finale_standin::GetCell(static_cast<int16_t>(staff), static_cast<int16_t>(measure), 0))
    crossed.push_back((entry.flags & kEntryCrossStaffA) != 0);
  return crossed;
}

// Most tests call Run on a selection they made themselves; the two on the menu and on Alt+Down go
// through the started plug-in, which is why the teardown has to stop it.
class CrossStaffTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // The defaults, with `changes` over them.
  int Run(const RowValues& changes) {
    RowValues values = {{"beamAdjustment", 0}, {"fillEmpty", 1}, {"removeExisting", 1}, {"singleNotes", 1},
                        {"octaves", 1},        {"chords", 1},    {"every", 1},          {"startWith", 1},
                        {"splitPoint", 0},     {"pitches", 0},   {"direction", kNext},  {"splitPoint", "A3"}};
    // The changes go in last, since a row named twice ends with its later value: {"direction",
    // kPrevious} replaces the kNext above.
    values.insert(values.end(), changes.begin(), changes.end());
    return RunTool(run_, CrossStaffOptionRows(), values, StartFrom::AsTheyStand);
  }
};

TEST_F(CrossStaffTest, FromTheMenuQuartersCrossToTheNextStaffWhichGetsAHiddenWholeRest) {
  testkit::ScoreBuilder().Measures(1).Staff("Right").Layer(1, "e5/q e5/q e5/q e5/q").Staff("Left", "bass").Build();
  // Makes sure the destination measure holds no entry at all, which is the case in which the tool
  // has to add the hidden rest.
  finale_standin::SetCell(2, 1, 0, {});
  StartPluginIn(finale_standin::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD Cr&oss-Staff..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  ClickButton(*dialog, u"Go");
  const std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  ASSERT_EQ(cell.size(), 4u);
  for (const EXENTRY& entry : cell) {
    const int32_t number = entry.entryNumber;
    const int noteId = entry.notes[0].noteID;
    SCOPED_TRACE(number);
    // One record for each note, naming the staff it is shown on: 2, the one after staff 1.
    EXPECT_EQ(CrossStaffRecords(number), (std::vector<std::pair<int, int>>{{noteId, 2}}));
    EXPECT_NE(entry.notes[0].flags & kNoteCrossStaff, 0u);
    // The mask keeps the low nine bits, so this also fails if a stem or beam flag was set along
    // with the cross-staff flag. Compare the beamed eighths further down, which do get more flags.
    EXPECT_EQ(entry.flags & 0x1FF, kEntryCrossStaffA) << "quarters are not beamed";
  }
  const std::vector<EXENTRY> rest = finale_standin::GetCell(2, 1, 0);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].flags, kEntryLegal | kEntryHidden | kEntryFloatingRest) << "saved as a rest with a record";
  // A whole rest: four quarters of 1024 each.
  EXPECT_EQ(rest[0].duration, 4096);
  EXPECT_EQ(rest[0].actualDuration, 4096) << "it fills the measure";
  EXPECT_EQ(testkit::MusicOf(2, 1), "r/w@8000") << "hidden, floating at the rest's height";
  // The whole list is compared, so the crossed notes and the added rest must share a single undo
  // step.
  EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{u"QD Cross-Staff"});
}

// The middle staff has a neighbour on both sides, which separates coming home from crossing again.
// With kNext its notes go to staff 3. With kPrevious they could go on to staff 1, but because they
// were away they only return, and lose their records and flags.
TEST_F(CrossStaffTest, NotesCrossedOneWayComeHomeTheOtherWithoutCrossingAgain) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Top").Layer(1, "c5/w")
      .Staff("Middle").Layer(1, "e5/q e5/q e5/q e5/q")
      .Staff("Bottom").Layer(1, "c3/w")
      .Build();
  Select(1, 0, 1, kEndOfMeasure, 2, 2);
  ASSERT_EQ(Run({}), 1);
  const int32_t first = finale_standin::GetCell(2, 1, 0)[0].entryNumber;
  // The size is asserted before the first record is read, as an entry that did not cross has none.
  ASSERT_EQ(CrossStaffRecords(first).size(), 1u);
  EXPECT_EQ(CrossStaffRecords(first)[0].second, 3);
  ASSERT_EQ(Run({{"direction", kPrevious}}), 1);
  for (const EXENTRY& entry : finale_standin::GetCell(2, 1, 0)) {
    EXPECT_TRUE(CrossStaffRecords(entry.entryNumber).empty()) << "home, not on to the top staff";
    EXPECT_EQ(entry.notes[0].flags & kNoteCrossStaff, 0u);
    EXPECT_EQ(entry.flags & 0x1FF, 0u);
  }
}

TEST_F(CrossStaffTest, TheLastStaffWithNextOnlyLosesItsCrossStaffData) {
  testkit::ScoreBuilder().Measures(1).Staff("Right").Layer(1, "e5/h e5/h").Staff("Left", "bass").Layer(1, "c3/h c3/h").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  // Crosses staff 1 first, so that it has cross-staff data of its own which the last run on staff
  // 2 must leave alone.
  ASSERT_EQ(Run({{"direction", kNext}}), 1);
  Select(1, 0, 1, kEndOfMeasure, 2, 2);
  ASSERT_EQ(Run({{"direction", kPrevious}}), 1);  // the left hand up
  ASSERT_EQ(Crossed(2, 1), (std::vector<bool>{true, true}));
  Select(1, 0, 1, kEndOfMeasure, 2, 2);
  // There is no staff below staff 2, so nothing can cross, yet the data from the run before is
  // still removed.
  ASSERT_EQ(Run({{"direction", kNext}}), 1);
  EXPECT_EQ(Crossed(2, 1), (std::vector<bool>{false, false}));
  EXPECT_TRUE(CrossStaffRecords(finale_standin::GetCell(2, 1, 0)[0].entryNumber).empty());
  EXPECT_EQ(Crossed(1, 1), (std::vector<bool>{true, true})) << "staff 1 was not selected";
}

// With "every" at 2 the six quarters are counted through both measures: the first, third and fifth
// cross, which is the first and third of measure 1 and the second of measure 2. For pitch, a chord
// goes by its average: G3 and B3 are 55 and 59, average 57, which equals A3 and so is neither
// above nor below. A3 and B3 average 58 and count as above; G3 alone, at 55, counts as below.
TEST_F(CrossStaffTest, WhichEntriesCross) {
  struct Row {
    const char* name;
    std::string music;  // measures 1 and 2 of staff 1, in 3/4
    // Only what differs from the defaults in Run, which let single notes, octaves and chords all
    // cross.
    RowValues options;
    // One flag per entry. An empty measure2 means that the measure is not checked, as in the rows
    // where it holds just a rest.
    std::vector<bool> measure1, measure2;
  } rows[] = {
      {"one of every two, counted across measures", "e5/q e5/q e5/q | e5/q e5/q e5/q", {{"every", 2}},
       {true, false, true}, {false, true, false}},
      {"from the third on", "e5/q e5/q e5/q | e5/q e5/q e5/q", {{"startWith", 3}}, {false, false, true},
       {true, true, true}},
      {"octaves only with option 4", "<c4 c5>/q <c4 e4>/q c4/q | r/h.", {{"singleNotes", 0}, {"chords", 0}},
       {true, false, false}, {}},
      {"chords only with option 5", "<c4 c5>/q <c4 e4 g4>/q c4/q | r/h.", {{"octaves", 0}, {"singleNotes", 0}},
       {false, true, false}, {}},
      {"above A3: an average of 57 stays, 58 goes", "<g3 b3>/q <a3 b3>/q g3/q | r/h.", {{"pitches", kAbove}},
       {false, true, false}, {}},
      {"below A3", "<g3 b3>/q <a3 b3>/q g3/q | r/h.", {{"pitches", kBelow}}, {false, false, true}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(2, "3/4").Staff("Right").Layer(1, row.music).Staff("Left", "bass").Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run(row.options), 1);
    EXPECT_EQ(Crossed(1, 1), row.measure1);
    if (!row.measure2.empty()) {
      EXPECT_EQ(Crossed(1, 2), row.measure2);
    }
  }
}

// The options given here would each keep the entry at home: no kind of entry is allowed, and
// counting starts with the fifth.
TEST_F(CrossStaffTest, AOneMeasureSelectionOfOneEntryMovesItWhateverTheOptions) {
  testkit::ScoreBuilder().Measures(1).Staff("Right").Layer(1, "c4/q <c4 c5>/q e4/h").Staff("Left", "bass").Build();
  // From 1024 to 2048 is the second quarter. The E4 starts exactly at the end of the selection and
  // is not part of it.
  Select(1, 1024, 1, 2048, 1, 1);
  ASSERT_EQ(Run({{"singleNotes", 0}, {"octaves", 0}, {"chords", 0}, {"startWith", 5}}), 1);
  EXPECT_EQ(Crossed(1, 1), (std::vector<bool>{false, true, false}));
}

TEST_F(CrossStaffTest, BeamedNotesGetTheirBeamAdjustmentAndNoteheadsBesideTheStem) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Right").Layer(1, "e5/e <e5@8000000 f5>/e <e5 f5@c000000>/e e5/e r/h")
      .Staff("Left", "bass")
      .Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run({{"beamAdjustment", 20}}), 1);
  const std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  // The first four entries are the beamed eighths; the fifth is the half rest, which must not
  // cross.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const uint32_t beamFlags = kEntryCrossStaffA | kEntryFreezeStem | kEntryCrossStaffC;
    // The beam adjustment is stored under the first entry of the group, so that entry alone also
    // carries the flag for stem details.
    EXPECT_EQ(cell[static_cast<size_t>(i)].flags & 0x1FF, beamFlags | (i == 0 ? kEntryHasStemDetails : 0));
  }
  EDTBeamAdjustment beam{};
  ASSERT_TRUE(fx_loadentrydetail(kTagBeamAdjustDown, cell[0].entryNumber, 0, &beam, static_cast<int>(sizeof beam)))
      << "under the group's first entry";
  // The value of the beamAdjustment option passed to Run, taken over unchanged.
  EXPECT_EQ(beam.verticalAdjustment, 20);
  EXPECT_EQ(beam.kind, 2);
  EXPECT_EQ(beam.adjusted, -1);
  EXPECT_FALSE(fx_loadentrydetail(kTagBeamAdjustDown, cell[0].entryNumber, 1, &beam, static_cast<int>(sizeof beam)))
      << "one detail, however many entries of the group crossed";
  EDTNoteheadMods2012 notehead{};
  short inci = 0;
  ASSERT_TRUE(fx_loadnoteheadmod(cell[1].entryNumber, cell[1].notes[0].noteID, notehead, inci, kTagNoteheadMods));
  EXPECT_EQ(notehead.hOffset, 28);
  // The notehead is moved and not resized, so its size must be written as 100 percent.
  EXPECT_EQ(notehead.sizePercent, 100);
  ASSERT_TRUE(fx_loadnoteheadmod(cell[2].entryNumber, cell[2].notes[1].noteID, notehead, inci, kTagNoteheadMods));
  EXPECT_EQ(notehead.hOffset, 55) << "both flags";
  // The entry's own flag has to say that it has note details, in addition to the stored record.
  EXPECT_NE(cell[1].flags & kEntryHasNoteDetails, 0u);
  EXPECT_EQ(Crossed(1, 1), (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(CrossStaffTest, AltDownRunsItWithTheLastSettings) {
  testkit::ScoreBuilder().Measures(1).Staff("Right").Layer(1, "e5/q e5/q e5/q e5/q").Staff("Left", "bass").Build();
  StartPluginIn(finale_standin::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD Cr&oss-Staff..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  // A value other than the default of 1, so that the run from the keyboard can be told apart from
  // one with default settings.
  SetText(*dialog, RowField(CrossStaffOptionRows(), "every"), u"2");
  ClickButton(*dialog, u"Go");
  ASSERT_EQ(Crossed(1, 1), (std::vector<bool>{true, false, true, false}));
  // The dialog has the focus after the click, and the undo key is meant for the score window.
  SetFocus(finale_standin::MainWindow());
  TypeKey('Z', VK_CONTROL);
  // Shows that the notes are home again. Otherwise the crossing checked at the end could be left
  // over from this first run.
  ASSERT_EQ(Crossed(1, 1), (std::vector<bool>(4, false)));
  StopPluginAndDialogs();

  // Stopping and starting the plug-in makes the test stricter: the settings have to outlive the
  // running instance and its dialog.
  StartPluginIn(finale_standin::Language::English);
  win_standin::Advance(kTimerStartMs);  // the plug-in's menu is built
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  win_standin::SetForeground(finale_standin::MainWindow());
  SetFocus(finale_standin::MainWindow());
  // VK_MENU is the Alt key. No dialog is open here, so the run can only take its settings from
  // what was stored.
  TypeKey(VK_DOWN, VK_MENU);
  EXPECT_EQ(Crossed(1, 1), (std::vector<bool>{true, false, true, false})) << "one entry of every two, as last set";
  EXPECT_EQ(CrossStaffRecords(finale_standin::GetCell(1, 1, 0)[0].entryNumber)[0].second, 2) << "down";
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Cross-Staff");
}

}  // namespace
