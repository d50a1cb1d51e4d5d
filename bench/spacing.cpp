// The beat-chart spacing tools over the large score (40 staves, 500
// measures) with a beat chart in every measure (8 to 64 points), through
// Engine, each against the floor derived from its run
// (support/derived_floor.h): every record it reads read once, every record
// it leaves changed saved once as it leaves it, every one it removes
// deleted, inside one edit block.
//
// BM_RemoveExtraneousBeatChartElements: utility 2 with its default
//   tolerance. Goal: at most 1.3 times the floor.
// BM_Proportionality: utility 6 with its defaults. Its step repeats up to
//   11 times a measure, each repetition ending in a save of the chart (the
//   counter saves_per_measure reports how many); the chart goes to Finale
//   once, as the last repetition leaves it. Goal: at most 2 times the floor,
//   as for every tool that makes records (it rewrites the measures' charts).
// Both report `result_digest`, a fingerprint of every measure's chart and
// spec as one run leaves them.
// A run that writes a chart leaves two undo steps (its own and the refresh
// of the chart display); both are taken back after it. Remove extraneous's
// report of the handles it removed is told not to come again in an untimed
// first run.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>
#include <testkit/modal.h>
#include <testkit/typed_records.h>
#include <vcl_standin.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/msg_dlg.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "tools/seat_table.h"

namespace {

constexpr int kPositioningByChart = 2;

// Points of measure m: 8 to 64. Their durations alternate between a long
// and a short one (2:1), so that each point is a run of its own; spans are
// in proportion to the durations (24 and 12 EVPU), and every third is
// squeezed to 5, so that both tools find work.
int PointsOf(int m) { return 8 + (m * 7) % 57; }

void ChartsInEveryMeasure() {
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    const auto measure = static_cast<uint16_t>(m);
    EDTMeasureSpec2014 spec = testkit::OtherAs<EDTMeasureSpec2014>(kTagMeasureSpec, measure).value();
    spec.flags12 = static_cast<uint16_t>((spec.flags12 & ~0x7) | kPositioningByChart);
    const int n = PointsOf(m);
    std::vector<EDTBeatChartPoint> points(static_cast<size_t>(n));
    int16_t position = 12;
    for (int i = 0; i < n; ++i) {
      EDTBeatChartPoint& point = points[static_cast<size_t>(i)];
      point = EDTBeatChartPoint{};
      point.time = 4096 * i / n + (i % 2 == 1 ? 4096 / (3 * n) : 0);
      point.position = position;
      position = static_cast<int16_t>(position + ((i + m) % 3 == 0 ? 5 : i % 2 == 0 ? 24 : 12));
    }
    for (int i = 0; i < n; ++i)
      points[static_cast<size_t>(i)].endPosition = i + 1 < n ? points[static_cast<size_t>(i) + 1].position : position;
    EDTBeatChartHeader header{};
    header.totalDuration = 4096;
    header.totalWidth = position;
    header.minimumWidth = 1;
    spec.width = position;
    testkit::PutRecordAs(kTagMeasureSpec, finale_standin::OtherKey(measure), spec);
    testkit::PutRecordAs(kTagBeatChart, finale_standin::OtherKey(measure, 0), header);
    for (int i = 0; i < n; ++i)
      testkit::PutRecordAs(kTagBeatChart, finale_standin::OtherKey(measure, static_cast<int16_t>(i + 1)),
                           points[static_cast<size_t>(i)]);
  }
}

int RunSpacing(int utility);
void UndoRun(size_t stepsBefore);

// Takes a run back to the undo steps done before it: the run's own step and
// the refresh of the chart display that follows a written chart.
void UndoRun(size_t stepsBefore) {
  while (finale_standin::DoneUndoSteps() > stepsBefore + 1) finale_standin::Undo();
  qdbench::UndoAndForget();
}

void ChartScore() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::BuildLargeScore();
  ChartsInEveryMeasure();
  qdbench::PluginStartedOnTheDocument();
  // Remove extraneous says how many handles it removed, in a box the user
  // may tell not to come again: told so once, untimed, it stays away.
  testkit::ExpectModalOf<TMsgDlg>([](TMsgDlg& box) {
    vcl_standin::UserClick(box.Skip);
    vcl_standin::UserClick(box.OkBtn);
  });
  const size_t steps = finale_standin::DoneUndoSteps();
  RunSpacing(kUtilityRemoveBeatChartElements);
  UndoRun(steps);
}

int RunSpacing(int utility) {
  TFMisc run;
  for (int field = 0; field < 30; ++field) run.OptionValues[field].Value = 0;
  if (utility == kUtilityRemoveBeatChartElements) run.OptionValues[0].Value = 50;
  if (utility == kUtilityProportionality) {
    const int defaults[] = {70, 0, 500, 400, 60, 1, 2, 10};
    for (int field = 0; field < 8; ++field) run.OptionValues[field].Value = defaults[field];
  }
  run.Engine(utility, 1, 1, true, true);
  FX_EndAllFinaleEdit();
  return run.Chart.BeatChartSaves;
}

// A fingerprint of every measure's chart records and spec.
uint64_t ChartDigest() {
  uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](const std::optional<std::vector<uint8_t>>& bytes) {
    if (bytes)
      for (uint8_t byte : *bytes) hash = (hash ^ byte) * 1099511628211ull;
    hash = (hash ^ (bytes ? bytes->size() + 1 : 0)) * 1099511628211ull;
  };
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    const auto measure = static_cast<uint16_t>(m);
    add(finale_standin::GetRecord(kTagMeasureSpec, finale_standin::OtherKey(measure)));
    for (int16_t inci = 0;; ++inci) {
      const std::optional<std::vector<uint8_t>> record =
          finale_standin::GetRecord(kTagBeatChart, finale_standin::OtherKey(measure, inci));
      add(record);
      if (!record) break;
    }
  }
  return hash;
}

// The charts one run saves (its saves, whatever each had to write), and the
// fingerprint of what it leaves. The refresh of the chart display that
// follows a run starts a run of its own and counts afresh: the seats are
// registered without it for this run.
int CountChartSaves(int utility, uint64_t& digest) {
  static std::vector<ToolSeat> withoutRefresh;
  withoutRefresh.assign(ToolSeatTable().begin(), ToolSeatTable().end());
  for (ToolSeat& seat : withoutRefresh) seat.redrawsBeatChart = false;
  RegisterToolSeats(withoutRefresh);
  const size_t steps = finale_standin::DoneUndoSteps();
  const int saves = RunSpacing(utility);
  RegisterToolSeats(ToolSeatTable());
  digest = ChartDigest();
  UndoRun(steps);
  return saves;
}

void Compare(benchmark::State& state, int utility) {
  uint64_t digest = 0;
  const int saves = CountChartSaves(utility, digest);
  // The tool's refresh step goes back here, its own step with the floor's
  // after either side.
  size_t steps = 0;
  qdbench::AgainstItsRun(state, [utility] { RunSpacing(utility); },
                         {.beforeEach = [&steps] { steps = finale_standin::DoneUndoSteps(); },
                          .afterEach = [&steps] {
                            while (finale_standin::DoneUndoSteps() > steps + 1) finale_standin::Undo();
                          }});
  state.counters["saves_per_measure"] = static_cast<double>(saves) / testkit::kLargeScoreMeasures;
  state.counters["result_digest"] = static_cast<double>(digest);
  if (vcl_standin::PendingModalCount() != 0) state.SkipWithError("the message box never came");
  state.SetLabel("floor: derived from the run");
}

void BM_RemoveExtraneousBeatChartElements(benchmark::State& state) {
  ChartScore();
  Compare(state, kUtilityRemoveBeatChartElements);
}
void BM_Proportionality(benchmark::State& state) {
  ChartScore();
  Compare(state, kUtilityProportionality);
}

BENCHMARK(BM_RemoveExtraneousBeatChartElements)->Apply(qdbench::WithSpread);
BENCHMARK(BM_Proportionality)->Apply(qdbench::WithSpread);

}  // namespace
