// Transpose over a large score (40 staves, 500 measures, four layers) through
// Engine, and what its undo steps cost.
//
// BM_WholeDocumentTranspose: the tool over the whole score against the floor
//   derived from its run (support/derived_floor.h): every frame and record it
//   reads read once, every frame it changes written once with the notes it
//   leaves in it. Both sides are timed the same way (wall and CPU time), in alternating order, and undone (untimed) after each run, so every
//   run starts from the same document. Counters: each side's times, their
//   ratio (goal: at most 1.2), the bytes the tool's undo step keeps, the peak
//   resident memory of the tool's run, the document's own bytes (its records
//   and its entries as the store packs them) and their ratio (goal: at most 2).
// BM_TwoMeasureTransposeStep: one undo step of Transpose over two measures of
//   every staff: its time, the bytes it keeps and the heap it holds (goals:
//   under 5 ms and 1 MB).
// BM_WholeDocumentUndoRedo: undo plus redo of a whole-document Transpose.
//
// Each case runs an untimed warm-up round first. The program defaults to 6
// repetitions, reporting only the aggregates (mean, median, spread as
// standard deviation, min and max); command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <malloc.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/derived_floor.h"
#include "support/plugin_started.h"

namespace {

constexpr int kStaves = testkit::kLargeScoreStaves;
constexpr int kMeasures = testkit::kLargeScoreMeasures;
constexpr int kLayers = testkit::kLargeScoreLayers;
constexpr double kMiB = 1024.0 * 1024.0;

// The generated large score (testkit/large_score.h); built once, every case
// leaves it as it found it.
void LargeScore() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::BuildLargeScore();
  qdbench::PluginStartedOnTheDocument();
}

// The document's own bytes: every record's body and every entry as the store
// keeps it (packed, without its unused note slots).
double DocumentBytes() {
  double bytes = 0;
  for (const finale_standin::Record& r : finale_standin::AllRecords()) bytes += static_cast<double>(r.bytes.size());
  return bytes + static_cast<double>(finale_standin::PackedEntryBytes());
}

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
double StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) * 1024.0;
  return 0;
}

// Resident memory of one run: before it and at its peak.
struct Resident {
  double start = 0;
  double peak = 0;
};

// Returns freed memory to the system and restarts the peak count first, so
// that the peak is that of the run over the document.
template <typename Run>
Resident ResidentOf(Run run) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  Resident resident{StatusBytes("VmRSS"), 0};
  run();
  resident.peak = StatusBytes("VmHWM");
  return resident;
}

double HeapInUse() { return static_cast<double>(mallinfo2().uordblks); }

void TransposeSelection() {
  TFMisc run;
  run.OptionValues[0].Text = "maj3";
  run.Engine(kUtilityTranspose, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

void SelectMeasures(int16_t first, int16_t last) {
  EREGION region = finale_standin::DocumentRegion();
  region.start.measure = first;
  region.end.measure = last;
  finale_standin::SetSelection(region);
}

size_t LastStepBytes() { return finale_standin::UndoStepBytes(finale_standin::UndoSteps().size() - 1); }

void BM_WholeDocumentTranspose(benchmark::State& state) {
  LargeScore();
  static const double documentBytes = DocumentBytes();
  SelectMeasures(1, kMeasures);
  // The warm-up round measures memory: each side once, untimed.
  static Resident floorMemory;
  static Resident toolMemory;
  static double stepBytes = 0;
  static std::optional<qdbench::DerivedFloor> floor;
  if (!floor) {
    // The tool's memory first, before the floor's copy of the tool's output
    // is made.
    toolMemory = ResidentOf(TransposeSelection);
    stepBytes = static_cast<double>(LastStepBytes());
    qdbench::UndoAndForget();
    floor.emplace(TransposeSelection);
    floorMemory = ResidentOf([] { (*floor)(); });
    qdbench::UndoAndForget();
  }
  qdbench::AgainstTheFloor(state, {.floor = [] { (*floor)(); }, .tool = TransposeSelection});
  floor->Count(state);
  state.counters["step_MiB"] = stepBytes / kMiB;
  state.counters["doc_MiB"] = documentBytes / kMiB;
  state.counters["rss_start_MiB"] = toolMemory.start / kMiB;
  state.counters["floor_peak_rss_MiB"] = floorMemory.peak / kMiB;
  state.counters["peak_rss_MiB"] = toolMemory.peak / kMiB;
  state.counters["peak_to_doc"] = toolMemory.peak / documentBytes;
  state.SetLabel("floor: derived from the run");
}

void BM_TwoMeasureTransposeStep(benchmark::State& state) {
  LargeScore();
  SelectMeasures(250, 251);
  static bool warm = false;
  if (!warm) {
    warm = true;
    TransposeSelection();
    qdbench::UndoAndForget();
  }
  double stepBytes = 0;
  double heapBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double heapBefore = HeapInUse();
    state.ResumeTiming();
    TransposeSelection();
    state.PauseTiming();
    heapBytes += HeapInUse() - heapBefore;
    stepBytes += static_cast<double>(LastStepBytes());
    qdbench::UndoAndForget();
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["step_KiB"] = stepBytes / n / 1024.0;
  state.counters["step_heap_KiB"] = heapBytes / n / 1024.0;
}

void BM_WholeDocumentUndoRedo(benchmark::State& state) {
  LargeScore();
  SelectMeasures(1, kMeasures);
  static bool warm = false;
  if (!warm) {
    warm = true;
    TransposeSelection();
    finale_standin::Undo();
    finale_standin::Redo();
    qdbench::UndoAndForget();
  }
  for (auto _ : state) {
    state.PauseTiming();
    TransposeSelection();
    state.ResumeTiming();
    finale_standin::Undo();
    finale_standin::Redo();
    state.PauseTiming();
    qdbench::UndoAndForget();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_WholeDocumentTranspose)->Apply(qdbench::WithSpread);
BENCHMARK(BM_TwoMeasureTransposeStep)->Apply(qdbench::WithSpread)->Iterations(20);
BENCHMARK(BM_WholeDocumentUndoRedo)->Apply(qdbench::WithSpread);

}  // namespace
