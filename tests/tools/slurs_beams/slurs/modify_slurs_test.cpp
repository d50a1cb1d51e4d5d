// Modify Slurs: converting measure-attached slurs to entries, ties in place
// of slurs between equal chords, raising slurs, the contour recalculated on a
// plain and on a chart-spaced measure, a cancelled run, and the command the
// way the user runs it.
#include "tools/slurs_beams/slurs/modify_slurs.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <testkit/typed_records.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "chart_spaced_measure.h"
#include "menu_driver.h"

namespace {

namespace fs = finale_standin;

// Options by field.

scoredoc::SmartShape MeasureSlur(int number, int type, int fromMeasure, int fromEdu, int toMeasure, int toEdu) {
  // entryAttached keeps its default here, so the third value of start and end is a position within
  // the measure in EDU, 1024 to a quarter note; 3072 is the fourth quarter. The first value is the
  // staff, fixed at 1.
  scoredoc::SmartShape s;
  s.number = number;
  s.type = type;
  s.start = {1, fromMeasure, fromEdu};
  s.end = {1, toMeasure, toEdu};
  return s;
}

// Unlike MeasureSlur, the third value of each end is an entry number. Entries count from 1 in the
// order the music is written, layer 1 before layer 2, so changing a test's music shifts the
// numbers passed here.
scoredoc::SmartShape EntrySlur(int number, int measure, int fromEntry, int toMeasure, int toEntry) {
  scoredoc::SmartShape s;
  s.number = number;
  s.type = kShapeSlur;
  s.entryAttached = true;
  s.start = {1, measure, fromEntry};
  s.end = {1, toMeasure, toEntry};
  return s;
}

// Sets the heights of all three control points of a shape: v at the start
// and the whole shape, w at the end segment.
void SetHeights(int number, int16_t v, int16_t w) {
  // The optional is dereferenced unchecked, so the shape must already exist; call this after
  // Build. The record is a copy, and nothing reaches the document until PutShapeRecord writes it
  // back.
  EDTSmartShapeNative r = *testkit::ShapeRecord(number);
  r.start.controlPoint.first.height = r.start.controlPoint.second.height = v;
  r.shapeControl.first.height = r.shapeControl.second.height = v;
  r.end.controlPoint.first.height = r.end.controlPoint.second.height = w;
  testkit::PutShapeRecord(number, r);
}

// Run calls the tool directly with options given by row name, while the last test goes through the
// menu and leaves a plug-in and a dialog to close. That is why TearDown stops those before the
// base class takes its own state down.
class ModifySlursTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Runs with every option off but `on` (and the numbers in `values`).
  int Run(std::initializer_list<const char*> on, const RowValues& values = {}) {
    // One test may call Run many times on the same run_, so options set for an earlier case are
    // wiped before the new ones are applied.
    for (TData& o : run_.OptionValues) o = TData{};
    // Both percentages are set to 100, not left at the 0 of a cleared option, so contour results
    // are not scaled.
    RowValues all = {{"distancePercent", 100}, {"heightPercent", 100}};
    for (const char* row : on) all.emplace_back(row, 1);
    all.insert(all.end(), values.begin(), values.end());
    return RunTool(run_, ModifySlursOptionRows(), all, StartFrom::AsTheyStand);
  }
};

TEST_F(ModifySlursTest, AMeasureAttachedSlurAcrossMeasuresIsConvertedOnce) {
  testkit::ScoreBuilder()
      .Measures(6)
      .Staff("Violin").Layer(1, "c5/w | c5/w | c5/w | c5/q d5/q e5/q f5/q | g5/w | a5/q b5/q c6/q d6/q")
      .SmartShape(MeasureSlur(1, kShapeSlur, 4, 0, 6, 3072))
      .Build();
  // The selection starts before the slur and covers all the measures it spans, so a pass over the
  // measures can meet the same slur again after converting it.
  Select(1, 0, 6, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run({"convert"}), 1);
  // Entries: 1-3 fill measures 1-3, 4-7 measure 4, 8 measure 5, 9-12 measure 6.
  const auto record = testkit::ShapeRecord(1);
  ASSERT_TRUE(record.has_value());
  // Comparing the masked value with the whole mask demands both bits; a plain truth test would
  // pass with one.
  EXPECT_EQ(record->flags2 & 0x6000, 0x6000) << "attached to entries by the slur tools";
  EXPECT_EQ(record->flags & 1, 1);
  // The unary plus hands the macro a temporary integer instead of a reference to the record's
  // field.
  EXPECT_EQ(+record->start.endPoint.position, 4) << "the first note of measure 4";
  EXPECT_EQ(+record->end.endPoint.position, 12) << "the note at beat 4 of measure 6";
  EXPECT_EQ(testkit::EntryAssignments(4), std::vector<int>{1});
  EXPECT_EQ(testkit::EntryAssignments(12), std::vector<int>{1}) << "one assignment: converted once";
  // The shape record alone is not enough: the start entry and its measure must also carry their
  // flags. Checked here is the first entry of staff 1, measure 4.
  EXPECT_EQ(fs::GetCell(1, 4, 0)[0].flags2 & kEntry2HasSmartShapes, kEntry2HasSmartShapes);
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(4, spec));
  EXPECT_EQ(spec.flags12 & 0x2000, 0x2000);
}

TEST_F(ModifySlursTest, AConvertedSlurTakesTheNearestEntryOfTheRightLayer) {
  struct Row {
    const char* name;
    int type;
    // Distance picks the entry, with earlier ones halved. At 1700 the note at 1024 counts 676 / 2
    // = 338 against 348 for the one at 2048, so entry 2 wins. At 1800 it is 388 against 248, so
    // entry 3 wins. In layer 2 at 1100, 550 beats 948 and gives entry 5.
    int startEdu;
    // These lists stay valid because Row is an aggregate, which makes their arrays live as long as
    // rows. A constructor taking the list would leave them dangling.
    std::initializer_list<const char*> options;
    int32_t startEntry;
  } rows[] = {
      // Layer 1: entries 1-4 (a rest, three notes); layer 2: entries 5-6.
      {"a slur following the notes: layer 1", kShapeSlur, 1100, {"convert"}, 2},
      {"a slur fixed below: layer 2 first", kShapeSlurBelow, 1100, {"convert"}, 5},
      {"over a rest: the nearest note", kShapeSlur, 100, {"convert"}, 2},
      {"over a rest with rests allowed: the rest", kShapeSlur, 100, {"convert", "allowRests"}, 1},
      {"at position 0: the first entry, whatever it is", kShapeSlur, 0, {"convert"}, 1},
      {"an earlier entry counts half its distance at the start", kShapeSlur, 1700, {"convert"}, 2},
      {"... a later one its whole distance", kShapeSlur, 1800, {"convert"}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The score is rebuilt for each row, so entry numbers start again at 1 and no converted slur
    // carries over.
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("Violin").Layer(1, "r/q c5/q d5/q e5/q").Layer(2, "g4/h a4/h")
        .SmartShape(MeasureSlur(1, row.type, 1, row.startEdu, 1, 3072))
        .Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run(row.options), 1);
    const auto record = testkit::ShapeRecord(1);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(+record->start.endPoint.position, row.startEntry);
  }
}

TEST_F(ModifySlursTest, ASlurBetweenEqualChordsBecomesTies) {
  struct Row {
    const char* name;
    std::string music;
    // A ~ after a whole chord ties all its notes, after a single note only that one; the @20000000
    // suffix shows up on the notes a tie arrives at.
    std::string after;
    bool slurStays;
  } rows[] = {
      {"C-E to C-E: two ties, no slur", "<c5 e5>/q <c5 e5>/q r/h", "<c5 e5>/q~ <c5@20000000 e5@20000000>/q r/h",
       false},
      {"C-E to C-G: one tie, the slur stays", "<c5 e5>/q <c5 g5>/q r/h", "<c5~ e5>/q <c5@20000000 g5>/q r/h", true},
      {"not adjacent: nothing", "<c5 e5>/q r/q <c5 e5>/q r/q", "<c5 e5>/q r/q <c5 e5>/q r/q", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the last row has a quarter rest before its second chord, which makes that chord entry
    // 3. The others end in r/h, do not match, and use entry 2.
    const int32_t last = row.music.find("r/q <") != std::string::npos ? 3 : 2;
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("Violin").Layer(1, row.music)
        .SmartShape(EntrySlur(1, 1, 1, 1, last))
        .Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run({"toTies"}), 1);
    EXPECT_EQ(testkit::MusicOf(1, 1), row.after);
    EXPECT_EQ(testkit::ShapeRecord(1).has_value(), row.slurStays);
    // A slur that goes must take its assignments with it, or the measure and the entry would still
    // refer to a deleted shape.
    EXPECT_EQ(testkit::MeasureAssignments(1).size(), row.slurStays ? 1u : 0u);
    EXPECT_EQ(testkit::EntryAssignments(1).size(), row.slurStays ? 1u : 0u);
  }
}

// Shape numbers run to 65534 and the assignments keep them in a 16-bit
// word: a slur numbered above 32767 is converted, raised and replaced by ties
// as any other.
TEST_F(ModifySlursTest, SlursNumberedAbove32767AreHandledAsAnyOther) {
  // 32768 is the first number that turns negative in a signed 16-bit word; 40000 would read as
  // -25536 and 65534 as -2. Number 1 is the ordinary case for comparison.
  for (int number : {1, 32768, 40000, 65534}) {
    SCOPED_TRACE(number);
    {
      SCOPED_TRACE("converted to entries");
      testkit::ScoreBuilder()
          .Measures(1)
          .Staff("Violin").Layer(1, "c5/q d5/q e5/q f5/q")
          .SmartShape(MeasureSlur(number, kShapeSlur, 1, 0, 1, 3072))
          .Build();
      Select(1, 0, 1, kEndOfMeasure, 1, 1);
      ASSERT_EQ(Run({"convert"}), 1);
      const auto record = testkit::ShapeRecord(number);
      ASSERT_TRUE(record.has_value());
      EXPECT_EQ(record->flags2 & 0x6000, 0x6000);
      EXPECT_EQ(+record->start.endPoint.position, 1);
      EXPECT_EQ(+record->end.endPoint.position, 4);
      // Comparing with the full int exposes sign extension: 40000 must not come back as a negative
      // number.
      EXPECT_EQ(testkit::EntryAssignments(1), std::vector<int>{number});
      EXPECT_EQ(testkit::EntryAssignments(4), std::vector<int>{number});
    }
    {
      SCOPED_TRACE("raised");
      testkit::ScoreBuilder()
          .Measures(1)
          .Staff("Violin").Layer(1, "c5/w")
          .SmartShape(EntrySlur(number, 1, 1, 1, 1))
          .Build();
      // The height has to be positive for raising to add: 20 + 10 gives 30.
      SetHeights(number, 20, 20);
      Select(1, 0, 1, kEndOfMeasure, 1, 1);
      ASSERT_EQ(Run({}, {{"raiseBy", 10}}), 1);
      EXPECT_EQ(+testkit::ShapeRecord(number)->shapeControl.first.height, 30);
    }
    {
      SCOPED_TRACE("replaced by ties");
      testkit::ScoreBuilder()
          .Measures(1)
          .Staff("Violin").Layer(1, "c5/q c5/q r/h")
          .SmartShape(EntrySlur(number, 1, 1, 1, 2))
          .Build();
      Select(1, 0, 1, kEndOfMeasure, 1, 1);
      ASSERT_EQ(Run({"toTies"}), 1);
      EXPECT_EQ(testkit::MusicOf(1, 1), "c5/q~ c5@20000000/q r/h");
      EXPECT_FALSE(testkit::ShapeRecord(number).has_value());
      EXPECT_TRUE(testkit::MeasureAssignments(1).empty());
      EXPECT_TRUE(testkit::EntryAssignments(1).empty());
    }
  }
}

// Replacing the first slur removes it from the measure's list while the run is still working
// through that list. The second slur then moves up a place and must not be skipped, so both pairs
// have to end up tied.
TEST_F(ModifySlursTest, ASlurReplacedByTiesLetsTheNextSlurOfTheMeasureBeSeen) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Violin").Layer(1, "c5/q c5/q d5/q d5/q")
      .SmartShape(EntrySlur(1, 1, 1, 1, 2))
      .SmartShape(EntrySlur(2, 1, 3, 1, 4))
      .Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run({"toTies"}), 1);
  EXPECT_EQ(testkit::MusicOf(1, 1), "c5/q~ c5@20000000/q d5/q~ d5@20000000/q");
  EXPECT_TRUE(testkit::MeasureAssignments(1).empty());
}

TEST_F(ModifySlursTest, RaisingMovesTheHeightsAwayFromTheNotesOncePerRun) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Violin").Layer(1, "c5/w | d5/w")
      .SmartShape(EntrySlur(1, 1, 1, 2, 2))  // met in both measures
      .SmartShape(EntrySlur(2, 2, 2, 2, 2))
      .Build();
  SetHeights(1, 20, 20);
  // The sign of the height tells the side of the notes, so raising by 10 takes -20 to -30, while
  // slur 1 goes from 20 to 30. Slur 1 would reach 40 if it were raised again in measure 2.
  SetHeights(2, -20, -20);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run({}, {{"raiseBy", 10}}), 1);
  const auto above = *testkit::ShapeRecord(1);
  const auto below = *testkit::ShapeRecord(2);
  for (int16_t h : {above.start.controlPoint.first.height, above.start.controlPoint.second.height,
                    above.shapeControl.first.height, above.shapeControl.second.height})
    EXPECT_EQ(h, 30);
  for (int16_t h : {below.start.controlPoint.first.height, below.start.controlPoint.second.height,
                    below.shapeControl.first.height, below.shapeControl.second.height})
    EXPECT_EQ(h, -30);
  EXPECT_EQ(+above.end.controlPoint.first.height, 20) << "the end segment keeps its heights";
  EXPECT_EQ(+below.end.controlPoint.second.height, -20);
}

TEST_F(ModifySlursTest, RecalculatingTheContourMeasuresTheSlurOnTheBeatChart) {
  // Contour points at 60 (the second beat of a plain measure 240 wide), 130
  // and 200 (where the chart puts the second beat).
  const std::vector<uint8_t> contour = {60, 0, 0x9A, 0x01, 30, 0,     // short: 60, 410, 30
                                        130, 0, 0x00, 0x02, 40, 0,    // medium: 130, 512, 40
                                        200, 0, 0x00, 0x03, 50, 0,    // long: 200, 768, 50
                                        0, 0, 0, 0, 0, 0};
  struct Row {
    const char* name;
    bool chart;
    // On the chart the span is exactly the long point, 200, hence 768 and 50. On a plain measure
    // it lies just beyond 60: a straight line from 60 to 130 gives, at 61, 410 + 102/70 = 411.46
    // and 30 + 10/70 = 30.14, which agree with 411 and 30.
    int inset;
    int height;
  } rows[] = {{"a plain measure: in proportion to time, just past the short point", false, 411, 30},
              {"a measure spaced by its chart: on the chart", true, 768, 50}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("Violin").Layer(1, "c5/q d5/q r/h")
        .SmartShape(EntrySlur(1, 1, 1, 1, 2))
        .Build();
    fs::PutRecord(kTagSlurContour, fs::OtherKey(65534), contour);
    // The chart must be in place before Run, since it alone makes the two rows differ.
    if (row.chart) SpaceMeasureOneByItsChart();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run({"recalculate"}), 1);
    const auto record = testkit::ShapeRecord(1);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(+record->shapeControl.first.inset, row.inset);
    EXPECT_EQ(+record->shapeControl.first.height, row.height);
  }
}

TEST_F(ModifySlursTest, ACancelEndsTheRunAfterTheMeasuresDone) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Violin").Layer(1, "c5/w | d5/w")
      .SmartShape(EntrySlur(1, 1, 1, 1, 1))
      .SmartShape(EntrySlur(2, 2, 2, 2, 2))
      .Build();
  SetHeights(1, 20, 20);
  SetHeights(2, 20, 20);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  // Each measure has its own slur, so the heights show how far the run came: the second progress
  // call stops it after measure 1.
  fs::CancelMassEditAtProgressCall(2);
  ASSERT_EQ(Run({}, {{"raiseBy", 10}}), 1) << "the command's run counts whatever the tool says";
  EXPECT_EQ(+testkit::ShapeRecord(1)->start.controlPoint.first.height, 30);
  EXPECT_EQ(+testkit::ShapeRecord(2)->start.controlPoint.first.height, 20) << "measure 2 was not reached";
  // This is read before another mass edit is started below, while back() still means the one Run
  // opened.
  EXPECT_TRUE(fs::MassEdits().back().userCancelled);

  // The tool itself says it was cancelled.
  run_.MassEdit = FX_StartMassEdit(Host.PSelRegion, 2, kVersionCurrent);
  // Called directly, the tool needs a mass edit opened by its caller and uses the options Run left
  // in run_. Its false result is what Run does not pass on.
  EXPECT_FALSE(ResetSlurs(run_));
  FX_EndMassEdit(run_.MassEdit, 1, kVersionCurrent);
  // run_ outlives the ended mass edit, so the pointer is cleared to keep it from being used again.
  run_.MassEdit = nullptr;
  EXPECT_EQ(+testkit::ShapeRecord(2)->start.controlPoint.first.height, 20);
}

TEST_F(ModifySlursTest, FromTheMenuOneUndoStep) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Violin").Layer(1, "c5/q d5/q e5/q f5/q")
      .SmartShape(EntrySlur(1, 1, 1, 1, 4))
      .Build();
  EDTSmartShapeNative placed = *testkit::ShapeRecord(1);
  // Nonzero contexts are planted at both ends so that the reset to 0 can be seen, and so that undo
  // has a distinct value to bring back.
  placed.start.endPointAdj.context = 0x400D;
  placed.end.endPointAdj.context = 0x400C;
  testkit::PutShapeRecord(1, placed);
  StartPluginIn(fs::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD Modify S&lurs..."));
  // The pointer is checked with ASSERT because the following lines dereference it.
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  SetCheck(*dialog, RowField(ModifySlursOptionRows(), "resetPositioning"), true);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(+testkit::ShapeRecord(1)->start.endPointAdj.context, 0);
  EXPECT_EQ(+testkit::ShapeRecord(1)->end.endPointAdj.context, 0);
  // Comparing the whole list proves that the command leaves exactly one step, named like the menu
  // item without its ampersand and dots.
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Modify Slurs"});
  ASSERT_TRUE(fs::Undo());
  EXPECT_EQ(+testkit::ShapeRecord(1)->start.endPointAdj.context, 0x400D);
}

}  // namespace
