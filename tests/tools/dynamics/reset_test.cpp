// Reset run by the engine: the hairpins of the selection get the opening
// width and lose bit 0 of their first flag word as the options say, in one
// undo step; the repair options run the measure walk.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <testkit/typed_records.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "model/smart_shapes.h"
#include "tools/dynamics/reset.h"

namespace {

// Hands the value back as a temporary. EXPECT_EQ takes its arguments by reference, and going
// through V keeps it from binding one directly to a field inside a record.
template <typename T>
T V(T value) {
  return value;
}

// Options of Reset by field.

class ResetTest : public EngineTest {
 protected:
  // Four measures, two staves; measures 1-2 of both staves selected. Inside:
  // hairpins 1 (staff 1) and 3 (staff 2, ending in the selection) and slur 4;
  // outside: hairpins 2 (staff 1, measure 4) and 5 (staff 2, measures 3-4).
  void SetUp() override {
    EngineTest::SetUp();
    // Every hairpin starts at position 0 of its first measure and ends at 1024 of its last. The
    // flags 0x8201 have bit 0 set, so a run that clears it shows as 0x8200. The width 20 differs
    // from each width the tests ask for.
    auto shape = [](int number, int type, int staff, int first, int last) {
      return scoredoc::SmartShape{.number = number, .type = type, .start = {staff, first, 0},
                                  .end = {staff, last, 1024}, .startHeight = -48, .endHeight = -48, .width = 20,
                                  .flags = 0x8201};
    };
    testkit::ScoreBuilder()
        .Measures(4)
        .Staff("Flute")
        .Layer(1, "c5/w | d5/w | e5/w | f5/w")
        .Staff("Oboe")
        .Layer(1, "c4/w | d4/w | e4/w | f4/w")
        .SmartShape(shape(1, kShapeCrescendo, 1, 1, 2))
        .SmartShape(shape(2, kShapeDecrescendo, 1, 4, 4))
        .SmartShape(shape(3, kShapeCrescendo, 2, 2, 2))
        .SmartShape({.number = 4, .type = kShapeSlurAbove, .entryAttached = true, .start = {1, 1, 1},
                     .end = {1, 2, 2}, .flags = 0x8201})
        .SmartShape(shape(5, kShapeDecrescendo, 2, 3, 4))
        .Build();
    // Hairpin 5 starts in measure 3, one past this range, so its staff alone does not bring it
    // into the selection.
    Select(1, 0, 2, kEndOfMeasure, 1, 2);
  }
  // Each run gets a TFMisc of its own, so a row of a table cannot lean on what the run before left
  // in that object.
  int Run(const RowValues& options) {
    TFMisc run;
    return RunTool(run, ResetOptionRows(), options, StartFrom::AsTheyStand);
  }
  static EDTSmartShapeNative Shape(int number) { return testkit::ShapeRecord(number).value(); }
};

TEST_F(ResetTest, TheSelectedHairpinsGetTheWidthAndLoseTheBitInOneUndoStep) {
  // A width of 0 stands for leaving the opening alone, and `horizontal` for clearing bit 0. The
  // three rows show that either option works without the other.
  struct Row {
    const char* what;
    int width;
    bool horizontal;
  } rows[] = {{"both", 48, true}, {"the width only", 48, false}, {"the bit only", 0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Taken anew for each row. The undo at the end of the row brings back width 20 and flags
    // 0x8201, so the next row starts from the same score.
    const std::vector<finale_standin::Record> before = finale_standin::AllRecords();
    const size_t done = finale_standin::DoneUndoSteps();
    ASSERT_EQ(Run({{"hairpinWidth", row.width}, {"hairpinsHorizontal", row.horizontal ? 1 : 0}}), 1);

    for (int number : {1, 3}) {
      SCOPED_TRACE(number);
      const EDTSmartShapeNative hairpin = Shape(number);
      // In the row "the bit only" the option is 0 and the builder's 20 must survive; in the other
      // two rows 48 is expected.
      const int width = row.width != 0 ? row.width : 20;
      // The opening is held in three places, the control points of both ends and the one of the
      // shape itself, and a reset has to bring all three to the same width.
      EXPECT_EQ(V(hairpin.start.controlPoint.first.height), width);
      EXPECT_EQ(V(hairpin.end.controlPoint.first.height), width);
      EXPECT_EQ(V(hairpin.shapeControl.first.height), width);
      EXPECT_EQ(V(hairpin.flags), row.horizontal ? 0x8200 : 0x8201);
      EXPECT_EQ(V(hairpin.start.endPointAdj.vOffset), -48) << "the heights stay";
    }
    for (int number : {2, 5}) {
      SCOPED_TRACE(number);
      EXPECT_EQ(V(Shape(number).shapeControl.first.height), 20) << "outside the selection";
      EXPECT_EQ(V(Shape(number).flags), 0x8201);
    }
    EXPECT_EQ(V(Shape(4).flags), 0x8201) << "a slur is no hairpin";
    EXPECT_EQ(SmS.LastMeasure, 2) << "the cache was loaded over the selected measures";

    ASSERT_EQ(finale_standin::DoneUndoSteps(), done + 1) << "one undo step";
    // The list counts from 0, so the index `done`, the count before the run, names the step this
    // run added.
    EXPECT_EQ(finale_standin::UndoSteps()[done], u"QD Reset");
    ASSERT_TRUE(finale_standin::Undo());
    const std::vector<finale_standin::Record> after = finale_standin::AllRecords();
    // Has to stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes) << i;
  }
}

// The flag repairs of the measures set their bits in the selected measures'
// specs and leave the entries alone; only the lyrics repair walks the frames.
TEST_F(ResetTest, WithoutHairpinOptionsNothingIsLoadedAndTheRepairsRunTheWalk) {
  // flags12 is compared with the spec's field of that name and flags14 with its field `flags`; 0
  // means that the bit must stay clear.
  struct Row {
    const char* what;
    const char* row;  // nullptr: no option set
    bool walks;
    uint16_t flags12;  // set in the selected measures' specs
    uint16_t flags14;
  } rows[] = {
      {"nothing chosen", nullptr, false, 0, 0},
      {"smart shape bits", "repairSmartShapeBits", false, kMeasureHasSmartShapes, 0},
      {"measure expression bits", "repairExpressionBits", false, 0, kMeasureHasExpressions},
      {"lyrics flags", "repairLyricsFlags", true, 0, 0},
  };
  LogFrames();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Frames() = FrameLog{};
    // The cache and the frame log are emptied for each row, so a count or last measure other than
    // 0 could only come from this row's run.
    SmS = TSmartShapes{};
    const std::vector<finale_standin::Record> before = finale_standin::AllRecords();
    RowValues options;
    if (row.row != nullptr) options.emplace_back(row.row, 1);
    ASSERT_EQ(Run(options), 1);
    EXPECT_EQ(SmS.Count(), 0);
    EXPECT_EQ(SmS.LastMeasure, 0) << "the cache is not loaded";
    // The walk: two measures, two staves, four layers.
    EXPECT_EQ(Frames().loads.size(), row.walks ? 16u : 0u);
    // The lyrics repair loads its 16 frames but saves none: the fixture's score has no lyric
    // assignments, so no entry needs the flag.
    EXPECT_TRUE(Frames().saves.empty());
    // Measures 3 and 4 are looked at as well, to show that a repair stops at the end of the
    // selection.
    for (uint16_t measure = 1; measure <= 4; ++measure) {
      SCOPED_TRACE(measure);
      const EDTMeasureSpec2014 spec = testkit::OtherAs<EDTMeasureSpec2014>(kTagMeasureSpec, measure).value();
      const bool selected = measure <= 2;
      // The row "nothing chosen" expects 0 here too: the built specs start without the bit
      // although the score holds shapes, so a set bit is the repair's work.
      EXPECT_EQ(spec.flags12 & kMeasureHasSmartShapes, selected ? row.flags12 : 0);
      EXPECT_EQ(spec.flags & kMeasureHasExpressions, selected ? row.flags14 : 0);
    }
    const std::vector<finale_standin::Record> after = finale_standin::AllRecords();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      // The specs were checked above and may differ; the other records must be the same byte for
      // byte.
      if (after[i].tag != kTagMeasureSpec) {
        EXPECT_EQ(after[i].bytes, before[i].bytes) << i;
      }
    }
    // A run that changed no flag leaves no undo step.
    const bool changed = row.flags12 != 0 || row.flags14 != 0;
    // The counts are absolute, not relative to the row's start. That works because a row that adds
    // a step undoes it below, so each row begins at 0.
    ASSERT_EQ(finale_standin::DoneUndoSteps(), changed ? 1u : 0u);
    if (changed) {
      ASSERT_TRUE(finale_standin::Undo()) << "the next row starts from the flags as they were";
    }
  }
}

// The hairpins are reset before the walk starts. A cancel at the walk's first progress call
// therefore comes too late to stop them, and width 36 stays although the mass edit ends as
// cancelled.
TEST_F(ResetTest, AWalkCancelledAtTheProgressBarEndsTheMassEditCancelledAfterTheHairpinsAreDone) {
  finale_standin::CancelMassEditAtProgressCall(1);
  ASSERT_EQ(Run({{"hairpinWidth", 36}, {"repairLyricsFlags", 1}}), 1);
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
  EXPECT_EQ(V(Shape(1).shapeControl.first.height), 36);

  // The cancel is armed again, but with the hairpin width alone the edit ends normally. Width 40
  // instead of 36 makes sure that the last check does not pass on the first run's result.
  finale_standin::CancelMassEditAtProgressCall(1);
  ASSERT_EQ(Run({{"hairpinWidth", 40}}), 1);
  EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled) << "no walk, nothing to cancel";
  EXPECT_EQ(V(Shape(1).shapeControl.first.height), 40);
}

// Option 4: entries that carry a lyric assignment but lack the lyrics flag
// get it; one undo step that Ctrl+Z takes back.
TEST_F(ResetTest, RepairingLyricsFlagsSetsTheFlagWhereAnAssignmentLacksIt) {
  // Replaces the fixture's score with one measure of four quarter notes, which is why the
  // selection is made again below.
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, "c4/q d4/q e4/q f4/q").Build();
  const std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  const std::vector<uint8_t> assignment(20, 0);
  // Entries 1 and 2 get an assignment at index 0, entry 4 one at index 1 and entry 3 none, which
  // gives true, true, false, false below. The bytes are all zero, so it is the record's presence
  // that sets the flag.
  finale_standin::PutRecord(kTagVerseAssign, finale_standin::EntryDetailKey(cell[0].entryNumber, 0), assignment);
  finale_standin::PutRecord(kTagChorusAssign, finale_standin::EntryDetailKey(cell[1].entryNumber, 0), assignment);
  finale_standin::PutRecord(kTagSectionAssign, finale_standin::EntryDetailKey(cell[3].entryNumber, 1), assignment);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  const size_t done = finale_standin::DoneUndoSteps();
  ASSERT_EQ(Run({{"repairLyricsFlags", 1}}), 1);
  std::vector<bool> flagged;
  for (const EXENTRY& e : finale_standin::GetCell(1, 1, 0)) flagged.push_back((e.flags & kEntryHasLyrics) != 0);
  EXPECT_EQ(flagged, (std::vector<bool>{true, true, false, false})) << "an assignment at index 1 alone does not count";
  ASSERT_EQ(finale_standin::DoneUndoSteps(), done + 1);
  EXPECT_EQ(finale_standin::UndoSteps()[done], u"QD Reset");
  ASSERT_TRUE(finale_standin::Undo());
  for (const EXENTRY& e : finale_standin::GetCell(1, 1, 0)) EXPECT_EQ(e.flags & kEntryHasLyrics, 0u);
}

}  // namespace
