// The slur geometry both slur tools share: where a position in time stands in
// its measure (with and without a beat chart), distances across measures, the
// contour from the document's contour settings, and the side a slur takes.
#include "tools/common/slur_geometry.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "host/entry_lookup.h"
#include "host/fx_records.h"

namespace {

using SlurGeometryTest = EngineTest;

// (time, logical position) of each point.
using HeldChart = std::vector<std::pair<int32_t, int>>;

// The run holds the chart as placed by logBC.
void Hold(TMiscKernel& run, const HeldChart& chart) {
  // An empty chart counts as not loaded, which sends CalcPosition to its proportional rule.
  run.Chart.BeatChartLoaded = !chart.empty();
  run.Chart.BeatChartCount = static_cast<int>(chart.size());
  // Points are numbered from 1, so n of them use entries 1 to n. Entry 0 and the one behind the
  // last point exist but stay 0.
  run.Chart.LogicalPositions.assign(chart.size() + 2, 0);
  for (size_t i = 0; i < chart.size(); ++i) {
    run.Chart.BeatChart[i + 1].time = chart[i].first;
    run.Chart.BeatChart[i + 1].position = 0;  // only the logical positions count
    // Shifted by one against the row's list: its first pair becomes point 1.
    run.Chart.LogicalPositions[i + 1] = chart[i].second;
  }
}

TEST_F(SlurGeometryTest, APositionInTimeStandsInItsMeasure) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Build();  // 4/4, width 240
  struct Row {
    const char* name;
    HeldChart chart;
    int32_t edu;
    // Without a chart, 2048 of 4096 EDU in a width of 240 gives 120. Between the points (1024, 70)
    // and (3072, 170), time 1536 is a quarter of the way, 70 + 100 * 512 / 2048 = 95.
    int expected;
  } rows[] = {
      {"without a chart: proportional to time", {}, 2048, 120},
      {"without a chart: the measure's end", {}, 4096, 240},
      {"on a chart point: its position", {{1024, 70}, {2048, 130}}, 2048, 130},
      {"between two points: proportional to the time between them", {{1024, 70}, {3072, 170}}, 2048, 120},
      {"a quarter of the way", {{1024, 70}, {3072, 170}}, 1536, 95},
      {"before the first point: 100", {{1024, 70}, {3072, 170}}, 512, 100},
      {"after the last point: the measure's width", {{1024, 70}, {3072, 170}}, 3500, 240},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // CalcPosition takes the width from the run's measure spec, so the test supplies it.
    run_.MeasureSpec.width = 240;
    Hold(run_, row.chart);
    EXPECT_EQ(CalcPosition(run_, row.edu, 1), row.expected);
  }
}

TEST_F(SlurGeometryTest, AMeasureWhoseDurationFinaleDoesNotKnowCountsAWholeNote) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Build();
  // No beats makes the measure's duration 0, which the check below confirms before the fallback is
  // tested.
  finale_standin::SetMeasure(1, {.beats = 0, .beatDuration = 1024, .keySig = 0, .width = 240});
  ASSERT_EQ(FX_GetMeasureDuration(0, 1, kVersionCurrent), 0);
  run_.MeasureSpec.width = 240;
  // With 4096 assumed in place of 0, time 2048 is half of the measure and lands at half of 240.
  // The assumed value also keeps the proportion from dividing by 0.
  EXPECT_EQ(CalcPosition(run_, 2048, 1), 120);
}

TEST_F(SlurGeometryTest, ADistanceAddsTheFullWidthOfEveryMeasureBetween) {
  testkit::ScoreBuilder().Measures(4).Width(200, 1, 1).Width(300, 2, 2).Width(400, 3, 3).Width(500, 4, 4)
      .Staff("One").Build();
  struct Row {
    const char* name;
    int firstMeasure;
    int32_t firstEdu;
    int lastMeasure;
    int32_t lastEdu;
    // The first measure gives what is left behind the start: 1024 is a quarter of 4096, so 200 -
    // 50 = 150. The last gives the part before the end, for example half of 300 = 150. Measures in
    // between count with their own full width.
    int expected;
  } rows[] = {
      {"inside one measure", 1, 1024, 1, 3072, 100},
      {"into the next measure", 1, 1024, 2, 2048, 150 + 150},
      {"over three measures: the middle one whole", 1, 1024, 3, 1024, 150 + 300 + 100},
      {"over four: both middle ones, each its own width", 1, 1024, 4, 2048, 150 + 300 + 400 + 250},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The run gets no width or chart from this test; CalculateDistance has to read what it needs
    // for the measures it is given.
    EXPECT_EQ(CalculateDistance(run_, row.firstMeasure, row.firstEdu, row.lastMeasure, row.lastEdu), row.expected);
  }
}

TEST_F(SlurGeometryTest, ADistanceReadsTheBeatChartsOfItsEndMeasures) {
  testkit::ScoreBuilder().Measures(3).Width(200, 1, 1).Width(300, 2, 2).Width(400, 3, 3).Staff("One").Build();
  // Measure 3 is spaced by its chart (mode 2): one point at beat 3, 90 EVPU
  // in; measure 1 has a chart too, but Finale spaces it otherwise.
  for (const int measure : {1, 3}) {
    // A chart is stored under the measure's number as a header at index 0, followed by its points
    // from index 1.
    EDTBeatChartHeader header{};
    header.totalDuration = 4096;
    header.totalWidth = 400;
    header.minimumWidth = 1;
    EDTBeatChartPoint point{};
    point.time = 2048;
    point.position = 90;
    point.endPosition = 400;
    testkit::PutRecordAs(kTagBeatChart, finale_standin::OtherKey(static_cast<uint16_t>(measure), 0), header);
    testkit::PutRecordAs(kTagBeatChart, finale_standin::OtherKey(static_cast<uint16_t>(measure), 1), point);
  }
  EDTMeasureSpec2014 spec = testkit::OtherAs<EDTMeasureSpec2014>(kTagMeasureSpec, 3).value();
  // The lowest three bits choose how the measure is spaced. Only they are replaced, so the spec's
  // other flags survive.
  spec.flags12 = static_cast<uint16_t>((spec.flags12 & ~0x7) | 2);
  testkit::PutRecordAs(kTagMeasureSpec, finale_standin::OtherKey(3), spec);
  // The last part, 90, is the chart point's position. Proportional spacing would give half of 400,
  // which is 200.
  EXPECT_EQ(CalculateDistance(run_, 1, 1024, 3, 2048), 150 + 300 + 90);
  // A caller that goes on using the run finds the last measure there, not the first.
  EXPECT_EQ(+run_.MeasureSpec.width, 400) << "the last measure's spec is the run's";
  EXPECT_EQ(CalculateDistance(run_, 1, 1024, 3, 1024), 150 + 300 + 100) << "before the first point";
  // From 2048 to 3072 is a quarter of the measure, so 200 / 4 = 50. The chart stored for measure 1
  // must have no influence.
  EXPECT_EQ(CalculateDistance(run_, 1, 2048, 1, 3072), 50) << "measure 1 is proportional in time";
}

TEST_F(SlurGeometryTest, TheContourComesFromTheShortMediumAndLongPoint) {
  struct Row {
    const char* name;
    // Each group is a span with the inset and the height that belong to it, ordered short, medium,
    // long.
    EDTSlurContourPrefs contour;
    int span;
    int inset;
    // Between two points both values move in proportion to the span: 200 is halfway from 100 to
    // 300, so the inset is 450 and the height 30. Likewise 450, halfway from 300 to 600, gives 750
    // and 60. Outside the points the nearest one's values hold.
    int height;
  } rows[] = {
      {"below the short point: its values", {{100, 300, 20}, {300, 600, 40}, {600, 900, 80}, {}}, 50, 300, 20},
      {"at the short point", {{100, 300, 20}, {300, 600, 40}, {600, 900, 80}, {}}, 100, 300, 20},
      {"between short and medium", {{100, 300, 20}, {300, 600, 40}, {600, 900, 80}, {}}, 200, 450, 30},
      {"between medium and long", {{100, 300, 20}, {300, 600, 40}, {600, 900, 80}, {}}, 450, 750, 60},
      {"beyond the long point: its values", {{100, 300, 20}, {300, 600, 40}, {600, 900, 80}, {}}, 700, 900, 80},
      // Points of equal span never divide by zero: a span meets them as the
      // short or the long point, and the mean between them is never needed.
      {"all spans equal, at them", {{300, 300, 20}, {300, 600, 40}, {300, 900, 80}, {}}, 300, 300, 20},
      {"all spans equal, beyond them", {{300, 300, 20}, {300, 600, 40}, {300, 900, 80}, {}}, 301, 900, 80},
      {"medium and long equal", {{100, 300, 20}, {500, 600, 40}, {500, 900, 80}, {}}, 300, 450, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The height is the return value and the inset comes back through the argument. Starting at -1
    // shows whether it was written at all.
    int inset = -1;
    EXPECT_EQ(CalculateSlurContour(row.contour, row.span, inset), row.height);
    EXPECT_EQ(inset, row.inset);
  }
}

TEST_F(SlurGeometryTest, ASlurGoesAboveUnlessBothStemsPointUpOrItsTypeOrLayerDecide) {
  struct Row {
    const char* name;
    int16_t type;
    uint16_t layerFlags;  // the layer's second preference word
    bool startUp;
    bool endUp;
    bool severalLayers;
    // A fixed type settles the side before stems or layer are looked at. Next comes a layer with
    // fixed stems, unless that applies only with other layers and there are none. Otherwise the
    // stems decide, and the slur goes below only if both point up.
    bool above;
  } rows[] = {
      {"a fixed slur below", kShapeSlurBelow, 0, false, false, false, false},
      {"a fixed slur above", kShapeSlurAbove, 0, true, true, false, true},
      {"both stems up: below", kShapeSlur, 0, true, true, false, false},
      {"one stem down: above", kShapeSlur, 0, true, false, false, true},
      // A layer whose preference fixes its stems decides by its 0x400 bit.
      {"the layer fixes it, 0x400 set: above", kShapeSlur, kLayerStemsFixed | kLayerStemsUp, true, true, false, true},
      {"the layer fixes it, 0x400 clear: below", kShapeSlur, kLayerStemsFixed, false, false, false, false},
      {"fixed only with other layers, alone: by the stems", kShapeSlur,
       kLayerStemsFixed | kLayerStemsFixedWithOthers, true, true, false, false},
      {"fixed only with other layers, with them: by the layer", kShapeSlur,
       kLayerStemsFixed | kLayerStemsFixedWithOthers | kLayerStemsUp, true, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The preferences are looked up by the layer number passed to IsSlurAbove, here 1.
    Host.LayerPrefs[1].flags = row.layerFlags;
    EDTSmartShapeNative record{};
    record.type = row.type;
    EXPECT_EQ(IsSlurAbove(record, row.startUp, row.endUp, 1, row.severalLayers), row.above);
  }
  // Host is shared beyond this test, so the last row's flags are cleared and cannot decide slurs
  // in later tests.
  Host.LayerPrefs[1] = EDTLayerPrefs{};
}

}  // namespace
