// The playback tool and Calculate Duration over the large score (40 staves,
// 500 measures, four layers) through Engine, each against the floor derived
// from its run (support/derived_floor.h): every frame and record it reads
// read once, every frame and record it leaves changed written once as it
// leaves it.
//
// BM_WholeDocumentPlaybackGo: "Go" with trills, staccato and duration
//   changes on (options 11, 24, 26) over a score without articulations:
//   every note gets its playback record ('edac'). The run walks the region
//   twice (the marking pass staff by staff, the entry pass measure by
//   measure).
// BM_WholeDocumentCalculateDuration: Calculate Duration over the whole score,
//   which holds a tempo-tool record in every measure, every other one
//   relative to the tempo before it.
// BM_CalculateDurationAgainstItsHostCalls: the same run against that floor
//   plus the other host calls the calculation must make once a measure: its
//   progress, and the measure's duration, without which no time is summed.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. Counters: each side's times and
// their ratio. The program defaults to 6 repetitions, reporting only the
// aggregates; command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <cstring>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "tools/playback/playback.h"

namespace {

constexpr EXTAG kTagTempoTool = MakeExtag('o', 't', 'A', 'C');
constexpr int kTempoToolSize = 12;

// The default large score, the plug-in started on it. Built once per case
// kind; every case leaves it as it found it.
void PlainScore() {
  testkit::BuildLargeScore();
  qdbench::PluginStartedOnTheDocument();
}

// The same score with a tempo-tool record at the start of every measure:
// quarter = 96 in odd measures, and 1.1 or 0.9 times the tempo before in
// even ones.
void TempoScore() {
  testkit::BuildLargeScore();
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    std::vector<uint8_t> bytes(kTempoToolSize, 0);
    const bool relative = m % 2 == 0;
    const int32_t value = relative ? (m % 4 == 0 ? 1100 : 900) : 96 * 4096 / 60;
    const uint16_t factor = relative ? 0 : 0x4000;
    const uint16_t flags = relative ? 1 : 0;
    std::memcpy(bytes.data() + 4, &value, sizeof value);
    std::memcpy(bytes.data() + 8, &factor, sizeof factor);
    std::memcpy(bytes.data() + 10, &flags, sizeof flags);
    finale_standin::PutRecord(kTagTempoTool, finale_standin::OtherKey(static_cast<uint16_t>(m)), bytes);
  }
  qdbench::PluginStartedOnTheDocument();
}

void PlaybackGo() {
  TFMisc run;
  const std::pair<int, int> options[] = {{11, 1}, {12, 1}, {13, 12}, {14, 10}, {15, 1}, {16, 1}, {18, 1},
                                         {19, 4}, {20, 1}, {24, 1}, {25, 48}, {26, 1}, {27, 70}};
  for (const auto& [field, value] : options) run.OptionValues[field].Value = value;
  run.Engine(kUtilityPlayback, 1, kPlaybackApply, true, true);
  FX_EndAllFinaleEdit();
}

void CalculateDuration() {
  TFMisc run;
  run.Engine(kUtilityCalculateDuration, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

// The host calls Calculate Duration makes once a measure beyond the records
// it reads: the progress it reports, and the measure's duration, without
// which no time is summed.
void ProgressAndDurations() {
  EREGION region = finale_standin::DocumentRegion();
  FXMASSEDIT progress = FX_StartMassEdit(&region, testkit::kLargeScoreMeasures, kVersionCurrent);
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    FX_MassEditProgress(progress, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent);
    benchmark::DoNotOptimize(SafeGetMeasureDuration(0, static_cast<short>(m)));
  }
  FX_EndMassEdit(progress, 0, kVersionCurrent);
}

void BM_WholeDocumentPlaybackGo(benchmark::State& state) {
  qdbench::BuiltOnce(PlainScore);
  qdbench::AgainstItsRun(state, PlaybackGo);
  state.SetLabel("floor: derived from the run");
}

void BM_WholeDocumentCalculateDuration(benchmark::State& state) {
  qdbench::BuiltOnce(TempoScore);
  qdbench::AgainstItsRun(state, CalculateDuration);
  state.SetLabel("floor: derived from the run");
}

void BM_CalculateDurationAgainstItsHostCalls(benchmark::State& state) {
  qdbench::BuiltOnce(TempoScore);
  qdbench::AgainstItsRun(state, CalculateDuration, {.besides = ProgressAndDurations});
  state.SetLabel("floor: derived from the run, with a progress call and the duration of every measure");
}

BENCHMARK(BM_WholeDocumentPlaybackGo)->Apply(qdbench::WithSpread);
// A run takes a fraction of a millisecond: many runs per repetition keep
// the medians steady.
constexpr int kShortRunIterations = 50;
BENCHMARK(BM_WholeDocumentCalculateDuration)->Apply(qdbench::WithSpread)->Iterations(kShortRunIterations);
BENCHMARK(BM_CalculateDurationAgainstItsHostCalls)->Apply(qdbench::WithSpread)->Iterations(kShortRunIterations);

}  // namespace
