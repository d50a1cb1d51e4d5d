// Transpose over a whole large score through Engine, against the floor of
// loading, saving and freeing every entry frame through the same host calls.
// The ratio (counter "ratio_to_floor") should stay near 1; the goal is 1.3.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/reset.h>

#include <chrono>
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

// 40 staves, 500 measures of 4/4, four layers of notes, chords and rests.
void BuildLargeScore() {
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
        finale_standin::SetCell(staff, m, layer,
                                {MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d), MakeNote(d + 2, 1)}),
                                 MakeRest(1024), MakeEntry(1024, {MakeNote(d - 3), MakeNote(d), MakeNote(d + 4)})});
      }
  hMainWindow = finale_standin::MainWindow();
  RegisterToolSeats(ToolSeatTable());
  language = 0;
  FinVersion = finale_standin::kDefaultHostVersion;
  FinaleVersion = 2014;
  finale_standin::SetSelection(finale_standin::DocumentRegion());
  // Warm-up: one empty undo step, so that the first timed copy of the
  // document for the undo journal does not also pay for the allocator's
  // clean-up after the previous document.
  FX_StartFinaleEdit_UTF16(u"Warm-up", kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
}

double TransposeSeconds() {
  TFMisc run;
  run.OptionValues[0].Text = "maj3";
  const auto start = std::chrono::steady_clock::now();
  run.Engine(kUtilityTranspose, 1, 0, true, true);
  FX_EndAllFinaleEdit();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every frame loaded, saved and freed once, inside one edit block.
double FloorSeconds() {
  const auto start = std::chrono::steady_clock::now();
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
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TransposeAgainstFloor(benchmark::State& state) {
  double transpose = 0;
  double floor = 0;
  bool floorFirst = true;
  for (auto _ : state) {
    // Each measurement on a freshly built score; the order alternates, since
    // the first heavy run after a build pays for the allocator's clean-up.
    for (int side = 0; side < 2; ++side) {
      state.PauseTiming();
      BuildLargeScore();
      state.ResumeTiming();
      if ((side == 0) == floorFirst)
        floor += FloorSeconds();
      else
        transpose += TransposeSeconds();
    }
    floorFirst = !floorFirst;
  }
  state.counters["transpose_s"] = transpose / static_cast<double>(state.iterations());
  state.counters["floor_s"] = floor / static_cast<double>(state.iterations());
  state.counters["ratio_to_floor"] = floor > 0 ? transpose / floor : 0;
}
BENCHMARK(BM_TransposeAgainstFloor)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
