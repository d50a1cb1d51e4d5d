// What the benchmarks share: timing a run in wall and CPU time, the
// load-and-save floor a tool is held against, taking a measured run back, and
// the alternating comparison of a tool with its floor.
#pragma once

#include <benchmark/benchmark.h>

#include <finale_plugin.h>

#include "forms/dialog_field.h"

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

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
  // What the tool's walk reads or writes once a measure besides the frames
  // (its measure expressions, say), before the measure's frames; null: nothing.
  std::function<void(int measure)> eachMeasure = nullptr;
  // What the tool writes besides the frames (records it makes as its
  // output, say), in the same edit block after the frames; null: nothing.
  std::function<void()> besides = nullptr;
  // Puts into a frame about to be saved what the tool leaves in it (a
  // FramesAsLeft of the tool); null: the frame is saved unchanged.
  std::function<void(EXTGF2005a* frame)> leaves = nullptr;
};

// Every frame of the floor loaded, the chosen ones saved, each freed once,
// inside one edit block.
void WalkTheFloor(const FloorWalk& walk);

// Saves every frame it loads.
bool EveryFrame(int slot, int measure, int layer);

// The floor of a walk that saves every frame it loads.
void LoadSaveEveryFrame(int staves, int measures, int layers);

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
  // The keys of the records of `tag` the run changed (not made), and of
  // those it made, in key order.
  std::vector<EDataID> ChangedKeys(EXTAG tag) const;
  std::vector<EDataID> MadeKeys(EXTAG tag) const;
  // Writes what the run made and changed as the run left it, through the
  // export a tool writes records with: each made record created at its key,
  // each changed one saved, in the layout a plug-in reads (kept by Compare
  // when asked to). A floor's share of a tool whose new records are its
  // output; entry links are left to the frames.
  void WriteAsLeft() const;
  // The same for every tag but `skipped`, for a floor that writes the
  // records of that tag itself, in the order its walk reaches them.
  void WriteAsLeftBut(EXTAG skipped) const;
  // Compare, keeping the bytes WriteAsLeft writes.
  void CompareKeepingOutput();

 private:
  struct Output {
    EXTAG tag;
    EDataID key;
    bool made;
    std::vector<uint8_t> bytes;
  };
  static int Of(const std::map<EXTAG, int>& counts, EXTAG tag);
  std::map<std::pair<EXTAG, std::string>, std::vector<uint8_t>> before_;
  std::map<EXTAG, int> changed_;
  std::map<EXTAG, int> made_;
  std::map<EXTAG, int> removed_;
  std::map<EXTAG, std::vector<EDataID>> changedKeys_;
  std::map<EXTAG, std::vector<EDataID>> madeKeys_;
  std::vector<Output> output_;
};

// The layer frames (slot, measure, layer) of the large score whose entries
// `run` changes, found from one run of it, which is then undone (untimed).
class ChangedFrames {
 public:
  explicit ChangedFrames(const std::function<void()>& run);
  bool operator()(int slot, int measure, int layer) const;
  int Count() const { return count_; }

 private:
  std::vector<bool> changed_;
  int count_ = 0;
};

// The entries of every layer frame of the large score at one moment, kept
// packed (the notes an entry holds, not its empty slots), for FramesAsLeft
// to compare with another moment: one taken inside a run (at the end of a
// step, say) or before it. Untimed: it copies every cell.
class ScoreFrames {
 public:
  // The frames as they stand now.
  ScoreFrames();
  // The entries of the frame, unpacked.
  std::vector<EXENTRY> Entries(int slot, int measure, int layer) const;

 private:
  // Where each frame's entries begin in `bytes_`, by frame, and one past
  // the last.
  std::vector<size_t> start_;
  std::vector<uint8_t> bytes_;
};

// The layer frames of the large score as one run of a tool leaves them, for
// a floor that saves the tool's output: the entries of every frame the run
// changed, kept packed, and the entries it inserted into the frame and
// deleted from it. An entry is the frame's own when its number was in the
// frame before the run; any other (a new one, or one the run brought from
// another frame) is inserted, unnumbered, so that the store numbers it when
// the frame is saved, and an entry of the frame the run left out is deleted.
class FramesAsLeft {
 public:
  // From one untimed run, which is then undone.
  explicit FramesAsLeft(const std::function<void()>& run);
  // From `before` to `after` (two moments of one run, in either order).
  FramesAsLeft(const ScoreFrames& before, const ScoreFrames& after);
  // Whether the run changed the frame's entries.
  bool operator()(int slot, int measure, int layer) const;
  // Makes a loaded copy of a frame the run changed, holding the entries it
  // held before the run, hold what the run left in it, with the host calls
  // that takes: the deleted entries deleted, a call for each stretch of
  // them, last first; each stretch of inserted entries inserted where it
  // stands, first first; then the run's entries written in. A frame it left
  // alone stays as it is. Throws on a frame of another length.
  void Into(EXTGF2005a* frame) const;
  // The frames the run changed; the entries it inserted and deleted, over
  // all of them.
  int Count() const { return count_; }
  int Inserted() const { return inserted_; }
  int Deleted() const { return deleted_; }

 private:
  struct Before;
  void Keep(const Before& before, const std::function<std::vector<EXENTRY>(int, int, int)>& after);
  // Where a changed frame's calls and entries begin in `bytes_`; -1:
  // unchanged.
  std::vector<int64_t> start_;
  std::vector<uint8_t> bytes_;
  int count_ = 0;
  int inserted_ = 0;
  int deleted_ = 0;
};

// The layer frames (slot, measure, layer) one run loads and saves, counted
// through Finale's exports: each distinct, and every call. The run is not
// undone.
struct FrameTally {
  std::set<std::tuple<int, int, int>> loaded;
  std::set<std::tuple<int, int, int>> saved;
  std::map<std::tuple<int, int, int>, int> timesLoaded;  // loads of each frame
  int loads = 0;
  int saves = 0;
};
FrameTally TallyFrames(const std::function<void()>& run);

// The defaults of a utility's options table, texts included.
void OptionDefaults(int utility, TOptionValues& values);

// Resident memory of one run: before it and at its peak, in MiB. Freed
// memory goes back to the system and the peak count restarts first, so that
// the peak is that of the run.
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
// too (DerivedFloor::Run): a second row's calls the tool's rule requires.
struct AroundEach {
  std::function<void()> beforeTool = {};
  std::function<void()> beforeEach = {};
  std::function<void()> afterEach = {};
  std::function<void()> besides = {};
};
void AgainstItsRun(benchmark::State& state, const std::function<void()>& tool, const AroundEach& around = {});

// Two iterations per repetition, milliseconds, and the min and max of the
// repetitions beside Google Benchmark's own aggregates:
// BENCHMARK(BM_Case)->Apply(qdbench::WithSpread);
void WithSpread(benchmark::internal::Benchmark* b);

}  // namespace qdbench
