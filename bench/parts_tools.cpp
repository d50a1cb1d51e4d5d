// Explode to Layers and Combine Rhythms and Pitches over a large score (40
// staves, 500 measures) through Engine, each against the floor derived from
// its run (support/derived_floor.h): every frame and record it reads read
// once, every frame and record it leaves changed written once as it leaves
// it.
//
// BM_WholeDocumentExplodeToLayers: Explode to Layers with its defaults (two
//   voices in layers 1 and 2 of the source staff, rests joined) on every
//   staff, whose layer 1 holds two-note chords, single notes and a rest and
//   whose layers 2 to 4 are empty.
// BM_CombineTwoStaves: Combine Rhythms and Pitches with its defaults on the
//   score's top two staves, the first one's pitches on the second one's
//   rhythm.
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

void BM_WholeDocumentExplodeToLayers(benchmark::State& state) {
  qdbench::BuiltOnce(ChordScore);
  finale_standin::SetSelection(finale_standin::DocumentRegion());
  qdbench::AgainstItsRun(state, [] { Run(kUtilityExplodeToLayers); });
  state.SetLabel("floor: derived from the run");
}

void BM_CombineTwoStaves(benchmark::State& state) {
  qdbench::BuiltOnce(ChordScore);
  EREGION two = finale_standin::DocumentRegion();
  two.start.slot = 1;
  two.end.slot = 2;
  finale_standin::SetSelection(two);
  qdbench::AgainstItsRun(state, [] { Run(kUtilityCombineRhythmsAndPitches); });
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_WholeDocumentExplodeToLayers)->Apply(qdbench::WithSpread);
BENCHMARK(BM_CombineTwoStaves)->Apply(qdbench::WithSpread);

}  // namespace
