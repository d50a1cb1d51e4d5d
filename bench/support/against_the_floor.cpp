#include "against_the_floor.h"

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace qdbench {
namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double Smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void CallIfSet(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

Times Timed(const std::function<void()>& run) {
  const double cpu = CpuSeconds();
  const auto wall = std::chrono::steady_clock::now();
  run();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), CpuSeconds() - cpu};
}

void WalkTheFloor(const FloorWalk& walk) {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (int m = 1; m <= walk.measures; ++m)
    for (int slot = 1; slot <= walk.staves; ++slot)
      for (int layer = 0; layer < walk.layers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                       static_cast<int16_t>(layer), 1, kVersionCurrent);
        if (frame == nullptr) continue;
        benchmark::DoNotOptimize(frame->entryCount);
        if (walk.saves && walk.saves(slot, m, layer)) FX_SaveTGF(frame, kVersionCurrent);
        FX_FreeTGF(frame, kVersionCurrent);
      }
  FX_EndFinaleEdit(kVersionCurrent);
}

bool EveryFrame(int, int, int) { return true; }

void LoadSaveEveryFrame(int staves, int measures, int layers) {
  WalkTheFloor({.staves = staves, .measures = measures, .layers = layers, .saves = EveryFrame});
}

void UndoAndForget() {
  finale_standin::Undo();
  FX_StartFinaleEdit_UTF16(u"Forget", kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
}

void AgainstTheFloor(benchmark::State& state, const FloorAndTool& sides) {
  Times floor;
  Times tool;
  long floorFaults = 0;
  long toolFaults = 0;
  bool floorFirst = true;
  for (auto _ : state) {
    for (int side = 0; side < 2; ++side) {
      const bool floorSide = (side == 0) == floorFirst;
      state.PauseTiming();
      if (!floorSide) CallIfSet(sides.beforeTool);
      CallIfSet(sides.beforeEach);
      state.ResumeTiming();
      const long faults = MinorFaults();
      const Times t = Timed(floorSide ? sides.floor : sides.tool);
      (floorSide ? floorFaults : toolFaults) += MinorFaults() - faults;
      state.PauseTiming();
      CallIfSet(sides.afterEach);
      Times& sum = floorSide ? floor : tool;
      sum.wall += t.wall;
      sum.cpu += t.cpu;
      UndoAndForget();
      state.ResumeTiming();
    }
    floorFirst = !floorFirst;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["floor_wall_s"] = floor.wall / n;
  state.counters["floor_cpu_s"] = floor.cpu / n;
  state.counters["tool_wall_s"] = tool.wall / n;
  state.counters["tool_cpu_s"] = tool.cpu / n;
  state.counters["ratio_wall"] = floor.wall > 0 ? tool.wall / floor.wall : 0;
  state.counters["ratio_cpu"] = floor.cpu > 0 ? tool.cpu / floor.cpu : 0;
  state.counters["floor_minflt"] = static_cast<double>(floorFaults) / n;
  state.counters["tool_minflt"] = static_cast<double>(toolFaults) / n;
}

void WholeScoreAgainstTheFloor(benchmark::State& state, const std::function<void()>& tool,
                               const std::function<bool(int slot, int measure, int layer)>& saves) {
  tool();
  UndoAndForget();
  const FloorWalk walk{.staves = testkit::kLargeScoreStaves,
                       .measures = testkit::kLargeScoreMeasures,
                       .layers = testkit::kLargeScoreLayers,
                       .saves = saves};
  AgainstTheFloor(state, {.floor = [&walk] { WalkTheFloor(walk); }, .tool = tool});
}

void WholeScoreAgainstTheFloor(benchmark::State& state, const std::function<void()>& tool,
                               const std::function<void()>& floor) {
  tool();
  UndoAndForget();
  AgainstTheFloor(state, {.floor = floor, .tool = tool});
}

void WithSpread(benchmark::internal::Benchmark* b) {
  b->Iterations(2)
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", Smallest)
      ->ComputeStatistics("max", Largest);
}

}  // namespace qdbench
