// Respell Notes over a large score (40 staves, 500 measures, four layers)
// through Engine, against the floor: loading every entry frame as often as
// the tool's walk loads it, saving those it saves and freeing each load,
// through the same host calls inside one edit block.
//
// BM_WholeDocumentRespell: Respell Notes over the whole score, whose notes
//   are black and white keys spelled both ways, with rests and chords, so
//   that every note looks two notes back and ahead across bar lines. The
//   walk loads each frame once and each of its layer's two note caches at
//   most once more: the rule looks at two notes on each side, so the caches
//   are the run's need, and the floor loads what they load (`frame_loads`,
//   counted from one untimed run).
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. Counters: each side's times and
// their ratio. The program defaults to 6 repetitions, reporting only the
// aggregates; command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

// 40 staves, 500 measures of 4/4, four layers: a chromatic line spelled with
// flats and sharps, a rest, and a chord, moving with staff, measure and
// layer; every seventh measure of a layer is a whole rest. Built once, every
// case leaves it as it found it.
void LargeScore() {
  static bool built = false;
  if (built) return;
  built = true;
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m + layer) % 7);
    return (m + layer) % 7 == 0 ? std::vector<EXENTRY>{MakeRest(4096)}
                                : std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d + 1, -1)}),
                                                       MakeRest(1024), MakeEntry(1024, {MakeNote(d), MakeNote(d + 2, 1)})};
  });
  qdbench::PluginStartedOnTheDocument();
}

void RespellEverything() {
  TFMisc run;
  run.Engine(kUtilityRespellNotes, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

// What one run of a staff walk loads and saves, frame by frame, in the
// order of the large score's cells.
struct WalkLoads {
  std::vector<uint8_t> loads;  // times each frame is loaded
  std::vector<bool> saved;     // whether it is saved
  int total = 0;
};

size_t Cell(int slot, int measure, int layer) {
  return (static_cast<size_t>(measure - 1) * testkit::kLargeScoreStaves + static_cast<size_t>(slot - 1)) *
             testkit::kLargeScoreLayers +
         static_cast<size_t>(layer);
}

WalkLoads LoadsOf(const std::function<void()>& tool) {
  const qdbench::FrameTally tally = qdbench::TallyFrames(tool);
  qdbench::UndoAndForget();
  WalkLoads walk;
  const size_t cells = Cell(1, testkit::kLargeScoreMeasures + 1, 0);
  walk.loads.assign(cells, 0);
  walk.saved.assign(cells, false);
  for (const auto& [frame, times] : tally.timesLoaded) {
    const auto& [slot, measure, layer] = frame;
    walk.loads[Cell(slot, measure, layer)] = static_cast<uint8_t>(times);
  }
  for (const auto& [slot, measure, layer] : tally.saved) walk.saved[Cell(slot, measure, layer)] = true;
  walk.total = tally.loads;
  return walk;
}

// Every frame loaded as often as the tool's run loads it (once by the walk,
// and by the neighbour caches of its layer where a note's rule looks at the
// notes beyond a bar line), the frames the run saves saved unchanged once,
// every load freed, inside one edit block.
void LoadAsTheWalkDoes(const WalkLoads& walk) {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
    for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
      for (int layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
        const size_t cell = Cell(slot, m, layer);
        for (int load = 0; load < walk.loads[cell]; ++load) {
          EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                         static_cast<int16_t>(layer), 1, kVersionCurrent);
          if (frame == nullptr) continue;
          benchmark::DoNotOptimize(frame->entryCount);
          if (load == 0 && walk.saved[cell]) FX_SaveTGF(frame, kVersionCurrent);
          FX_FreeTGF(frame, kVersionCurrent);
        }
      }
  FX_EndFinaleEdit(kVersionCurrent);
}

void BM_WholeDocumentRespell(benchmark::State& state) {
  LargeScore();
  const WalkLoads walk = LoadsOf(RespellEverything);
  qdbench::WholeScoreAgainstTheFloor(state, RespellEverything, [&walk] { LoadAsTheWalkDoes(walk); });
  state.counters["frame_loads"] = walk.total;
  state.SetLabel("floor: every frame loaded as often as the walk and its neighbour caches load it, the saved ones saved unchanged");
}

BENCHMARK(BM_WholeDocumentRespell)->Apply(qdbench::WithSpread);

}  // namespace
