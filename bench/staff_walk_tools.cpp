// Respell Notes over a large score (40 staves, 500 measures, four layers)
// through Engine, against the floor: loading, saving and freeing every entry
// frame through the same host calls inside one edit block.
//
// BM_WholeDocumentRespell: Respell Notes over the whole score, whose notes
//   are black and white keys spelled both ways, with rests and chords, so
//   that every note looks two notes back and ahead across bar lines. The
//   walk loads each frame once and each of its layer's two note caches at
//   most once more.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. Counters: each side's times and
// their ratio. The program defaults to 6 repetitions, reporting only the
// aggregates; command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/reset.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/fx_calls.h"
#include "tools/seat_table.h"

namespace {

constexpr int kStaves = 40;
constexpr int kMeasures = 500;
constexpr int kLayers = 4;

// 40 staves, 500 measures of 4/4, four layers: a chromatic line spelled with
// flats and sharps, a rest, and a chord, moving with staff, measure and
// layer; every seventh measure of a layer is a whole rest. Built once, every
// case leaves it as it found it.
void LargeScore() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::ResetAllStandins();
  finale_standin::NewDocument(u"Large score");
  for (int s = 0; s < kStaves; ++s) finale_standin::AddStaff({});
  for (int m = 0; m < kMeasures; ++m) finale_standin::AddMeasure({});
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  for (int16_t staff = 1; staff <= kStaves; ++staff)
    for (int16_t m = 1; m <= kMeasures; ++m)
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        const auto d = static_cast<int16_t>((staff + m + layer) % 7);
        const std::vector<EXENTRY> entries =
            (m + layer) % 7 == 0
                ? std::vector<EXENTRY>{MakeRest(4096)}
                : std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d + 1, -1)}),
                                       MakeRest(1024), MakeEntry(1024, {MakeNote(d), MakeNote(d + 2, 1)})};
        finale_standin::SetCell(staff, m, layer, entries);
      }
  hMainWindow = finale_standin::MainWindow();
  RegisterToolSeats(ToolSeatTable());
  language = 0;
  FinVersion = finale_standin::kDefaultHostVersion;
  FinaleVersion = 2014;
  finale_standin::SetSelection(finale_standin::DocumentRegion());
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

// Every frame loaded, saved and freed once, inside one edit block.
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

void RespellEverything() {
  TFMisc run;
  run.Engine(kUtilityRespellNotes, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

// Takes the last step back and drops it from the journal, untimed.
void UndoAndForget() {
  finale_standin::Undo();
  FX_StartFinaleEdit_UTF16(u"Forget", kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
}

void AgainstTheFloor(benchmark::State& state, const std::function<void()>& tool) {
  LargeScore();
  tool();
  UndoAndForget();
  Times floor;
  Times measured;
  bool floorFirst = true;
  for (auto _ : state) {
    for (int side = 0; side < 2; ++side) {
      const bool floorSide = (side == 0) == floorFirst;
      const Times t = Timed(floorSide ? std::function<void()>(Floor) : tool);
      state.PauseTiming();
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
}

void BM_WholeDocumentRespell(benchmark::State& state) { AgainstTheFloor(state, RespellEverything); }

double Smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_WholeDocumentRespell)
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
