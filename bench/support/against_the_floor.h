// What the benchmarks share: timing a run in wall and CPU time, counting
// what a run changed, taking a measured run back, and the alternating
// comparison of a tool with its floor (the floor derived from the run:
// derived_floor.h).
#pragma once

#include <benchmark/benchmark.h>

#include <finale_plugin.h>

#include "forms/dialog_field.h"
#include "derived_floor.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qdbench {

// Wall and CPU time of one run, in seconds.
struct Times {
  double wall = 0;
  double cpu = 0;
};

Times Timed(const std::function<void()>& run);

// The records of the document a run changed, made and removed, counted by
// tag, from a copy of every record taken before it (untimed: it copies the
// whole store).
class RecordChanges {
 public:
  RecordChanges();
  // Compares the document with the copy.
  void Compare();
  // By tag; 0 for a tag the run left alone.
  int Changed(EXTAG tag) const { return Of(changed_, tag); }
  int Made(EXTAG tag) const { return Of(made_, tag); }
  int Removed(EXTAG tag) const { return Of(removed_, tag); }
  // Every tag together.
  int Written() const;

 private:
  static int Of(const std::map<EXTAG, int>& counts, EXTAG tag);
  std::map<std::pair<EXTAG, std::string>, std::vector<uint8_t>> before_;
  std::map<EXTAG, int> changed_;
  std::map<EXTAG, int> made_;
  std::map<EXTAG, int> removed_;
};

// The defaults of a utility's options table, texts included.
void OptionDefaults(int utility, TOptionValues& values);

// Resident memory of one run: before it and at its peak, in MiB. Freed
// memory goes back to the system and the peak count restarts first, at or
// below the resident pages, so that the peak is that of the run.
struct Resident {
  double startMiB = 0;
  double peakMiB = 0;
};
Resident ResidentOf(const std::function<void()>& run);

// Builds the benchmark's score with `build` unless it is the score built
// last: the cases of a program that share a score build it once, and every
// case leaves it as it found it.
void BuiltOnce(void (*build)());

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

// A tool against the floor derived from one untimed run of it
// (derived_floor.h), after one untimed warm-up run; `beforeEach` and
// `afterEach` run untimed around either side, `beforeTool` before the
// tool's side only (all three around the run that derives the floor, the
// first two unrecorded). Sets the comparison's counters and the floor's
// (DerivedFloor::Count). With `besides`, the floor makes those host calls
// too (DerivedFloor::Run), where `besidesAt` puts them: a second row's calls
// the tool's rule requires.
struct AroundEach {
  std::function<void()> beforeTool = {};
  std::function<void()> beforeEach = {};
  std::function<void()> afterEach = {};
  std::function<void()> besides = {};
  DerivedFloor::Besides besidesAt = DerivedFloor::Besides::BeforeRecords;
};
void AgainstItsRun(benchmark::State& state, const std::function<void()>& tool, const AroundEach& around = {});

// Two iterations per repetition, milliseconds, and the min and max of the
// repetitions beside Google Benchmark's own aggregates:
// BENCHMARK(BM_Case)->Apply(qdbench::WithSpread);
void WithSpread(benchmark::internal::Benchmark* b);

}  // namespace qdbench
