// Explode to Layers and Combine Rhythms and Pitches over a large score (40
// staves, 500 measures) through Engine, against their floors.
//
// BM_WholeDocumentExplodeToLayers: Explode to Layers with its defaults (two
//   voices in layers 1 and 2 of the source staff, rests joined) on every
//   staff, whose layer 1 holds two-note chords, single notes and a rest and
//   whose layers 2 to 4 are empty.
//   Floor: every frame of layers 1 to 4 loaded; layers 1 and 2 saved (the
//   voices), layers 3 and 4 saved too (Join Rests saves the four layers of
//   a staff whose rests it joined: every measure here has one).
// BM_CombineTwoStaves: Combine Rhythms and Pitches with its defaults on the
//   score's top two staves, the first one's pitches on the second one's
//   rhythm. Floor: layer 1 of both staves loaded measure by measure, the
//   second one's saved.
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

void Defaults(int utility, TOptionValues& values) {
  for (int field = 0; field < DialogFieldCount(utility); ++field) {
    const TDialogField& f = Dialog[static_cast<size_t>(utility)][static_cast<size_t>(field)];
    values[field].Value = f.Defaults[0];
    values[field].Text.clear();
    if (f.IsText != 0 && f.DefaultText != nullptr)
      for (const WCHAR* c = f.DefaultText; *c != 0; ++c) values[field].Text.push_back(static_cast<char>(*c));
  }
}

void Run(int utility) {
  TFMisc run;
  Defaults(utility, run.OptionValues);
  run.Engine(utility, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

void BM_WholeDocumentExplodeToLayers(benchmark::State& state) {
  qdbench::BuiltOnce(ChordScore);
  finale_standin::SetSelection(finale_standin::DocumentRegion());
  qdbench::WholeScoreAgainstTheFloor(state, [] { Run(kUtilityExplodeToLayers); });
}

void BM_CombineTwoStaves(benchmark::State& state) {
  qdbench::BuiltOnce(ChordScore);
  EREGION two = finale_standin::DocumentRegion();
  two.start.slot = 1;
  two.end.slot = 2;
  finale_standin::SetSelection(two);
  const qdbench::FloorWalk walk{.staves = 2,
                                .measures = testkit::kLargeScoreMeasures,
                                .layers = 1,
                                .saves = [](int slot, int, int) { return slot == 2; }};
  qdbench::WholeScoreAgainstTheFloor(state, [] { Run(kUtilityCombineRhythmsAndPitches); },
                                     [&walk] { qdbench::WalkTheFloor(walk); });
}

BENCHMARK(BM_WholeDocumentExplodeToLayers)->Apply(qdbench::WithSpread);
BENCHMARK(BM_CombineTwoStaves)->Apply(qdbench::WithSpread);

}  // namespace
