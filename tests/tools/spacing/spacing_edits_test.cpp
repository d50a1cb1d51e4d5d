// The six spacing commands on chart-spaced measures, run by the engine as
// from the menu: each edit's rules over small charts, the refresh variants of
// Add/Remove Space, Reset's measure-flag branch, and the faults mended in the
// beat-chart step (failed writes, signed ratios, 16-bit limits, the counter
// the options dialog reads).
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/typed_records.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "chart_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "tools/dynamics/reset.h"
#include "tools/spacing/expand_spacing.h"
#include "tools/spacing/leading_white_space.h"
#include "tools/spacing/remove_extraneous.h"
#include "tools/spacing/space_at_end.h"
#include "tools/spacing/space_in_measure.h"
#include "replaced_export.h"

namespace {

// Four quarters 60 EVPU apart from 20: positions 20, 80, 140, 200, width 260.
Chart Quarters(int lead = 20) { return EvenChart({0, 1024, 2048, 3072}, 60, lead); }

// Undo steps of the refresh since step `from`.
// The refreshes of the beat chart display among the edit blocks closed since
// `from` (a refresh leaves the measure as the run left it, so it is no undo
// step: the block log is where it shows).
int RefreshSteps(size_t from) {
  const auto& blocks = finale_standin::CompletedEditBlocks();
  int count = 0;
  for (size_t i = from; i < blocks.size(); ++i) count += blocks[i].title == u"QD Refresh Beat Chart Display" ? 1 : 0;
  return count;
}

std::vector<int16_t> Positions(const Chart& chart) {
  std::vector<int16_t> positions;
  for (const ChartPoint& point : chart.points) positions.push_back(point.position);
  return positions;
}

class SpacingEditsTest : public SpacingTest {
 protected:
  void SetUp() override {
    SpacingTest::SetUp();
    Score(2);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
  }
  // Measure 1 gets `chart` and its width; the utility runs with `options`.
  int RunOn(const Chart& chart, const ToolOptionRows& rows, const RowValues& options, int variant = 1) {
    PutChart(1, chart);
    SetMeasureWidth(1, chart.width);
    return RunTool(run_, rows, options, StartFrom::TableDefaults, variant);
  }
};

struct EditRow {
  const char* what;
  ToolOptionRows rows;
  RowValues options;
  int32_t selectionEnd;  // position where the selection ends in measure 1
  Chart chart;
  std::vector<int16_t> positions;  // after the run
  int16_t width;                   // total width and the measure's width after the run
};

TEST_F(SpacingEditsTest, EachEditMovesThePointsAndTheWidthsAsItsRuleSays) {
  Chart lateFirst = EvenChart({512, 1024, 2048, 3072}, 60, 20);
  const EditRow rows[] = {
      {"3: compress by 20%", SpaceAtEndOptionRows(), {{"compressBy", 20}}, kEndOfMeasure, Quarters(),
       {20, 64, 112, 160}, 260},
      {"3: 100% puts every point but the first at 0", SpaceAtEndOptionRows(), {{"compressBy", 100}}, kEndOfMeasure,
       Quarters(), {20, 0, 0, 0}, 260},
      {"3: -100% doubles them", SpaceAtEndOptionRows(), {{"compressBy", -100}}, kEndOfMeasure, Quarters(),
       {20, 160, 280, 400}, 260},
      {"18: the first point and the space after the last stay", ExpandSpacingOptionRows(), {{"expandBy", 20}},
       kEndOfMeasure,
       Quarters(), {20, 86, 153, 220}, 280},
      {"18: with the barline space the last span grows too", ExpandSpacingOptionRows(),
       {{"expandBy", 20}, {"includeBarlineSpace", 1}},
       kEndOfMeasure, Quarters(), {20, 85, 150, 215}, 280},
      {"18: a first point after the range's start: unchanged", ExpandSpacingOptionRows(), {{"expandBy", 20}},
       kEndOfMeasure,
       lateFirst, Positions(lateFirst), lateFirst.width},
      {"19: compress", CompressSpacingOptionRows(), {{"compressBy", 20}}, kEndOfMeasure, Quarters(),
       {20, 74, 127, 180}, 240},
      {"19: more than the logical width: unchanged", CompressSpacingOptionRows(), {{"compressBy", 1000}},
       kEndOfMeasure, Quarters(),
       {20, 80, 140, 200}, 260},
      {"4: at the end", SpaceInMeasureOptionRows(), {{"spaceToAdd", 50}, {"addAfter", 2}}, kEndOfMeasure, Quarters(),
       {20, 80, 140, 200}, 310},
      {"4: at the beginning, -1000 takes only the space before the first point", SpaceInMeasureOptionRows(),
       {{"spaceToAdd", -1000}, {"addAfter", 0}}, kEndOfMeasure, Quarters(), {0, 60, 120, 180}, 240},
      {"4: at the selection's end", SpaceInMeasureOptionRows(), {{"spaceToAdd", 50}, {"addAfter", 1}}, 2048,
       Quarters(), {20, 80, 190, 250},
       310},
      {"4: removing at the selection's end stops at the point before", SpaceInMeasureOptionRows(),
       {{"spaceToAdd", -1000}, {"addAfter", 1}},
       2048, Quarters(), {20, 80, 80, 140}, 200},
      {"7: limited to 12", LeadingWhiteSpaceOptionRows(), {{"limit", 12}}, kEndOfMeasure, Quarters(),
       {12, 72, 132, 192}, 252},
      {"7: 8 is within 12: unchanged", LeadingWhiteSpaceOptionRows(), {{"limit", 12}}, kEndOfMeasure, Quarters(8),
       {8, 68, 128, 188}, 248},
      {"7: always set to 12", LeadingWhiteSpaceOptionRows(), {{"limit", 12}, {"always", 1}}, kEndOfMeasure, Quarters(8),
       {12, 72, 132, 192}, 252},
      {"7: subtract at most what is left", LeadingWhiteSpaceOptionRows(), {{"limit", 12}, {"subtract", 30}},
       kEndOfMeasure, Quarters(),
       {0, 60, 120, 180}, 240},
  };
  for (const EditRow& row : rows) {
    SCOPED_TRACE(row.what);
    Select(1, 0, 1, row.selectionEnd, 1, 1);
    ASSERT_EQ(RunOn(row.chart, row.rows, row.options), 1);
    const Chart after = ChartOf(1);
    EXPECT_EQ(Positions(after), row.positions) << after;
    EXPECT_EQ(after.width, row.width);
    EXPECT_EQ(after.points.back().end, row.width) << "the last point ends at the total width";
    for (size_t i = 0; i + 1 < after.points.size(); ++i)
      EXPECT_EQ(after.points[i].end, after.points[i + 1].position) << "point " << i + 1;
    EXPECT_EQ(SpecOf(1).width, row.width);
    EXPECT_EQ(ChartOf(2), Chart{}) << "outside the selection";
  }
}

TEST_F(SpacingEditsTest, TheWalkLoadsNoFrameForTheSpacingTools) {
  LogFrames();
  PutChart(1, Quarters());
  for (int utility : {kUtilityRemoveBeatChartElements, kUtilitySpaceAtEndOfMeasure, kUtilitySpaceInMeasure,
                      kUtilityProportionality, kUtilityLeadingWhiteSpace, kUtilityExpandSpacing,
                      kUtilityCompressSpacing}) {
    SCOPED_TRACE(utility);
    PutChart(1, Quarters());
    Frames() = FrameLog{};
    Defaults(utility);
    if (utility == kUtilityRemoveBeatChartElements) AnswerBox(u"OkBtn");  // the points it removed
    ASSERT_EQ(Run(utility), 1);
    EXPECT_TRUE(Frames().loads.empty());
  }
}

// The refresh on the last chart saved widens and narrows it again in a block
// of its own: the measure is as the run left it, so that block leaves no
// undo step beside the run's.
TEST_F(SpacingEditsTest, ARunIsOneUndoStepAndTheRefreshAnotherOnTheLastChartSaved) {
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  PutChart(2, Quarters());
  SetMeasureWidth(2, 260);
  const size_t done = finale_standin::DoneUndoSteps();
  const size_t blocks = finale_standin::CompletedEditBlocks().size();
  ASSERT_EQ(RunOn(Quarters(), ExpandSpacingOptionRows(), {{"expandBy", 20}}), 1);
  ASSERT_EQ(finale_standin::CompletedEditBlocks().size(), blocks + 2);
  EXPECT_EQ(finale_standin::CompletedEditBlocks()[blocks].title, u"QD Expand Spacing");
  EXPECT_EQ(finale_standin::CompletedEditBlocks()[blocks + 1].title, u"QD Refresh Beat Chart Display");
  ASSERT_EQ(finale_standin::DoneUndoSteps(), done + 1);
  EXPECT_EQ(finale_standin::UndoSteps()[done], u"QD Expand Spacing");
  EXPECT_EQ(run_.BeatChartsWritten, 2) << "both measures; the dialog does not redraw the selection then";
  EXPECT_EQ(finale_standin::Selection().start.measure, 1) << "the selection is back";
  EXPECT_EQ(finale_standin::Selection().end.measure, 2);
  EXPECT_EQ(SpecOf(2).width, 280) << "the refresh leaves the width as the run left it";
  ASSERT_TRUE(finale_standin::Undo());
  EXPECT_EQ(ChartOf(1), ChartOf(2));
  EXPECT_EQ(Positions(ChartOf(1)), (std::vector<int16_t>{20, 80, 140, 200}));
  EXPECT_EQ(SpecOf(1).width, 260);
}

TEST_F(SpacingEditsTest, TheRefreshVariantsTogetherLeaveTheMeasureAsItWas) {
  PutChart(1, Quarters());
  SetMeasureWidth(1, 260);
  Defaults(kUtilitySpaceInMeasure);
  ASSERT_EQ(Run(kUtilitySpaceInMeasure, 2), 1);
  EXPECT_EQ(ChartOf(1).width, 261);
  EXPECT_EQ(SpecOf(1).width, 261);
  ASSERT_EQ(Run(kUtilitySpaceInMeasure, 3), 1);
  EXPECT_EQ(ChartOf(1), Quarters());
  EXPECT_EQ(SpecOf(1).width, 260);
}

TEST_F(SpacingEditsTest, RemovingExtraneousPointsRepeatsAndReportsThemOnce) {
  PutChart(1, Quarters());
  Defaults(kUtilityRemoveBeatChartElements);
  ASSERT_TRUE(SetRows(run_.OptionValues, RemoveExtraneousOptionRows(), {{"maximumDeviation", 0}}));
  AnswerBox(u"OkBtn");
  ASSERT_EQ(Run(kUtilityRemoveBeatChartElements), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"I removed 3 extraneous beat chart handles.");
  const Chart after = ChartOf(1);
  ASSERT_EQ(after.points.size(), 1u) << after;
  EXPECT_EQ(after.points[0], (ChartPoint{0, 20, 260, 0}));
}

TEST_F(SpacingEditsTest, APointLeftOfItsReferenceHasANegativeRatioAndStays) {
  // Point 3 stands right of point 4: its position ratio is negative. Read
  // unsigned it came out 0, within a tolerance of 1000 of the time ratio.
  Chart chart = Quarters();
  chart.points[3].position = 120;
  PutChart(1, Filled(chart));
  TFMisc run;
  LoadInto(run, 1);
  ASSERT_TRUE(RemoveExtraneousBChandles(run, 1000));
  EXPECT_TRUE(run.Chart.DropPoint[2]);
  EXPECT_FALSE(run.Chart.DropPoint[3]);
  EXPECT_FALSE(run.Chart.DropPoint[4]);
}

TEST_F(SpacingEditsTest, MeasuresNotSpacedByTheirChartsAreLeftAloneSilently) {
  PutChart(1, Quarters());
  SetPositioningMode(1, 1);
  for (int utility : {kUtilityRemoveBeatChartElements, kUtilitySpaceAtEndOfMeasure, kUtilitySpaceInMeasure,
                      kUtilityProportionality, kUtilityLeadingWhiteSpace, kUtilityExpandSpacing,
                      kUtilityCompressSpacing}) {
    SCOPED_TRACE(utility);
    const size_t blocks = finale_standin::CompletedEditBlocks().size();
    Defaults(utility);
    ASSERT_EQ(Run(utility), 1);
    EXPECT_EQ(ChartOf(1), Quarters());
    EXPECT_EQ(SpecOf(1).width, 240);
    EXPECT_EQ(run_.BeatChartsWritten, 0);
    EXPECT_EQ(RefreshSteps(blocks), 0) << "no refresh";
  }
}

TEST_F(SpacingEditsTest, PositionsAndWidthsStopAtTheLargest16BitValue) {
  const Chart wide = EvenChart({0, 1024, 2048, 3072}, 7990, 100);  // positions 100 ... 24070, width 32060
  struct Row {
    const char* what;
    ToolOptionRows rows;
    RowValues options;
    int16_t lastPosition;
    int16_t width;
  } rows[] = {
      // The refresh after the run adds one EVPU and takes it away again: at
      // the limit the first does nothing, so the width ends one below it.
      {"4: 1000 more at the end", SpaceInMeasureOptionRows(), {{"spaceToAdd", 1000}, {"addAfter", 2}}, 24070, 32766},
      {"4: 1000 more at the beginning", SpaceInMeasureOptionRows(), {{"spaceToAdd", 1000}, {"addAfter", 0}}, 25070,
       32766},
      {"3: -100% doubles the positions", SpaceAtEndOptionRows(), {{"compressBy", -100}}, 32767, 32060},
      {"18: 1000 more", ExpandSpacingOptionRows(), {{"expandBy", 1000}, {"includeBarlineSpace", 1}}, 24820, 32766},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(RunOn(wide, row.rows, row.options), 1);
    const Chart after = ChartOf(1);
    EXPECT_EQ(after.points.back().position, row.lastPosition) << after;
    EXPECT_EQ(after.width, row.width);
    EXPECT_GT(SpecOf(1).width, 0) << "no wrap to a negative width";
    EXPECT_EQ(SpecOf(1).width, row.width);
  }
}

// Finale refuses the chart's writes: the run fails, nothing counts as saved
// and the step does not repeat on a chart that was not written.
FXBOOL (*realSave)(EXTAG, const EDataID*, const void*, uint32_t, EVERSION) = nullptr;
FXBOOL RefusingChartSave(EXTAG tag, const EDataID* key, const void* buffer, uint32_t size, EVERSION version) {
  if (tag == kTagBeatChart) return 0;
  return realSave(tag, key, buffer, size, version);
}

TEST_F(SpacingEditsTest, AFailedChartWriteFailsTheRunAndCountsNothing) {
  ReplacedExport refusing("FX_SaveEData", &RefusingChartSave);
  realSave = refusing.Original<decltype(realSave)>();
  ASSERT_NE(realSave, nullptr);
  const size_t blocks = finale_standin::CompletedEditBlocks().size();
  const int result = RunOn(Quarters(), LeadingWhiteSpaceOptionRows(), {{"limit", 12}});
  refusing.Restore();
  EXPECT_EQ(result, 1);
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled) << "the run ended as failed";
  EXPECT_EQ(run_.Chart.BeatChartSaveFailures, 1);
  EXPECT_FALSE(run_.Chart.BeatChartSaved);
  EXPECT_EQ(run_.BeatChartsWritten, 0);
  EXPECT_EQ(RefreshSteps(blocks), 0) << "no refresh of a chart not written";
  EXPECT_EQ(ChartOf(1), Quarters());
  EXPECT_EQ(SpecOf(1).width, 260) << "the width stays with the chart it belongs to";
}

TEST_F(SpacingEditsTest, EveryGoOfAKernelCountsItsOwnChartsOnly) {
  // A modeless dialog runs its kernel again: a write that failed in one Go
  // does not fail the next, and the points removed are reported per Go.
  {
    ReplacedExport refusing("FX_SaveEData", &RefusingChartSave);
    realSave = refusing.Original<decltype(realSave)>();
    ASSERT_EQ(RunOn(Quarters(), LeadingWhiteSpaceOptionRows(), {{"limit", 12}}), 1);
    ASSERT_TRUE(finale_standin::MassEdits().back().endedCancelled);
  }
  const size_t blocks = finale_standin::CompletedEditBlocks().size();
  ASSERT_EQ(RunOn(Quarters(), LeadingWhiteSpaceOptionRows(), {{"limit", 12}}), 1);
  EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled) << "the failure was the first Go's";
  EXPECT_EQ(run_.Chart.BeatChartSaveFailures, 0);
  EXPECT_EQ(run_.Chart.BeatChartSaves, 1);
  EXPECT_EQ(run_.BeatChartsWritten, 1);
  EXPECT_EQ(RefreshSteps(blocks), 1);
  EXPECT_EQ(Positions(ChartOf(1)), (std::vector<int16_t>{12, 72, 132, 192}));

  for (int go = 1; go <= 2; ++go) {
    SCOPED_TRACE(go);
    boxes_.clear();
    AnswerBox(u"OkBtn");
    ASSERT_EQ(RunOn(Quarters(), RemoveExtraneousOptionRows(), {{"maximumDeviation", 0}}), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], u"I removed 3 extraneous beat chart handles.");
  }
}

TEST_F(SpacingEditsTest, ResetRepairsTheMeasureFlagsAndSkipsTheEntriesWithoutTheLyricsRepair) {
  LogFrames();
  struct Row {
    const char* what;
    RowValues options;
    uint16_t flags12;
    uint16_t flags14;
    bool entries;
  } rows[] = {
      {"smart shape bits", {{"repairSmartShapeBits", 1}}, kMeasureHasSmartShapes, 0, false},
      {"measure expression bits", {{"repairExpressionBits", 1}}, 0, kMeasureHasExpressions, false},
      {"both and the lyrics", {{"repairSmartShapeBits", 1}, {"repairExpressionBits", 1}, {"repairLyricsFlags", 1}},
       kMeasureHasSmartShapes, kMeasureHasExpressions, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Score(2);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    Frames() = FrameLog{};
    TFMisc run;
    ASSERT_EQ(RunTool(run, ResetOptionRows(), row.options, StartFrom::AsTheyStand), 1);
    const EDTMeasureSpec2014 spec = SpecOf(1);
    EXPECT_EQ(spec.flags12 & kMeasureHasSmartShapes, row.flags12);
    EXPECT_EQ(spec.flags & kMeasureHasExpressions, row.flags14);
    EXPECT_EQ(SpecOf(2).flags12 & kMeasureHasSmartShapes, 0) << "outside the selection";
    EXPECT_EQ(Frames().loads.empty(), !row.entries);
  }
}

}  // namespace
