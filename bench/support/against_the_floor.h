// What the benchmarks share: timing a run in wall and CPU time, the
// load-and-save floor a tool is held against, taking a measured run back, and
// the alternating comparison of a tool with its floor.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace qdbench {

// Wall and CPU time of one run, in seconds.
struct Times {
  double wall = 0;
  double cpu = 0;
};

Times Timed(const std::function<void()>& run);

// The floor of a walk over the score: every frame of `staves` x `measures` x
// `layers` loaded, saved and freed once through the host calls, inside one
// edit block.
void LoadSaveEveryFrame(int staves, int measures, int layers);

// Takes the last undo step back and drops it from the journal (an empty step
// replaces it), so that its copies are freed before the next run.
void UndoAndForget();

// The two sides of a comparison. Both are timed the same way, in alternating
// order (the floor first in odd iterations, the tool first in even ones), and
// undone after each run. The hooks run untimed: `beforeTool` before the
// tool's side only, then `beforeEach` before either side; `afterEach` after
// either side and before its undo.
struct FloorAndTool {
  std::function<void()> floor;
  std::function<void()> tool;
  std::function<void()> beforeEach = {};
  std::function<void()> beforeTool = {};
  std::function<void()> afterEach = {};
};

// Runs the comparison over the state's iterations and sets the counters
// floor_wall_s, floor_cpu_s, tool_wall_s, tool_cpu_s (per iteration) and
// their ratios ratio_wall and ratio_cpu.
void AgainstTheFloor(benchmark::State& state, const FloorAndTool& sides);

// A tool over the whole large score (testkit/large_score.h) against loading
// and saving every frame of it, after one untimed warm-up run of the tool.
void WholeScoreAgainstTheFloor(benchmark::State& state, const std::function<void()>& tool);
// The same against a floor of the tool's own (what the tool loads and saves).
void WholeScoreAgainstTheFloor(benchmark::State& state, const std::function<void()>& tool,
                               const std::function<void()>& floor);

// Two iterations per repetition, milliseconds, and the min and max of the
// repetitions beside Google Benchmark's own aggregates:
// BENCHMARK(BM_Case)->Apply(qdbench::WithSpread);
void WithSpread(benchmark::internal::Benchmark* b);

}  // namespace qdbench
