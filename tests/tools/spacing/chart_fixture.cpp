/*
 * Turns a readable chart into the beat-chart records of a measure and back, so that tests can
 * state charts as values and compare them. PutChart writes a header at index 0 and the points from
 * index 1, and ChartOf reads the same layout. The setters for mode and width read the measure's
 * spec, change one field and write it back, so the measure has to exist first. LoadInto then
 * brings spec and chart into a run.
 */
#include "chart_fixture.h"

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <string>

#include "host/fx_records.h"

std::ostream& operator<<(std::ostream& out, const Chart& chart) {
  out << "{duration " << chart.duration << ", width " << chart.width << ", minimum " << chart.minimumWidth << ":";
  for (const ChartPoint& p : chart.points)
    out << " (" << p.time << " @" << p.position << "-" << p.end << " min " << p.minimum << ")";
  return out << "}";
}

// Works on its own copy. An end of 0 means "not given": points at 20 and 120 in a chart of width
// 220 get the ends 120 and 220.
Chart Filled(Chart chart) {
  for (size_t i = 0; i < chart.points.size(); ++i)
    if (chart.points[i].end == 0)
      chart.points[i].end = i + 1 < chart.points.size() ? chart.points[i + 1].position : chart.width;
  return chart;
}

// Positions use integer division, so fractions are dropped. With 60 per quarter and a lead of 12,
// time 512 stands at 12 + 30 = 42, and the default duration of 4096 gives a width of 252.
Chart EvenChart(std::vector<int32_t> times, int perQuarter, int lead, int32_t duration) {
  Chart chart;
  chart.duration = duration;
  for (int32_t time : times)
    chart.points.push_back({time, static_cast<int16_t>(lead + time * perQuarter / 1024), 0, 0});
  chart.width = static_cast<int16_t>(lead + duration * perQuarter / 1024);
  return Filled(chart);
}

void PutChart(int measure, const Chart& chart) {
  // Clears the old chart first. ChartOf reads on to the first missing index, so points left from a
  // longer chart would be taken for part of a shorter new one.
  for (int16_t inci = 0; inci < 2100; ++inci)
    finale_standin::DeleteRecord(kTagBeatChart, finale_standin::OtherKey(static_cast<uint16_t>(measure), inci));
  EDTBeatChartHeader header{};
  header.totalDuration = chart.duration;
  header.totalWidth = chart.width;
  header.minimumWidth = chart.minimumWidth;
  testkit::PutRecordAs(kTagBeatChart, finale_standin::OtherKey(static_cast<uint16_t>(measure), 0), header);
  for (size_t i = 0; i < chart.points.size(); ++i) {
    const ChartPoint& p = chart.points[i];
    EDTBeatChartPoint point{};
    point.time = p.time;
    point.position = p.position;
    point.endPosition = p.end != 0 ? p.end : i + 1 < chart.points.size() ? chart.points[i + 1].position : chart.width;
    point.minimumPosition = p.minimum;
    testkit::PutRecordAs(kTagBeatChart,
                         finale_standin::OtherKey(static_cast<uint16_t>(measure), static_cast<int16_t>(i + 1)), point);
  }
}

Chart ChartOf(int measure) {
  Chart chart;
  const auto header = testkit::OtherAs<EDTBeatChartHeader>(kTagBeatChart, static_cast<uint16_t>(measure), 0);
  // Without a header the result is a default Chart with no points.
  if (!header) return chart;
  chart.duration = header->totalDuration;
  chart.width = header->totalWidth;
  chart.minimumWidth = header->minimumWidth;
  for (int16_t inci = 1;; ++inci) {
    const auto point = testkit::OtherAs<EDTBeatChartPoint>(kTagBeatChart, static_cast<uint16_t>(measure), inci);
    if (!point) break;
    chart.points.push_back({point->time, point->position, point->endPosition, point->minimumPosition});
  }
  return chart;
}

EDTMeasureSpec2014 SpecOf(int measure) {
  return testkit::OtherAs<EDTMeasureSpec2014>(kTagMeasureSpec, static_cast<uint16_t>(measure)).value();
}

void SetPositioningMode(int measure, int mode) {
  EDTMeasureSpec2014 spec = SpecOf(measure);
  // Replaces the low three bits and keeps the rest, so the mode must lie between 0 and 7.
  spec.flags12 = static_cast<uint16_t>((spec.flags12 & ~0x7) | mode);
  testkit::PutRecordAs(kTagMeasureSpec, finale_standin::OtherKey(static_cast<uint16_t>(measure)), spec);
}

void SetMeasureWidth(int measure, int width) {
  EDTMeasureSpec2014 spec = SpecOf(measure);
  spec.width = static_cast<int16_t>(width);
  testkit::PutRecordAs(kTagMeasureSpec, finale_standin::OtherKey(static_cast<uint16_t>(measure)), spec);
}

void LoadInto(TMiscKernel& run, int measure) {
  run.CurrentMeasure = measure;
  fx_loadmeasurespec(static_cast<short>(measure), run.MeasureSpec);
  run.Chart.LoadBeatChart(measure);
  // A measure whose mode does not use the chart ends up with its spec loaded but no positions
  // placed.
  if (run.Chart.BeatChartLoaded) {
    // Tests load several measures into one run, so what belongs to the earlier chart is cleared
    // before logBC places the new one.
    run.Chart.AddedSpace.clear();
    run.Chart.SpaceFactors.clear();
    run.Chart.ClearMovedBCH();
    run.Chart.logBC(false);
  }
}

void SpacingTest::Score(int measures, const char* time) {
  std::string music;
  for (int m = 0; m < measures; ++m) music += m == 0 ? "c4/q d4/q e4/q f4/q" : " | c4/q d4/q e4/q f4/q";
  testkit::ScoreBuilder().Measures(measures, time).Staff("Piano").Layer(1, music).Build();
  // Comes after Build, because the mode is set in a spec record that must already exist.
  for (int m = 1; m <= measures; ++m) SetPositioningMode(m, 2);
}

int SpacingTest::Run(int utility, int variant) { return run_.Engine(utility, variant, 0, true, true); }
