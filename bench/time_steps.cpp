// The time-step table over the generated large score (testkit/large_score.h):
// LoadLayers, FillNInfo and FreeLayers for every staff and measure, against
// the bare cost of loading and freeing the same four layer frames through the
// same host calls. Both sides run in alternating order, timed alike. The
// counter "ratio" is the table's cost against the bare loading; the goal is at
// most 1.5.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <chrono>

#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "model/layer_frames.h"
#include "model/time_steps.h"

namespace {

constexpr int16_t kLoadForEditing = 1;

template <typename Run>
double Seconds(Run run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every staff slot and measure: its four frames loaded and freed.
long BareLoading() {
  long entries = 0;
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
    for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
      for (int16_t layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m), layer,
                                       kLoadForEditing, kVersionCurrent);
        if (frame == nullptr) continue;
        entries += frame->entryCount;
        FX_FreeTGF(frame, kVersionCurrent);
      }
  return entries;
}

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

void BM_TimeStepTablesAgainstBareLoading(benchmark::State& state) {
  testkit::BuildLargeScore();
  Host.hMainWindow = finale_standin::MainWindow();
  TNInfo table;
  double bare = 0;
  double tables = 0;
  long entries = 0;
  long steps = 0;
  bool tablesFirst = false;
  for (auto _ : state) {
    auto runBare = [&] { bare += Seconds([&] { entries = BareLoading(); }); };
    auto runTables = [&] { tables += Seconds([&] { steps = TimeStepTables(table); }); };
    if (tablesFirst) {
      runTables();
      runBare();
    } else {
      runBare();
      runTables();
    }
    tablesFirst = !tablesFirst;
  }
  const long cells = static_cast<long>(testkit::kLargeScoreMeasures) * testkit::kLargeScoreStaves;
  if (steps != 4 * cells) state.SkipWithError("a table does not hold the measure's four positions");
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["bare_ms"] = 1000 * bare / iterations;
  state.counters["tables_ms"] = 1000 * tables / iterations;
  state.counters["ratio"] = bare > 0 ? tables / bare : 0;
}
BENCHMARK(BM_TimeStepTablesAgainstBareLoading)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

