// New Spacing over the large score (40 staves, 500 measures, four layers;
// layer 1 four quarter notes a measure, the second hidden, and every tenth
// measure a half note that overflows it), with options 2 and 4 off and 13
// on, through Engine on a host that runs Finale's spacing inside the
// command, against the floor derived from its run (support/derived_floor.h).
//
// BM_WholeDocumentNewSpacing: three walks over every frame (Shift Lyrics'
//   walk, then the first and the second step). Between the steps the run
//   hands the document to Finale's layout update and respacing, which may
//   change any frame: the floor takes the run in the pieces before and after
//   them, each frame and record a piece reads read once in it, each one it
//   leaves changed written once as it leaves it. The first step shows the
//   hidden notes and squeezes the overflowing ones into tuplets, the second
//   takes that back, so the run leaves the music as it found it but each
//   piece writes every changed frame. Shift Lyrics' walk and the first step
//   are one piece: the first step reads again what that walk read
//   (floor_pieces 3: the piece between Finale's two commands is empty).
// Both sides are timed the same way, in alternating order, and undone after
// each run. Counters: each side's times and their ratio (goal: at most 2, as
// for every tool that makes records: its first step makes the tuplets that
// squeeze the overflowing notes, which its second removes).
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <vector>

#include "engine/misc_kernel.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "tools/spacing/new_spacing/walk.h"

namespace {

namespace fs = finale_standin;

constexpr int kOverflowEvery = 10;
constexpr int kMelismasFirst = 2;
constexpr int kBeatOneFirst = 4;
constexpr int kHiddenAsVisible = 13;
constexpr int kIntegratedHost = 2025;

void SpacingScore() {
  using fs::MakeEntry;
  using fs::MakeNote;
  using fs::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m) % 7 - 6);
    if (layer != 0) return std::vector<EXENTRY>{};
    if (m % kOverflowEvery == 0)
      return std::vector<EXENTRY>{MakeRest(3072), MakeEntry(2048, {MakeNote(d)})};
    return std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d)}, kEntryHidden),
                                MakeEntry(1024, {MakeNote(static_cast<int16_t>(d - 1))}),
                                MakeEntry(1024, {MakeNote(static_cast<int16_t>(d - 2))})};
  });
  qdbench::PluginStartedOnTheDocument();
}

void NewSpacingRun() {
  TFMisc run;
  Host.FinaleVersion = kIntegratedHost;
  for (int field = 0; field < DialogFieldCount(kUtilityNewSpacing); ++field) {
    const TDialogField& f = Dialog[static_cast<size_t>(kUtilityNewSpacing)][static_cast<size_t>(field)];
    run.OptionValues[field].Value = f.Defaults[0];
  }
  run.OptionValues[kMelismasFirst].Value = 0;
  run.OptionValues[kBeatOneFirst].Value = 0;
  run.OptionValues[kHiddenAsVisible].Value = 1;
  fs::SetSelection(fs::DocumentRegion());
  run.Engine(kUtilityNewSpacing, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

void BM_WholeDocumentNewSpacing(benchmark::State& state) {
  qdbench::BuiltOnce(SpacingScore);
  qdbench::AgainstItsRun(state, NewSpacingRun);
  state.SetLabel("floor: derived from the run");
}
BENCHMARK(BM_WholeDocumentNewSpacing)->Apply(qdbench::WithSpread);

}  // namespace
