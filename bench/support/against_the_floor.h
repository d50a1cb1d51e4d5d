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

// What a tool's floor does through the same host calls as the tool's walk,
// minus the tool's own decisions: the frames it loads (every frame of
// `staves` x `measures` x `layers`, measure by measure) and which of them it
// writes back unchanged, where the tool writes them.
struct FloorWalk {
  int staves = 0;
  int measures = 0;
  int layers = 0;
  // Whether the frame of (slot, measure, layer) is saved; null: none is.
  std::function<bool(int slot, int measure, int layer)> saves = nullptr;
};

// Every frame of the floor loaded, the chosen ones saved, each freed once,
// inside one edit block.
void WalkTheFloor(const FloorWalk& walk);

// Saves every frame it loads.
bool EveryFrame(int slot, int measure, int layer);

// The floor of a walk that saves every frame it loads.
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
// floor_wall_s, floor_cpu_s, tool_wall_s, tool_cpu_s (per iteration), their
// ratios ratio_wall and ratio_cpu, and the minor page faults of each side
// per iteration, floor_minflt and tool_minflt (a side whose memory the
// allocator gave back between rounds pays for it again in faults).
void AgainstTheFloor(benchmark::State& state, const FloorAndTool& sides);

// A tool over the whole large score (testkit/large_score.h) against its
// floor over the same score (by default: every frame saved), after one
// untimed warm-up run of the tool.
void WholeScoreAgainstTheFloor(benchmark::State& state, const std::function<void()>& tool,
                               const std::function<bool(int slot, int measure, int layer)>& saves = EveryFrame);
// The same against a floor of the tool's own, when what the tool loads and
// saves is not a set of layer frames.
void WholeScoreAgainstTheFloor(benchmark::State& state, const std::function<void()>& tool,
                               const std::function<void()>& floor);

// Two iterations per repetition, milliseconds, and the min and max of the
// repetitions beside Google Benchmark's own aggregates:
// BENCHMARK(BM_Case)->Apply(qdbench::WithSpread);
void WithSpread(benchmark::internal::Benchmark* b);

}  // namespace qdbench
