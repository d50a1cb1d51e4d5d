// Harmonics over a score of two-note chords (40 staves, 250 measures, four
// layers of four fifths each) against the floor: loading, saving and freeing
// every entry frame once through the same host calls inside one edit block.
//
// BM_WholeDocumentHarmonics: every fifth gets its diamond, its playback
//   records and its sounding pitch, added small and in parentheses, so every
//   frame goes through both passes. Both sides are timed the same way (wall
//   and CPU time), in alternating order, and undone (untimed) after each run.
//   Counters: each side's times and their ratio; the entry frames Harmonics
//   loads per frame of the score (goal: 2, one per pass, whatever the number
//   of entries: the second pass reads the stem side from its own frame
//   instead of loading the staff's layers per entry). The program defaults
//   to 6 repetitions, reporting only the aggregates; command-line flags
//   override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/reset.h>
#include <win_standin.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "host/fx_calls.h"
#include "tools/notation/harmonics/harmonics_kernel.h"

namespace {

constexpr int kStaves = 40;
constexpr int kMeasures = 250;
constexpr int kLayers = 4;
constexpr double kFrames = double{kStaves} * kMeasures * kLayers;

// The entry frames loaded, counted on the way to the stand-in.
PFX_LoadTGF realLoad = nullptr;
long loads = 0;
EXTGF2005a* CountingLoad(uint16_t list, int16_t slot, int16_t measure, int16_t layer, int16_t option, EVERSION v) {
  ++loads;
  return realLoad(list, slot, measure, layer, option, v);
}

// Built once; every case leaves it as it found it.
void ChordScore() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::ResetAllStandins();
  finale_standin::NewDocument(u"Harmonics");
  for (int s = 0; s < kStaves; ++s) finale_standin::AddStaff({});
  for (int m = 0; m < kMeasures; ++m) finale_standin::AddMeasure({});
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  for (int16_t staff = 1; staff <= kStaves; ++staff)
    for (int16_t m = 1; m <= kMeasures; ++m)
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        // D and A: a perfect fifth in C major, four quarters a layer.
        const auto d = static_cast<int16_t>(1 + (staff + m + layer) % 3 * 7 - 7);
        std::vector<EXENTRY> fifths(4, MakeEntry(1024, {MakeNote(d), MakeNote(static_cast<int16_t>(d + 4))}));
        finale_standin::SetCell(staff, m, layer, fifths);
      }
  hMainWindow = finale_standin::MainWindow();
  language = 0;
  FinVersion = finale_standin::kDefaultHostVersion;
  FinaleVersion = 2014;
  finale_standin::SetSelection(finale_standin::DocumentRegion());
  HMODULE host = GetModuleHandleW(nullptr);
  realLoad = reinterpret_cast<PFX_LoadTGF>(GetProcAddress(host, "FX_LoadTGF"));
  win_standin::PublishExport("FX_LoadTGF", reinterpret_cast<void*>(&CountingLoad));
}

struct Times {
  double wall = 0;
  double cpu = 0;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Times Timed(const std::function<void()>& run) {
  const double cpu = CpuSeconds();
  const auto wall = std::chrono::steady_clock::now();
  run();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), CpuSeconds() - cpu};
}

void Floor() {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (int16_t m = 1; m <= kMeasures; ++m)
    for (int16_t slot = 1; slot <= kStaves; ++slot)
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, slot, m, layer, 1, kVersionCurrent);
        if (frame == nullptr) continue;
        benchmark::DoNotOptimize(frame->entryCount);
        FX_SaveTGF(frame, kVersionCurrent);
        FX_FreeTGF(frame, kVersionCurrent);
      }
  FX_EndFinaleEdit(kVersionCurrent);
}

// Fourths and fifths, playback prepared, the sounding pitch added at 60 % in
// parentheses.
void Harmonics() {
  HarmonicsKernel(4, kHarmonicsFourthsFifths, false, true, true, true, 60, false);
}

void UndoAndForget() {
  finale_standin::Undo();
  FX_StartFinaleEdit_UTF16(u"Forget", kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
}

void BM_WholeDocumentHarmonics(benchmark::State& state) {
  ChordScore();
  Harmonics();
  UndoAndForget();
  Times floor;
  Times measured;
  double toolLoads = 0;
  bool floorFirst = true;
  for (auto _ : state) {
    for (int side = 0; side < 2; ++side) {
      const bool floorSide = (side == 0) == floorFirst;
      const long before = loads;
      const Times t = Timed(floorSide ? std::function<void()>(Floor) : std::function<void()>(Harmonics));
      state.PauseTiming();
      if (!floorSide) toolLoads += static_cast<double>(loads - before);
      Times& sum = floorSide ? floor : measured;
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
  state.counters["tool_wall_s"] = measured.wall / n;
  state.counters["tool_cpu_s"] = measured.cpu / n;
  state.counters["ratio_wall"] = floor.wall > 0 ? measured.wall / floor.wall : 0;
  state.counters["ratio_cpu"] = floor.cpu > 0 ? measured.cpu / floor.cpu : 0;
  state.counters["loads_per_frame"] = toolLoads / n / kFrames;
}

double Smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_WholeDocumentHarmonics)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Smallest)
    ->ComputeStatistics("max", Largest);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  std::string repetitions = "--benchmark_repetitions=6";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  args.push_back(repetitions.data());
  args.push_back(aggregates.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
