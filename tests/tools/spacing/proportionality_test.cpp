// Proportionality on chart-spaced measures: spans too narrow for their
// duration against the typical space of their neighbours are widened, less
// for durations far apart, within the per-span limits, repeated on the saved
// chart; out-of-order points leave the measure with message 8.
#include "tools/spacing/proportionality.h"

#include <gtest/gtest.h>

#include <finale_standin.h>

#include <string>
#include <vector>

#include "chart_fixture.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "replaced_export.h"

namespace {

// A row of the dialog that the tool does not read.
constexpr OptionRow kRepeatedEvenly{"repeatedEvenly", 5, OptionKind::Check, u"Space repeated note durations evenly"};

// A chart from spans: point i lasts durations[i] EDU and spans spans[i]
// EVPU, the first standing at 12; a manual chart.
Chart Spans(std::vector<int32_t> durations, std::vector<int16_t> spans) {
  Chart chart;
  int32_t time = 0;
  int16_t position = 12;
  for (size_t i = 0; i < durations.size(); ++i) {
    chart.points.push_back({time, position, 0, 0});
    time += durations[i];
    position = static_cast<int16_t>(position + spans[i]);
  }
  chart.duration = time;
  chart.width = position;
  return Filled(chart);
}

// From each point to the next (the last to the total width).
std::vector<int> SpansOf(const Chart& chart) {
  std::vector<int> spans;
  for (size_t i = 0; i < chart.points.size(); ++i) {
    const int next = i + 1 < chart.points.size() ? chart.points[i + 1].position : chart.width;
    spans.push_back(next - chart.points[i].position);
  }
  return spans;
}

class ProportionalityTest : public SpacingTest {
 protected:
  void SetUp() override {
    SpacingTest::SetUp();
    Score(1);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
  }
  int RunOn(const Chart& chart, const RowValues& options = {}) {
    PutChart(1, chart);
    SetMeasureWidth(1, chart.width);
    return RunTool(run_, Rows(), options);
  }
  // The tool's rows and the one row of its dialog that it does not read,
  // named here to show that it changes nothing.
  static ToolOptionRows Rows() {
    static const std::vector<OptionRow> rows = [] {
      const ToolOptionRows tool = ProportionalityOptionRows();
      std::vector<OptionRow> all(tool.rows.begin(), tool.rows.end());
      all.push_back(kRepeatedEvenly);
      return all;
    }();
    return {kUtilityProportionality, rows};
  }
};

TEST_F(ProportionalityTest, TheRowTheToolDoesNotReadIsTheTablesCheckBox) {
  const TDialogField& field = Dialog[kUtilityProportionality][static_cast<size_t>(kRepeatedEvenly.field)];
  EXPECT_EQ(OptionKindOf(field), OptionKind::Check);
  EXPECT_TRUE(RowCaption(field) == kRepeatedEvenly.caption);
}

TEST_F(ProportionalityTest, AShortNoteBeforeWideQuartersIsWidenedTowardTheirTypicalSpace) {
  // Quarters of 100 EVPU (97 per mille EDU): the target is 70 % of that,
  // less 10 % per log2 step from two steps on.
  struct Row {
    const char* what;
    int32_t first;        // duration of the first point
    int16_t firstSpan;
    RowValues options;
    int widened;          // its span after the run
  } rows[] = {
      {"equal quarters stay", 1024, 100, {}, 100},
      {"an eighth reaches 70 %", 512, 20, {}, 34},
      {"a sixteenth only 90 % of that", 256, 10, {}, 15},
      {"a thirty-second 80 %", 128, 5, {}, 7},
      {"at most option 2's EVPU over the repetitions", 512, 20, {{"maximumAdded", 10}}, 30},
      {"at most option 3's percent of its first size", 512, 20, {{"maximumIncrease", 120}}, 24},
      {"option 5 changes nothing", 512, 20, {{"repeatedEvenly", 0}}, 34},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int32_t last = 4096 - row.first - 3072;
    const Chart chart = last > 0 ? Spans({row.first, 1024, 1024, 1024, last},
                                         {row.firstSpan, 100, 100, 100, static_cast<int16_t>(last * 100 / 1024)})
                                 : Spans({1024, 1024, 1024, 1024}, {100, 100, 100, 100});
    ASSERT_EQ(RunOn(chart, row.options), 1);
    const Chart after = ChartOf(1);
    const std::vector<int> spans = SpansOf(after);
    EXPECT_EQ(spans[0], row.widened) << after;
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_EQ(spans[i], SpansOf(chart)[i]) << "point " << i + 1;
    EXPECT_EQ(SpecOf(1).width, chart.width + row.widened - row.firstSpan);
    EXPECT_EQ(run_.BeatChartsWritten, row.widened != row.firstSpan ? 1 : 0);
  }
}

TEST_F(ProportionalityTest, AMeasuresLastNoteIsJudgedAgainstOption4) {
  // A half after two quarters of 100 EVPU: 125 EVPU is 61 per mille EDU,
  // above 60 % of the quarters' 97 but below 70 %.
  const Chart chart = Spans({1024, 1024, 2048}, {100, 100, 125});
  struct Row {
    int lastNote;
    int lastSpan;
  } rows[] = {{60, 125}, {70, 139}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lastNote);
    ASSERT_EQ(RunOn(chart, {{"lastNotePercent", row.lastNote}}), 1);
    EXPECT_EQ(SpansOf(ChartOf(1)), (std::vector<int>{100, 100, row.lastSpan}));
  }
}

TEST_F(ProportionalityTest, A64thTakesTheSmallerRatioOfItsNearestNormalNeighbour) {
  struct Row {
    const char* what;
    int16_t span;  // of the 64th
    int ratio;
  } rows[] = {
      {"wider than its neighbour: takes the neighbour's", 30, 97},
      {"narrower: keeps its own", 5, 78},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PutChart(1, Spans({64, 960, 1024, 1024, 1024}, {row.span, 94, 100, 100, 100}));
    TFMisc run;
    LoadInto(run, 1);
    ASSERT_TRUE(CalcRatios(run));
    EXPECT_EQ(run.State<ProportionalityState>().Ratios[1], row.ratio);
    EXPECT_EQ(run.State<ProportionalityState>().Ratios[2], 97);
  }
}

// A widening changes one span: the figures it leaves for the next points to
// be judged by must be those of the chart as it now stands, as if worked out
// afresh, whichever points the span counts for (its run of equal durations,
// near-equal durations whose runs differ from point to point, short notes
// borrowing from the neighbour that moved).
TEST_F(ProportionalityTest, AfterEveryWideningTheFiguresAreThoseOfTheChartAsItStands) {
  struct Row {
    const char* what;
    Chart chart;
  } rows[] = {
      {"one run of equal eighths", Spans({512, 512, 512, 512, 512, 512, 512, 512}, {40, 40, 25, 40, 40, 18, 40, 40})},
      {"durations within 4 EDU of some neighbours only",
       Spans({510, 514, 518, 522, 514, 510, 506, 1022}, {30, 45, 30, 30, 20, 45, 30, 60})},
      {"short notes around the widened ones",
       Spans({64, 448, 64, 448, 96, 96, 1024, 64, 1216}, {9, 20, 12, 40, 6, 30, 100, 3, 110})},
      {"alternating long and short", Spans({683, 341, 683, 341, 683, 341, 683, 341}, {24, 5, 24, 12, 5, 12, 24, 5})},
  };
  const ProportionalityOptions options;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PutChart(1, row.chart);
    TFMisc run;
    LoadInto(run, 1);
    const int n = run.Chart.BeatChartCount;
    run.Chart.ClearMovedBCH();
    run.Chart.logBC(false);
    ASSERT_TRUE(CalcRatios(run));
    for (int index = 2; index <= n; ++index) {
      for (int64_t factor : {1400, 2500}) {
        SCOPED_TRACE(testing::Message() << "span " << index - 1 << " by " << factor);
        moveBCHright(run, options, index, factor);
        TFMisc fresh;
        fresh.Chart.BeatChartHeader = run.Chart.BeatChartHeader;
        fresh.Chart.BeatChart = run.Chart.BeatChart;
        fresh.Chart.BeatChartCount = n;
        fresh.Chart.logBC(false);
        ASSERT_TRUE(CalcRatios(fresh));
        const ProportionalityState& moved = run.State<ProportionalityState>();
        const ProportionalityState& afresh = fresh.State<ProportionalityState>();
        EXPECT_EQ(moved.Ratios, afresh.Ratios);
        EXPECT_EQ(moved.MeanRatios, afresh.MeanRatios);
        EXPECT_EQ(moved.DurationLogs, afresh.DurationLogs);
      }
    }
  }
}

// The chart records Finale is asked to write, passed on or refused.
int chartWrites = 0;
bool refuseChartWrites = false;
FXBOOL (*passSave)(EXTAG, const EDataID*, const void*, uint32_t, EVERSION) = nullptr;
FXBOOL CountingChartSave(EXTAG tag, const EDataID* key, const void* buffer, uint32_t size, EVERSION version) {
  if (tag == kTagBeatChart) {
    ++chartWrites;
    if (refuseChartWrites) return 0;
  }
  return passSave(tag, key, buffer, size, version);
}

// Squeezed spans among long and short notes are widened over repetitions of
// the step: the chart goes to Finale once, as the last one leaves it, and
// when Finale refuses it the measure keeps the chart and the width it had.
TEST_F(ProportionalityTest, TheRepetitionsWriteTheChartOnceAsTheLastLeavesIt) {
  // Fifteen points, long and short in turn (2:1), spans in proportion but
  // every third squeezed to 5.
  const Chart chart = [] {
    std::vector<int32_t> durations;
    std::vector<int16_t> spans;
    constexpr int kPoints = 15;
    for (int i = 0; i < kPoints; ++i) {
      auto time = [](int k) { return k == kPoints ? 4096 : 4096 * k / kPoints + (k % 2 == 1 ? 4096 / (3 * kPoints) : 0); };
      durations.push_back(time(i + 1) - time(i));
      spans.push_back(static_cast<int16_t>((i + 1) % 3 == 0 ? 5 : i % 2 == 0 ? 24 : 12));
    }
    return Spans(durations, spans);
  }();
  ReplacedExport counting("FX_SaveEData", &CountingChartSave);
  passSave = counting.Original<decltype(passSave)>();
  ASSERT_NE(passSave, nullptr);
  {
    SCOPED_TRACE("written");
    chartWrites = 0;
    refuseChartWrites = false;
    ASSERT_EQ(RunOn(chart), 1);
    // At most the header and the fifteen points, then the refresh of the chart
    // display: one EVPU added to the header and the last point and taken back.
    EXPECT_LE(chartWrites, 16 + 4);
    const Chart after = ChartOf(1);
    EXPECT_EQ(SpansOf(after), (std::vector<int>{24, 12, 17, 12, 24, 8, 24, 12, 17, 12, 24, 8, 24, 12, 10})) << after;
    EXPECT_EQ(SpecOf(1).width, after.width);
    EXPECT_EQ(run_.BeatChartsWritten, 1);
  }
  {
    SCOPED_TRACE("refused");
    chartWrites = 0;
    refuseChartWrites = true;
    ASSERT_EQ(RunOn(chart), 1);
    EXPECT_EQ(chartWrites, 1) << "the header, refused, and no more";
    EXPECT_EQ(run_.Chart.BeatChartSaveFailures, 1);
    EXPECT_FALSE(run_.Chart.BeatChartSaved);
    EXPECT_EQ(run_.BeatChartsWritten, 0);
    EXPECT_EQ(ChartOf(1), chart);
    EXPECT_EQ(SpecOf(1).width, chart.width) << "the width stays with the chart it belongs to";
  }
}

// The figures a run keeps from one measure's passes are no measure's but
// that one's: a measure with as many points as the one before it, spaced
// otherwise, comes out of a run over both as it does on its own.
TEST_F(ProportionalityTest, EachMeasureIsJudgedByItsOwnSpans) {
  const Chart first = Spans({512, 1024, 1024, 1024, 512}, {20, 100, 100, 100, 50});
  const Chart second = Spans({512, 1024, 1024, 1024, 512}, {60, 40, 140, 40, 20});
  Score(2);
  PutChart(1, first);
  SetMeasureWidth(1, first.width);
  PutChart(2, second);
  SetMeasureWidth(2, second.width);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_EQ(RunTool(run_, Rows(), {}), 1);
  const Chart together = ChartOf(2);
  const int16_t togetherWidth = SpecOf(2).width;
  EXPECT_NE(ChartOf(1), first) << "the first measure is widened";
  PutChart(2, second);
  SetMeasureWidth(2, second.width);
  Select(2, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_EQ(RunTool(run_, Rows(), {}), 1);
  const Chart alone = ChartOf(2);
  EXPECT_NE(alone, second) << "the second measure is widened";
  EXPECT_EQ(together, alone);
  EXPECT_EQ(togetherWidth, SpecOf(2).width);
}

TEST_F(ProportionalityTest, PointsOutOfOrderShowMessage8OnceAndKeepTheMeasure) {
  Chart backwards = Spans({1024, 1024, 1024, 1024}, {100, 100, 100, 100});
  backwards.points[1].minimum = 100;  // minimum positions running back on a manual chart
  backwards.points[2].position = 90;
  backwards.points[2].minimum = 50;
  Chart sameTime = Spans({1024, 1024, 1024, 1024}, {100, 100, 100, 100});
  sameTime.points[2].time = sameTime.points[1].time;  // two points at one time
  for (const Chart& chart : {backwards, sameTime}) {
    SCOPED_TRACE(::testing::PrintToString(chart));
    boxes_.clear();
    AnswerBox(u"OkBtn");
    ASSERT_EQ(RunOn(chart), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], u"Some beat chart handles are out of order. Please apply Note Spacing!");
    EXPECT_EQ(ChartOf(1), Filled(chart));
    EXPECT_EQ(SpecOf(1).width, chart.width);
    EXPECT_EQ(run_.BeatChartsWritten, 0);
  }
}

TEST_F(ProportionalityTest, SpansPastTheLastPointReadZeroWhateverALongerChartLeft) {
  const Chart quarters = Spans({1024, 1024, 1024, 1024}, {100, 100, 100, 100});
  Chart longer = Spans({1024, 1024, 1024, 1024, 1024, 1024}, {100, 100, 100, 100, 140, 100});
  longer.duration = 4096;
  TFMisc alone;
  PutChart(1, quarters);
  LoadInto(alone, 1);
  TFMisc after;
  PutChart(1, longer);
  LoadInto(after, 1);
  PutChart(1, quarters);
  LoadInto(after, 1);
  for (int k = -1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(CanAdjust(after, k), CanAdjust(alone, k));
  }
  EXPECT_EQ(after.Chart.Posilen(5), 0);
  EXPECT_EQ(after.Chart.Posilen(6), 0);
}

TEST_F(ProportionalityTest, AFactorBelow1000WidensNothingNegativeIncluded) {
  const Chart chart = Spans({512, 1024, 1024, 1024, 512}, {20, 100, 100, 100, 50});
  ProportionalityOptions options;
  struct Row {
    int64_t factor;
    int span;
  } rows[] = {{-4000, 20}, {-1, 20}, {0, 20}, {999, 20}, {1500, 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.factor);
    PutChart(1, chart);
    TFMisc run;
    LoadInto(run, 1);
    moveBCHright(run, options, 2, row.factor);
    EXPECT_EQ(run.Chart.BeatChart[2].position - run.Chart.BeatChart[1].position, row.span);
  }
}

TEST_F(ProportionalityTest, ALargeLogDifferenceWithAStrongReductionWidensNothing) {
  // Option 6 = 1 and 50 % per step: a 32nd (three steps from the quarters)
  // gets a negative factor.
  const Chart chart = Spans({128, 1024, 1024, 1024, 896}, {5, 100, 100, 100, 87});
  ASSERT_EQ(RunOn(chart, {{"reducedFromLogStep", 1}, {"reductionPerStep", 50}}), 1);
  EXPECT_EQ(ChartOf(1), chart);
}

}  // namespace

TEST_F(ProportionalityTest, TheTightestChartIsSavedWithTheWidthItSets) {
  // Four quarters at 57 EVPU from 12 whose tightest positions lie 30 apart:
  // the tight chart runs 12..132 and the measure becomes 154 wide. Nothing
  // needs widening, yet the chart must go with the width the step writes.
  Chart quarters = Spans({1024, 1024, 1024, 1024}, {57, 57, 57, 57});
  quarters.minimumWidth = 132;
  for (size_t i = 0; i < quarters.points.size(); ++i)
    quarters.points[i].minimum = static_cast<int16_t>(12 + 30 * i);
  Chart tight = Spans({1024, 1024, 1024, 1024}, {30, 30, 30, 30});
  for (size_t i = 0; i < tight.points.size(); ++i) tight.points[i].minimum = i == 0 ? 0 : 1;
  // The same with two points at one time: the step shows message 8 and the
  // measure stays as loaded, its width too.
  Chart sameTime = quarters;
  sameTime.points[2].time = sameTime.points[1].time;
  struct Row {
    const char* what;
    Chart chart;
    int tightest;
    Chart after;
    int width;
    int written;
  } rows[] = {
      {"tight: the chart goes with its width", quarters, 1, tight, 154, 1},
      {"not tight: nothing to widen, nothing written", quarters, 0, quarters, 240, 0},
      {"tight, out of order: the measure as loaded", sameTime, 1, sameTime, 240, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const bool outOfOrder = row.chart == sameTime;
    boxes_.clear();
    if (outOfOrder) AnswerBox(u"OkBtn");
    ASSERT_EQ(RunOn(row.chart, {{"tightest", row.tightest}}), 1);
    const Chart after = ChartOf(1);
    EXPECT_EQ(after, Filled(row.after));
    EXPECT_EQ(SpecOf(1).width, row.width);
    EXPECT_EQ(SpecOf(1).width, after.width + (row.tightest != 0 && row.written != 0 ? 22 : 0))
        << "the notes end where the barline stands";
    EXPECT_EQ(run_.BeatChartsWritten, row.written);
    EXPECT_EQ(boxes_.size(), outOfOrder ? 1u : 0u);
  }
}
