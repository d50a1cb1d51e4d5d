// New Spacing's two steps through the engine, on an older host where the
// user (or the timer) presses Go between them, so that the music can be
// looked at while Finale would be spacing it: each temporary change is made
// by the first step and undone by the second; the temporary staff of the
// complementary rhythm, grace notes that leave their frame and come back,
// the record check, and the faults around the staff, the region and the
// document in front.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/run_globals.h"
#include "engine/tool_seats.h"
#include "engine_fixture.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "tools/seat_table.h"
#include "tools/spacing/new_spacing/hooks.h"
#include "tools/spacing/new_spacing/steps.h"
#include "tools/spacing/new_spacing/walk.h"

namespace {

namespace fs = finale_standin;

// New Spacing's rows, named by its walk, its hooks and its steps.
ToolOptionRows NewSpacingRows() {
  static const JoinedRows rows{NewSpacingOptionRows(), NewSpacingHookOptionRows(), NewSpacingStepOptionRows()};
  return rows;
}

constexpr int kOlderHost = 2003;
constexpr int kGlissandoType = 25;
constexpr uint16_t kSmartShapes = 0x0020;
constexpr char16_t kStarted[] =
    u"The New Spacing process will now be started. Please do not touch either mouse or keyboard until it has "
    u"finished. Do not try to interrupt this process.";
constexpr char16_t kFinished[] =
    u"The New Spacing process has successfully terminated. Note that if you want to undo the operation, you may "
    u"have to issue several undo commands, so it is best to go into the Undo/Redo selection lists.";

// A verse of one syllable on the first entry, which leads a melisma.
void MelismaOnFirstEntry() {
  const std::u16string text = u"la";
  std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  fs::PutRecord(kTagRawTextVerse, fs::OtherKey(1, 0), std::move(bytes));
  EDTLyricAssign record{};
  record.lyric = 1;
  record.syllable = 1;
  testkit::PutRecordAs(kTagVerseAssign, fs::EntryDetailKey(1, 0), record);
  std::vector<EXENTRY> cell = fs::GetCell(1, 1, 0);
  cell[0].flags |= kEntryHasLyrics;
  fs::SetCell(1, 1, 0, cell);
}

class NewSpacingStepsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Host.FinaleVersion = kOlderHost;
    Plugin.HookHandle = reinterpret_cast<HHOOK>(1);
    Defaults(kUtilityNewSpacing);
    ASSERT_TRUE(SetRows(run_.OptionValues, NewSpacingRows(), {{"melismasFirst", 0}, {"beatOneFirst", 0}}));
  }
  void TearDown() override {
    Plugin.HookHandle = nullptr;
    fs::RestoreFunctions();
    EngineTest::TearDown();
  }
  // One step on measures 1..measures of slots 1..lastSlot; the messages it
  // shows (`boxes`) are answered OK.
  int Step(int measures = 1, int lastSlot = 1, int boxes = 1) {
    Select(1, 0, measures, kEndOfMeasure, 1, lastSlot);
    for (int i = 0; i < boxes; ++i) AnswerBox(u"OkBtn");
    return run_.Engine(kUtilityNewSpacing, 1, 0, true, true);
  }
  bool SecondStepDue() { return run_.State<NewSpacingState>().step2; }
  static EXENTRY Entry(int staff, int measure, size_t index) { return fs::GetCell(staff, measure, 0).at(index); }
  static void SetFlags2(int staff, int measure, size_t index, uint16_t bits) {
    std::vector<EXENTRY> cell = fs::GetCell(staff, measure, 0);
    cell.at(index).flags2 = static_cast<uint16_t>(cell.at(index).flags2 | bits);
    fs::SetCell(staff, measure, 0, cell);
  }
  static int Tuplets(int32_t entry) {
    int count = 0;
    for (short i = 0; i < 10; ++i) {
      EDTTuplet2005 t{};
      if (fx_loadtuplet(entry, i, t)) ++count;
    }
    return count;
  }
};

// Each temporary change: made by the first step, undone by the second, the
// music as it was; a melisma whose last character option 1 names keeps its
// lyric, and with option 16 off the squeezing tuplet stays.
TEST_F(NewSpacingStepsTest, EachTemporaryChangeIsMadeByTheFirstStepAndUndoneByTheSecond) {
  struct Row {
    const char* what;
    const char* music;
    std::function<void()> setup;
    RowValues options;
    std::function<bool()> temporary;  // the change is in the document
    bool afterFirst;
    bool afterSecond;
  } rows[] = {
      {"hidden note, option 13", "c5/q d5/q@8000 e5/h", nullptr,
       RowValues{{"hiddenAsVisible", 1}},
       [] { return (Entry(1, 1, 1).flags & kEntryHidden) == 0; }, true, false},
      {"glissando tie mark, option 7", "c5/q d5/q e5/h",
       [] {
         testkit::ScoreBuilder()
             .Measures(1)
             .Staff("Voice")
             .Layer(1, "c5/q d5/q e5/h")
             .SmartShape({.number = 1, .type = kGlissandoType, .entryAttached = true, .start = {1, 1, 1},
                          .end = {1, 1, 2}, .flags2 = 0x4000})
             .Build();
         SetFlags2(1, 1, 0, kSmartShapes);
       },
       RowValues{{"glissandi", 1}},
       [] { return (Entry(1, 1, 0).notes[0].flags & kNoteTiedForward) != 0; }, true, false},
      {"grace note ignored, option 9", "c5/e@800000 d5/q e5/h r/q", nullptr,
       RowValues{{"graceNotesIgnored", 1}},
       [] { return (Entry(1, 1, 0).flags2 & kEntry2Ignore) != 0; }, true, false},
      {"melisma lyric hidden, option 0", "c5/q d5/q e5/h",
       MelismaOnFirstEntry,
       RowValues{{"hideMelismas", 1}},
       [] { return (Entry(1, 1, 0).flags & kEntryHasLyrics) == 0; }, true, false},
      {"melisma kept: its last character is in option 1", "c5/q d5/q e5/h",
       MelismaOnFirstEntry,
       RowValues{{"hideMelismas", 1}, {"melismaEnds", "a"}},
       [] { return (Entry(1, 1, 0).flags & kEntryHasLyrics) == 0; }, false, false},
      {"overflowing note squeezed, option 14", "r/h. c5/h", nullptr, RowValues{}, [] { return Tuplets(2) == 1; }, true,
       false},
      {"squeezing tuplet kept with option 16 off", "r/h. c5/h", nullptr,
       RowValues{{"removeTuplets", 0}}, [] { return Tuplets(2) == 1; }, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, row.music).Build();
    if (row.setup) row.setup();
    const std::vector<EXENTRY> before = fs::GetCell(1, 1, 0);
    Defaults(kUtilityNewSpacing);
    RowValues options = {{"melismasFirst", 0}, {"beatOneFirst", 0}};
    options.insert(options.end(), row.options.begin(), row.options.end());
    ASSERT_TRUE(SetRows(run_.OptionValues, NewSpacingRows(), options));
    boxes_.clear();
    ASSERT_EQ(Step(), 1);
    EXPECT_TRUE(SecondStepDue());
    EXPECT_EQ(row.temporary(), row.afterFirst);
    ASSERT_EQ(Step(), 1);
    EXPECT_FALSE(SecondStepDue());
    EXPECT_EQ(row.temporary(), row.afterSecond);
    EXPECT_EQ(boxes_, (std::vector<std::u16string>{kStarted, kFinished}));
    if (row.afterSecond) continue;
    const std::vector<EXENTRY> after = fs::GetCell(1, 1, 0);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(uint32_t{after[i].flags}, uint32_t{before[i].flags});
      EXPECT_EQ(uint16_t{after[i].flags2}, uint16_t{before[i].flags2});
      if (before[i].noteCount > 0) {
        EXPECT_EQ(uint32_t{after[i].notes[0].flags}, uint32_t{before[i].notes[0].flags});
      }
      EXPECT_EQ(int32_t{after[i].position}, int32_t{before[i].position});
      EXPECT_EQ(int32_t{after[i].actualDuration}, int32_t{before[i].actualDuration});
    }
  }
}

// Before 2002 a grace note leaves its frame for Finale's spacing, its
// details waiting under its number, and comes back at its index with them;
// repositioned by option 11 (slashed) or 12.
TEST_F(NewSpacingStepsTest, OnOlderHostsGraceNotesLeaveTheirFrameAndComeBackWithTheirDetails) {
  Host.FinaleVersion = 2001;
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, "c5/q d5/e@C00000 e5/e f5/h").Build();
  SetFlags2(1, 1, 1, kEntry2SlashedGrace);
  EDTAccidentalMods2012 mod{};
  mod.noteID = 1;
  mod.hOffset = -12;
  ASSERT_TRUE(fx_addaccidentalmod(2, mod));
  ASSERT_TRUE(SetRows(run_.OptionValues, NewSpacingRows(), {{"graceNotesIgnored", 1}, {"slashedGraceAt", -35}}));
  const std::vector<EXENTRY> before = fs::GetCell(1, 1, 0);
  ASSERT_EQ(before.size(), 4u);

  ASSERT_EQ(Step(), 1);
  const std::vector<EXENTRY> spaced = fs::GetCell(1, 1, 0);
  ASSERT_EQ(spaced.size(), 3u) << "the grace note is out of the frame";
  EXPECT_EQ(int32_t{spaced[1].entryNumber}, 3);
  EDTAccidentalMods2012 kept{};
  short inci = 0;
  EXPECT_TRUE(fx_loadaccidentalmod(2, 1, kept, inci)) << "its details wait for it";

  ASSERT_EQ(Step(), 1);
  const std::vector<EXENTRY> after = fs::GetCell(1, 1, 0);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(int32_t{after[1].entryNumber}, 2);
  EXPECT_EQ(uint32_t{after[1].flags}, uint32_t{before[1].flags});
  EXPECT_EQ(int16_t{after[1].hOffset}, -35);
  ASSERT_TRUE(fx_loadaccidentalmod(2, 1, kept, inci));
  EXPECT_EQ(kept.hOffset, -12);
}

// The complementary rhythm: two staves of a 2/4 measure at 0, 512, 1024 and
// 0, 768 give the temporary staff 0, 512, 768, 1024 (option 17 = 256) or
// 0, 512, 1024 (512); after the second step staves and list are as before.
TEST_F(NewSpacingStepsTest, TheComplementaryRhythmFillsATemporaryStaffThatTheSecondStepRemoves) {
  struct Row {
    int32_t minimum;
    std::vector<int32_t> positions;
    std::vector<int32_t> durations;
  } rows[] = {
      {256, {0, 512, 768, 1024}, {512, 256, 256, 1024}},
      {512, {0, 512, 1024}, {512, 512, 1024}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.minimum);
    testkit::ScoreBuilder()
        .Measures(1, "2/4")
        .Staff("One")
        .Layer(1, "c5/e d5/e e5/q")
        .Staff("Two")
        .Layer(1, "c4/e. d4/e r/q@8000")
        .Build();
    const std::vector<int16_t> staves = fs::GetStaffList(0);
    ASSERT_TRUE(
        SetRows(run_.OptionValues, NewSpacingRows(), {{"complementary", 1}, {"minimumDistance", row.minimum}}));
    ASSERT_EQ(Step(1, 2), 1);
    const std::vector<int16_t> during = fs::GetStaffList(0);
    ASSERT_EQ(during.size(), 3u);
    std::vector<int32_t> positions;
    std::vector<int32_t> durations;
    for (const EXENTRY& e : fs::GetCell(during[2], 1, 0)) {
      positions.push_back(int32_t{e.position});
      durations.push_back(int32_t{e.duration});
    }
    EXPECT_EQ(positions, row.positions);
    EXPECT_EQ(durations, row.durations);
    EXPECT_EQ(Host.PSelRegion->end.slot, 3);

    ASSERT_EQ(Step(1, 3), 1);
    EXPECT_EQ(fs::GetStaffList(0), staves);
    EXPECT_TRUE(fs::GetCell(during[2], 1, 0).empty()) << "the temporary staff's notes are gone";
    EDataID key = fs::OtherKey(static_cast<uint16_t>(during[2]), 0);
    EDTStaffSpec2014 spec{};
    uint32_t size = sizeof spec;
    EXPECT_EQ(FX_LoadEData(kTagStaffSpec, &key, &spec, &size, kVersionCurrent), 0)
        << "and so is its record: nothing is left behind run after run";
  }
}

// The first complementary note of a measure shows option 19's accidental,
// moved left by option 21 (20) for each tenth of the measure's accidental
// estimate beyond the first: a note on beat 1 that shows an accidental
// counts 10, so the offset is -20 x (10 + 10) / 10 = -40; without one the
// estimate is 0 and option 20 (0) leaves the accidental where it is.
TEST_F(NewSpacingStepsTest, TheFirstComplementaryAccidentalMakesRoomForTheAccidentalsOnBeatOne) {
  struct Row {
    const char* music;
    bool moved;
    int16_t offset;
  } rows[] = {
      {"c5/q d5/q", false, 0},
      {"c#5/q d5/q", true, -40},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.music);
    testkit::ScoreBuilder().Measures(1, "2/4").Staff("One").Layer(1, row.music).Build();
    ASSERT_TRUE(SetRows(run_.OptionValues, NewSpacingRows(), {{"complementary", 1}, {"firstAlteration", 1}}));
    ASSERT_EQ(Step(1, 1), 1);
    const std::vector<int16_t> during = fs::GetStaffList(0);
    ASSERT_EQ(during.size(), 2u);
    const std::vector<EXENTRY> rhythm = fs::GetCell(during[1], 1, 0);
    ASSERT_FALSE(rhythm.empty());
    EDTAccidentalMods2012 mod{};
    short inci = 0;
    EXPECT_EQ(fx_loadaccidentalmod(rhythm[0].entryNumber, rhythm[0].notes[0].noteID, mod, inci), row.moved);
    if (row.moved) {
      EXPECT_EQ(mod.hOffset, row.offset);
    }
    ASSERT_EQ(Step(1, 2), 1);
  }
}

// When Finale refuses the temporary staff the run goes on without the
// complementary rhythm: the region keeps its staves, and the second step
// leaves the user's last staff in the list.
TEST_F(NewSpacingStepsTest, WithoutATemporaryStaffTheRunGoesOnWithoutTheComplementaryRhythm) {
  testkit::ScoreBuilder()
      .Measures(1, "2/4")
      .Staff("One")
      .Layer(1, "c5/e d5/e e5/q")
      .Staff("Two")
      .Layer(1, "c4/e. d4/e. e4/e")
      .Build();
  const std::vector<int16_t> staves = fs::GetStaffList(0);
  const std::vector<EXENTRY> second = fs::GetCell(2, 1, 0);
  ASSERT_TRUE(SetRows(run_.OptionValues, NewSpacingRows(), {{"complementary", 1}}));
  fs::WithdrawFunction("FX_CreateEData");
  ASSERT_EQ(Step(1, 2, 2), 1);
  fs::RestoreFunctions();
  ASSERT_GE(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1],
            u"New Spacing could not add the temporary staff; the complementary rhythm is left out.");
  EXPECT_EQ(fs::GetStaffList(0), staves);
  EXPECT_EQ(Host.PSelRegion->end.slot, 2);
  EXPECT_EQ(fs::GetCell(2, 1, 0).size(), second.size()) << "no rhythm in the user's staff";
  ASSERT_EQ(Step(1, 2), 1);
  EXPECT_EQ(fs::GetStaffList(0), staves);
}

// The second step with another document in front warns and changes nothing,
// not even an empty undo step there; it stays due, and runs once the first
// document is back in front, each step an undo step of its own there.
TEST_F(NewSpacingStepsTest, TheSecondStepWaitsForItsOwnDocument) {
  const int first =
      testkit::ScoreBuilder().Title("Mine").Measures(1).Staff("Voice").Layer(1, "c5/q d5/q@8000 e5/h").Build();
  ASSERT_TRUE(SetRows(run_.OptionValues, NewSpacingRows(), {{"hiddenAsVisible", 1}}));
  ASSERT_EQ(Step(), 1);
  ASSERT_EQ(Entry(1, 1, 1).flags & kEntryHidden, 0u);

  testkit::ScoreBuilder().Title("Other").Measures(1).Staff("Voice").Layer(1, "c4/w").Build();
  const std::vector<EXENTRY> other = fs::GetCell(1, 1, 0);
  boxes_.clear();
  EXPECT_EQ(Step(), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0],
            u"WARNING: you have switched to a different Finale file although New Spacing has not completed. Please "
            u"return to the original file!");
  EXPECT_TRUE(SecondStepDue());
  EXPECT_EQ(fs::GetCell(1, 1, 0).size(), other.size());
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{}) << "no undo step in the other document";
  EXPECT_EQ(fs::OpenEditDepth(), 0);

  fs::SetCurrentDocument(first);
  ASSERT_EQ(Step(), 1);
  EXPECT_FALSE(SecondStepDue());
  EXPECT_NE(Entry(1, 1, 1).flags & kEntryHidden, 0u) << "hidden again";
  EXPECT_EQ(fs::UndoSteps(), (std::vector<std::u16string>{u"QD New Spacing", u"QD New Spacing"}));
}

// A sub-run that fails with an exception leaves selregioncanask as it was.
bool Throwing(TMiscKernel&, int) { throw std::runtime_error("sub-run failed"); }

TEST_F(NewSpacingStepsTest, AFailingSubRunLeavesTheRegionQuestionAsItWas) {
  std::vector<ToolSeat> seats(ToolSeatTable().begin(), ToolSeatTable().end());
  for (ToolSeat& seat : seats)
    if (seat.utility == kUtilityShiftLyrics) {
      seat.kind = RunKind::OwnRun;
      seat.run = Throwing;
    }
  RegisterToolSeats(seats);
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, "c5/w").Build();
  Runs.selregioncanask = true;
  EXPECT_THROW(Step(), std::runtime_error);
  EXPECT_TRUE(Runs.selregioncanask);
  RegisterToolSeats(ToolSeatTable());
}

// The sub-runs, seen by their seats: utility and variant. A dialog one of
// them opened would fail the test (no modal form is expected).
struct SubRun {
  int utility, variant;
  friend bool operator==(const SubRun&, const SubRun&) = default;
};
std::vector<SubRun>& SubRuns() {
  static std::vector<SubRun> runs;
  return runs;
}
void RecordSubRun(TMiscKernel& run) { SubRuns().push_back({run.Utility, run.Variant}); }

// Tool 205 runs as Left-align melisma syllables (13) from the host word
// 0x04000000 on (MelismaSubRun, rules_test.cpp); Shift Lyrics always; 105 with option 4; Proportionality's
// second variant after the second step with option 15. None opens a dialog
// or an undo step of its own: the run is one undo step, with Finale's
// spacing commands of its year between the steps.
TEST_F(NewSpacingStepsTest, ThePreparatoryAndClosingToolsRunSilentlyInsideTheRun) {
  std::vector<ToolSeat> seats(ToolSeatTable().begin(), ToolSeatTable().end());
  for (ToolSeat& seat : seats)
    if (seat.utility == kUtilityLeftAlignMelismas || seat.utility == kUtilityShiftLyrics ||
        seat.utility == kUtilityMoveSyllables || seat.utility == kUtilityProportionality) {
      seat.kind = RunKind::OwnRun;
      seat.beginRun = RecordSubRun;
      seat.run = [](TMiscKernel&, int) { return true; };
    }
  RegisterToolSeats(seats);
  const std::vector<int32_t> from2008{33005, 33000, 12106};
  const std::vector<int32_t> before2008{33005, 33017, 16028};
  struct Row {
    const char* what;
    int year;
    uint32_t hostWord;
    bool melismas, beatOne, proportionality;
    std::vector<SubRun> runs;
    std::vector<int32_t> commands;  // Finale's spacing between the steps
  } rows[] = {
      {"all of them on a newer host", 2025, 0x19000000, true, true, true,
       {{kUtilityLeftAlignMelismas, 1}, {kUtilityShiftLyrics, 1}, {kUtilityMoveSyllables, 1},
        {kUtilityProportionality, 2}},
       from2008},
      {"melismas first, Finale 2005", 2005, 0x19000000, true, false, false,
       {{kUtilityLeftAlignMelismas, 1}, {kUtilityShiftLyrics, 1}}, before2008},
      {"Shift Lyrics alone, Finale 2008", 2008, 0x19000000, false, false, false, {{kUtilityShiftLyrics, 1}},
       from2008},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, "c5/w").Build();
    Host.FinaleVersion = row.year;
    Host.FinVersion = row.hostWord;
    ASSERT_TRUE(SetRows(run_.OptionValues, NewSpacingRows(),
                        {{"melismasFirst", row.melismas ? 1 : 0},
                         {"beatOneFirst", row.beatOne ? 1 : 0},
                         {"proportionality", row.proportionality ? 1 : 0}}));
    SubRuns().clear();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    const size_t executed = fs::ExecutedMenuItems().size();
    const size_t blocks = fs::CompletedEditBlocks().size();
    ASSERT_EQ(run_.Engine(kUtilityNewSpacing, 1, 0, true, true), 1);
    EXPECT_EQ(SubRuns(), row.runs);
    // One outermost block, the run's (the music has no lyrics to move, so it
    // leaves no undo step).
    std::vector<std::u16string> outermost;
    for (size_t b = blocks; b < fs::CompletedEditBlocks().size(); ++b)
      if (fs::CompletedEditBlocks()[b].depth == 0) outermost.push_back(fs::CompletedEditBlocks()[b].title);
    EXPECT_EQ(outermost, std::vector<std::u16string>{u"QD New Spacing"});
    EXPECT_EQ(std::vector<int32_t>(fs::ExecutedMenuItems().begin() + static_cast<std::ptrdiff_t>(executed),
                                   fs::ExecutedMenuItems().end()),
              row.commands);
  }
  RegisterToolSeats(ToolSeatTable());
}

TEST_F(NewSpacingStepsTest, ARecordOfAnotherEntryIsReportedAndDropped) {
  TNSPchangeList changes;
  AnswerBox(u"OkBtn");
  EXPECT_FALSE(KeepSpacingChange(changes, {.entryNumber = 7, .hiddenCleared = 1}, 8));
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Internal error: invalid NSP entnum"});
  EXPECT_TRUE(changes.Empty());
  EXPECT_TRUE(KeepSpacingChange(changes, {.entryNumber = 8, .hiddenCleared = 1}, 8));
  EXPECT_FALSE(KeepSpacingChange(changes, {}, 8)) << "a record that names no entry is not kept";
  EXPECT_EQ(changes.For(8).size(), 1u);
}

}  // namespace
