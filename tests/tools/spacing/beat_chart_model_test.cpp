// The beat chart a run holds: loading by positioning mode, the durations and
// positions of its points, placing with marked points left out, saving with
// removal, making a chart manual, widening a placed chart and the logical
// position of a time; and the largest individual position of a measure's
// items.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>
#include <win_standin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "chart_fixture.h"
#include "host/fx_records.h"
#include "model/individual_positions.h"
#include "replaced_export.h"

namespace {

class BeatChartModelTest : public SpacingTest {
 protected:
  void SetUp() override {
    SpacingTest::SetUp();
    Score(2);
  }
};

// Six points of a chart with minimum positions (not manual): quarters at 100
// per quarter from 20, the tightest at 60 per quarter from 10.
Chart SixPoints() {
  Chart chart;
  chart.duration = 6144;
  chart.width = 620;
  chart.minimumWidth = 370;
  for (int i = 0; i < 6; ++i)
    chart.points.push_back({i * 1024, static_cast<int16_t>(20 + 100 * i), 0, static_cast<int16_t>(10 + 60 * i)});
  return chart;
}

TEST_F(BeatChartModelTest, OnlyPositioningModes2And6LoadTheChart) {
  PutChart(1, EvenChart({0, 1024, 2048, 3072}, 60, 12));
  for (int mode = 0; mode < 8; ++mode) {
    SCOPED_TRACE(mode);
    SetPositioningMode(1, mode);
    TFMisc run;
    run.Chart.BeatChartCount = 77;
    LoadInto(run, 1);
    const bool byChart = mode == 2 || mode == 6;
    EXPECT_EQ(run.Chart.BeatChartLoaded, byChart);
    EXPECT_EQ(run.Chart.BeatChartMeasure, 1);
    EXPECT_EQ(run.Chart.BeatChartCount, byChart ? 4 : 77) << "another mode touches nothing else";
  }
  SetPositioningMode(2, 2);
  TFMisc run;
  LoadInto(run, 2);
  EXPECT_FALSE(run.Chart.BeatChartLoaded) << "spaced by a chart, but without a header";
  EXPECT_EQ(run.Chart.BeatChartCount, 0);
}

TEST_F(BeatChartModelTest, DurationsRunToTheTotalAndSpansReadZeroPastALongerChartsEnd) {
  PutChart(1, EvenChart({0, 512, 1024, 2048, 2560, 3072}, 60, 12));
  PutChart(2, EvenChart({0, 2048}, 60, 12));
  TFMisc run;
  LoadInto(run, 1);
  LoadInto(run, 2);
  ASSERT_EQ(run.Chart.BeatChartCount, 2);
  struct Row {
    int point;
    int duration;
    int span;
  } rows[] = {{0, 0, 12}, {1, 2048, 120}, {2, 2048, 120}, {3, 1024, 0}, {4, 1024, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.point);
    EXPECT_EQ(run.Chart.EDUlen(row.point), row.duration);
    EXPECT_EQ(run.Chart.Posilen(row.point), row.span) << "what the six-point chart left there does not count";
  }
}

TEST_F(BeatChartModelTest, PlacingWithoutMarkedPointsJoinsTheirNeighbours) {
  PutChart(1, EvenChart({0, 512, 1024, 1536, 2048, 3072}, 100, 20));
  TFMisc run;
  LoadInto(run, 1);
  run.Chart.DropPoint[3] = run.Chart.DropPoint[4] = true;
  run.Chart.logBC(true);
  EXPECT_EQ(run.Chart.BeatChart[2].endPosition, run.Chart.BeatChart[5].position);
  const std::vector<int>& at = run.Chart.LogicalPositions;
  EXPECT_EQ(at, (std::vector<int>{0, 20, 70, 220, 220, 220, 320, 420}));
  EXPECT_EQ(at[3], at[5]);
  run.Chart.logBC(false);
  EXPECT_EQ(run.Chart.LogicalPositions, (std::vector<int>{0, 20, 70, 120, 170, 220, 320, 420}));
}

TEST_F(BeatChartModelTest, SavingDropsTheMarkedPointsFromTheEnd) {
  PutChart(1, SixPoints());
  TFMisc run;
  LoadInto(run, 1);
  run.Chart.DropPoint[1] = true;  // the first point always stays
  run.Chart.DropPoint[2] = run.Chart.DropPoint[5] = true;
  run.Chart.RemovedHandles = 1;
  ASSERT_TRUE(run.Chart.SaveBeatChart(1, true));
  EXPECT_EQ(run.Chart.RemovedHandles, 3);
  EXPECT_TRUE(run.Chart.BeatChartSaved);
  EXPECT_EQ(run.Chart.BeatChartSavedMeasure, 1);
  const Chart saved = ChartOf(1);
  ASSERT_EQ(saved.points.size(), 4u) << saved;
  std::vector<int32_t> times;
  for (const ChartPoint& point : saved.points) times.push_back(point.time);
  EXPECT_EQ(times, (std::vector<int32_t>{0, 2048, 3072, 5120}));
  EXPECT_EQ(saved.points[0].end, 220) << "point 1 now ends where point 3 stands";
  EXPECT_EQ(saved.points[2].end, 520);
  EXPECT_EQ(saved.points[3].end, 620);
  // The run goes on with the chart as saved, as if it had read it back.
  TFMisc reloaded;
  LoadInto(reloaded, 1);
  ASSERT_EQ(run.Chart.BeatChartCount, reloaded.Chart.BeatChartCount);
  for (int i = 1; i <= reloaded.Chart.BeatChartCount + 2; ++i) {
    SCOPED_TRACE(i);
    const auto at = static_cast<size_t>(i);
    EXPECT_EQ(std::memcmp(&run.Chart.BeatChart[at], &reloaded.Chart.BeatChart[at], sizeof(EDTBeatChartPoint)), 0);
    EXPECT_FALSE(run.Chart.DropPoint[static_cast<size_t>(i)]);
  }
}

// The chart records the step writes and deletes, counted at Finale's door.
struct ChartWrites {
  int saves = 0;
  int headerSaves = 0;
  int deletes = 0;
};
ChartWrites* gChartWrites = nullptr;
PFX_SaveEData gRealSave = nullptr;
PFX_DeleteEData gRealDelete = nullptr;
FXBOOL CountingChartSave(EXTAG tag, const EDataID* key, const void* buffer, uint32_t size, EVERSION ver) {
  if (tag == kTagBeatChart) ++(key->other.inci == 0 ? gChartWrites->headerSaves : gChartWrites->saves);
  return gRealSave(tag, key, buffer, size, ver);
}
FXBOOL CountingChartDelete(EXTAG tag, const EDataID* key, EVERSION ver) {
  if (tag == kTagBeatChart) ++gChartWrites->deletes;
  return gRealDelete(tag, key, ver);
}

// An edit that drops the points a table row names at each depth of the step.
struct DropsByDepth {
  std::vector<std::vector<int>> drops;  // per depth, the points (1-based) to drop
};
const DropsByDepth* gDrops = nullptr;
BeatChartEditResult DropNamed(TMiscKernel& run, int depth, bool& skipEntries) {
  skipEntries = true;
  if (static_cast<size_t>(depth) >= gDrops->drops.size()) return {};
  for (int point : gDrops->drops[static_cast<size_t>(depth)]) run.Chart.DropPoint[static_cast<size_t>(point)] = true;
  return {.changed = true, .repeat = true};
}

// The step writes the records whose bytes change and deletes the dropped
// points' places; the chart comes out as a full rewrite leaves it, also over
// repetitions and when the stand-in's store is asked for everything again.
TEST_F(BeatChartModelTest, TheStepWritesOnlyTheRecordsThatChange) {
  struct Row {
    const char* name;
    DropsByDepth drops;
    std::vector<int32_t> times;  // what stays
    int saves;                   // point records written
    int deletes;
    int saveCalls;               // the step's saves, whatever each wrote
  };
  const Row rows[] = {
      // Point 4's end moves to point 6; point 6 moves to index 5.
      {"one late point", {{{5}}}, {0, 1024, 2048, 3072, 5120}, 2, 1, 1},
      // Point 1's end moves; every later point moves down one place.
      {"the second point", {{{2}}}, {0, 2048, 3072, 4096, 5120}, 5, 1, 1},
      // Depth 0 drops 5, depth 1 drops what is then point 2: twice the
      // records behind each drop.
      {"two repetitions", {{{5}, {2}}}, {0, 2048, 3072, 5120}, 2 + 4, 2, 2},
      {"nothing dropped", {{{}}}, {0, 1024, 2048, 3072, 4096, 5120}, 0, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PutChart(1, SixPoints());
    ChartWrites writes;
    gChartWrites = &writes;
    gDrops = &row.drops;
    ReplacedExport countingSave("FX_SaveEData", &CountingChartSave);
    ReplacedExport countingDelete("FX_DeleteEData", &CountingChartDelete);
    gRealSave = countingSave.Original<PFX_SaveEData>();
    gRealDelete = countingDelete.Original<PFX_DeleteEData>();
    TFMisc run;
    LoadInto(run, 1);
    bool skip = false;
    run.DoMeasureStuff(skip, 0, DropNamed);
    countingSave.Restore();
    countingDelete.Restore();
    const Chart saved = ChartOf(1);
    std::vector<int32_t> times;
    for (const ChartPoint& point : saved.points) times.push_back(point.time);
    EXPECT_EQ(times, row.times) << saved;
    // A full rewrite: every kept point ends where the next kept one stands.
    Chart expected = SixPoints();
    std::erase_if(expected.points, [&](const ChartPoint& p) {
      return std::find(row.times.begin(), row.times.end(), p.time) == row.times.end();
    });
    EXPECT_EQ(saved, Filled(expected));
    EXPECT_EQ(writes.headerSaves, 0) << "the header did not change";
    EXPECT_EQ(writes.saves, row.saves);
    EXPECT_EQ(writes.deletes, row.deletes);
    EXPECT_EQ(run.Chart.RemovedHandles, row.deletes);
    EXPECT_EQ(run.Chart.BeatChartSaves, row.saveCalls);
    EXPECT_EQ(run.Chart.StoredChartMeasure(), 0) << "nothing is known of Finale's chart after the step";
  }
}

TEST_F(BeatChartModelTest, AStaleLongerChartLosesItsTailWhenSaved) {
  PutChart(1, SixPoints());
  TFMisc run;
  LoadInto(run, 1);
  run.Chart.BeatChartCount = 3;  // as if the chart had been loaded with three points
  ASSERT_TRUE(run.Chart.SaveBeatChart(1, false));
  EXPECT_EQ(ChartOf(1).points.size(), 3u);
}

TEST_F(BeatChartModelTest, MakingTheChartManualTakesTheLargerOrTheTightestSpans) {
  Chart chart = SixPoints();
  chart.points[2].position = 150;  // a span narrower than its tightest one: 130 - 50 < 60
  struct Row {
    bool tightest;
    std::vector<int16_t> positions;
    int16_t total;
    int16_t width;
  } rows[] = {
      {false, {10, 110, 170, 340, 440, 540}, 640, 240},
      {true, {10, 70, 130, 190, 250, 310}, 370, 392},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tightest);
    PutChart(1, chart);
    SetMeasureWidth(1, 240);
    TFMisc run;
    LoadInto(run, 1);
    ASSERT_FALSE(run.Chart.isManualPositioning());
    run.Chart.EnsureBeatChartIsManual(row.tightest);
    std::vector<int16_t> positions;
    for (int i = 1; i <= 6; ++i) positions.push_back(run.Chart.BeatChart[static_cast<size_t>(i)].position);
    EXPECT_EQ(positions, row.positions);
    EXPECT_EQ(run.Chart.BeatChartHeader.totalWidth, row.total);
    EXPECT_EQ(run.Chart.BeatChart[6].endPosition, row.total);
    EXPECT_EQ(run.MeasureSpec.width, row.width) << "the tightest chart's width + 22";
    EXPECT_TRUE(run.Chart.isManualPositioning());
    EXPECT_EQ(run.Chart.LogicalPositions[1], 10);
    EXPECT_EQ(run.Chart.LogicalPositions[7], row.total);
  }
}

// Widening a placed chart places only the widened span and moves the logical
// positions after it: the chart, its logical positions and the measure's
// width must come out as a full placing leaves them, widening after
// widening, whether the span's tightest length or its position decides it,
// at the last point, at the 16-bit limit and with a point left out.
TEST_F(BeatChartModelTest, WideningAPlacedChartLeavesItAsAFullPlacingDoes) {
  Chart nearLimit = EvenChart({0, 1024, 2048, 3072}, 8000, 100);
  struct Widening {
    int from;
    int amount;
  };
  struct Row {
    const char* what;
    Chart chart;
    int droppedPoint;  // marked and left out of the first placing (0: none)
    std::vector<Widening> widenings;
  } rows[] = {
      {"spans by their minimum positions", SixPoints(), 0, {{3, 30}, {2, 5}, {6, 200}, {4, -40}, {5, -300}}},
      {"a manual chart, at and behind its last point", EvenChart({0, 512, 1024, 2048, 3072}, 96, 12), 0,
       {{5, 17}, {6, 40}, {2, 9}, {2, -30}, {1, 8}}},
      {"up to the 16-bit limit", nearLimit, 0, {{3, 500}, {4, 700}, {2, 100}}},
      {"placed with a point left out", EvenChart({0, 512, 1024, 2048, 3072}, 96, 12), 3, {{4, 20}, {2, 10}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PutChart(1, row.chart);
    TFMisc placed;
    TFMisc full;
    LoadInto(placed, 1);
    LoadInto(full, 1);
    if (row.droppedPoint != 0) {
      placed.Chart.DropPoint[static_cast<size_t>(row.droppedPoint)] = true;
      placed.Chart.logBC(true);
      placed.Chart.DropPoint[static_cast<size_t>(row.droppedPoint)] = false;
    }
    const int n = full.Chart.BeatChartCount;
    for (const Widening& widening : row.widenings) {
      SCOPED_TRACE(testing::Message() << "from " << widening.from << " by " << widening.amount);
      const bool whole = full.Chart.add2BCH(widening.from, widening.amount);
      EXPECT_EQ(placed.Chart.add2PlacedBCH(widening.from, widening.amount), whole);
      for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        const EDTBeatChartPoint& got = placed.Chart.BeatChart[static_cast<size_t>(i)];
        const EDTBeatChartPoint& want = full.Chart.BeatChart[static_cast<size_t>(i)];
        EXPECT_EQ(got.position, want.position);
        EXPECT_EQ(got.endPosition, want.endPosition);
      }
      EXPECT_EQ(placed.Chart.BeatChartHeader.totalWidth, full.Chart.BeatChartHeader.totalWidth);
      EXPECT_EQ(placed.Chart.LogicalPositions, full.Chart.LogicalPositions);
      EXPECT_EQ(placed.MeasureSpec.width, full.MeasureSpec.width);
    }
  }
}

TEST_F(BeatChartModelTest, ALogicalPositionInterpolatesBetweenItsPoints) {
  PutChart(1, EvenChart({512, 1024, 3072}, 96, 12));
  TFMisc run;
  LoadInto(run, 1);
  ASSERT_EQ(run.Chart.LogicalPositions, (std::vector<int>{0, 60, 108, 300, 396}));
  struct Row {
    int time;
    int position;
  } rows[] = {
      {0, 0}, {256, 30},     // before point 1: from 0 at time 0
      {512, 60}, {768, 84}, {1024, 108}, {2048, 204}, {3072, 300},
      {3584, 348},           // after the last point: to the logical end at beats x beat duration
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time);
    EXPECT_EQ(run.Chart.CalcBCpos(row.time), row.position);
  }
}

TEST_F(BeatChartModelTest, TheLargestIndividualPositionIsThatOfItsOwnMeasure) {
  auto put = [](int measure, int inci, int16_t position) {
    EDTIndividualPosition record{};
    record.position = position;
    testkit::PutRecordAs(kTagIndividualPosition,
                         finale_standin::OtherKey(static_cast<uint16_t>(measure), static_cast<int16_t>(inci)), record);
  };
  put(1, 0, 40);
  put(1, 1, 95);
  put(1, 2, -30);
  put(2, 0, 300);
  put(3, 1, 12);  // no record at inci 0
  put(4, 0, -5);
  struct Row {
    int measure;
    int largest;
  } rows[] = {{1, 95}, {2, 300}, {3, 12}, {4, 0}, {5, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.measure);
    EXPECT_EQ(GetMaxIndivPos(row.measure), row.largest);
  }
}

}  // namespace
