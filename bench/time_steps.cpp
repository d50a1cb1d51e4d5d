// The time-step table over the generated large score (testkit/large_score.h):
// LoadLayers, FillNInfo and FreeLayers for every staff and measure, against
// the floor derived from the run (support/derived_floor.h): every frame it
// loads loaded and freed once (the table saves nothing). Both sides are
// timed alike (wall and CPU time), in alternating order. Counters: each
// side's times, their ratio (goal: at most 1.5) and page faults, and the
// steps of one side's run. The program defaults to 6 repetitions, reporting
// only the aggregates; command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "model/layer_frames.h"
#include "model/time_steps.h"
#include "support/against_the_floor.h"

namespace {

constexpr int16_t kLoadForEditing = 1;

// Every staff slot and measure: its table built from its four frames, as
// Analyze builds it with its default options (voices in order, layers kept
// apart, duplicate columns dropped, hidden entries left out) for the whole
// measure.
long TimeStepTables(TNInfo& table) {
  long steps = 0;
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
    for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot) {
      LayerFrames frames{};
      LoadLayers(0, m, slot, frames, "");
      if (FillNInfo(table, 0, kNoLaterEdu, frames, "", false, true, true, true)) steps += table.stepCount;
      FreeLayers(frames);
    }
  return steps;
}

void Score() {
  testkit::BuildLargeScore();
  Host.hMainWindow = finale_standin::MainWindow();
}

void BM_TimeStepTablesAgainstBareLoading(benchmark::State& state) {
  qdbench::BuiltOnce(Score);
  TNInfo table;
  long steps = 0;
  qdbench::AgainstItsRun(state, [&table, &steps] { steps = TimeStepTables(table); });
  const long cells = static_cast<long>(testkit::kLargeScoreMeasures) * testkit::kLargeScoreStaves;
  if (steps != 4 * cells) state.SkipWithError("a table does not hold the measure's four positions");
  state.counters["steps"] = static_cast<double>(steps);
  state.SetLabel("floor: derived from the run");
}
BENCHMARK(BM_TimeStepTablesAgainstBareLoading)->Apply(qdbench::WithSpread);

}  // namespace
