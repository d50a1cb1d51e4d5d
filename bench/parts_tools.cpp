// Explode to Layers and Combine Rhythms and Pitches over a large score (40
// staves, 500 measures) through Engine, against their floors.
//
// BM_WholeDocumentExplodeToLayers: Explode to Layers with its defaults (two
//   voices in layers 1 and 2 of the source staff, rests joined) on every
//   staff, whose layer 1 holds two-note chords, single notes and a rest and
//   whose layers 2 to 4 are empty.
//   Floor: the check that no destination holds music, which must see every
//   measure before anything changes: layer 2 of every staff and measure
//   loaded. Then every frame of layers 1 to 4 loaded; layers 1 and 2 (the
//   voices) written as the tool leaves them, the source's entries deleted
//   and the voice's entries inserted; layers 3 and 4 saved unchanged
//   (joining rests saves the four layers of a staff whose rests it joined:
//   every measure here has one).
// BM_CombineTwoStaves: Combine Rhythms and Pitches with its defaults on the
//   score's top two staves, the first one's pitches on the second one's
//   rhythm. Floor: layer 1 of both staves loaded measure by measure, the
//   second one's written as the tool leaves it.
// Both sides are timed the same way, in alternating order, and undone
// (untimed) after each run; the ratio's goal is at most 1.3.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <vector>

#include "engine/misc_kernel.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

// Layer 1 of every staff: a chord of two, a note, a rest and a chord of two,
// quarters; the other layers empty.
void ChordScore() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    if (layer != 0) return std::vector<EXENTRY>{};
    const auto d = static_cast<int16_t>((staff + m) % 7);
    return std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d), MakeNote(d + 2)}), MakeEntry(1024, {MakeNote(d + 1)}),
                                MakeRest(1024), MakeEntry(1024, {MakeNote(d - 3), MakeNote(d)})};
  });
  qdbench::PluginStartedOnTheDocument();
}

void Run(int utility) {
  TFMisc run;
  qdbench::OptionDefaults(utility, run.OptionValues);
  run.Engine(utility, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

// The frames one run of a utility changes, as it leaves them (untimed).
qdbench::FramesAsLeft OutputOf(int utility) {
  return qdbench::FramesAsLeft([utility] { Run(utility); });
}

void LoadAndFree(int slot, int m, int layer) {
  EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m), static_cast<int16_t>(layer), 1,
                                 kVersionCurrent);
  if (frame == nullptr) return;
  benchmark::DoNotOptimize(frame->entryCount);
  FX_FreeTGF(frame, kVersionCurrent);
}

void ExplodeFloor(const qdbench::FramesAsLeft& voices) {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
    for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) LoadAndFree(slot, m, 1);
  for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
    for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
      for (int layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                       static_cast<int16_t>(layer), 1, kVersionCurrent);
        if (frame == nullptr) continue;
        voices.Into(frame);
        FX_SaveTGF(frame, kVersionCurrent);
        FX_FreeTGF(frame, kVersionCurrent);
      }
  FX_EndFinaleEdit(kVersionCurrent);
}

void BM_WholeDocumentExplodeToLayers(benchmark::State& state) {
  qdbench::BuiltOnce(ChordScore);
  finale_standin::SetSelection(finale_standin::DocumentRegion());
  const qdbench::FramesAsLeft voices = OutputOf(kUtilityExplodeToLayers);
  qdbench::WholeScoreAgainstTheFloor(state, [] { Run(kUtilityExplodeToLayers); }, [&voices] { ExplodeFloor(voices); });
}

void BM_CombineTwoStaves(benchmark::State& state) {
  qdbench::BuiltOnce(ChordScore);
  EREGION two = finale_standin::DocumentRegion();
  two.start.slot = 1;
  two.end.slot = 2;
  finale_standin::SetSelection(two);
  const qdbench::FramesAsLeft rhythm = OutputOf(kUtilityCombineRhythmsAndPitches);
  // Measure by measure, the pitch staff's frame, then the rhythm staff's,
  // written as the tool leaves it.
  auto floor = [&rhythm] {
    FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
    for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
      LoadAndFree(1, m, 0);
      EXTGF2005a* frame = FX_LoadTGF(0, 2, static_cast<int16_t>(m), 0, 1, kVersionCurrent);
      if (frame == nullptr) continue;
      rhythm.Into(frame);
      FX_SaveTGF(frame, kVersionCurrent);
      FX_FreeTGF(frame, kVersionCurrent);
    }
    FX_EndFinaleEdit(kVersionCurrent);
  };
  qdbench::WholeScoreAgainstTheFloor(state, [] { Run(kUtilityCombineRhythmsAndPitches); }, floor);
}

BENCHMARK(BM_WholeDocumentExplodeToLayers)->Apply(qdbench::WithSpread);
BENCHMARK(BM_CombineTwoStaves)->Apply(qdbench::WithSpread);

}  // namespace
