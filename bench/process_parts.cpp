// Process extracted parts over a large score (40 staves, 500 measures, four
// layers) through Engine, against the floor: loading, saving and freeing
// every entry frame through the same host calls inside one edit block.
//
// BM_WholeDocumentProcessParts: Process extracted parts with the options'
//   defaults (voice line 1 from the top, layers 3 and 4 ignored, every
//   "More ..." option at its default) over the whole score, whose layers 1
//   and 2 hold notes, chords and rests, so that every step keeps one note,
//   the other parts become rests, the rests merge and layers move. Each
//   frame it works on is loaded once and saved once.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. Counters: each side's times and
// their ratio (goal: at most 1.3). The program defaults to 6 repetitions,
// reporting only the aggregates; command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <functional>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

constexpr int kPartPageUtility = 28;

// 40 staves, 500 measures of 4/4, four layers: chords of two and three
// notes, single notes and a rest, moving with staff, measure and layer;
// every sixth measure of a layer is a whole rest. Built once, every case
// leaves it as it found it.
void LargeScore() {
  static bool built = false;
  if (built) return;
  built = true;
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m + layer) % 7);
    return (m + layer) % 6 == 0 ? std::vector<EXENTRY>{MakeRest(4096)}
                                : std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d), MakeNote(d + 2)}),
                                                       MakeEntry(512, {MakeNote(d + 1)}), MakeRest(512),
                                                       MakeEntry(1024, {MakeNote(d - 3), MakeNote(d), MakeNote(d + 4)}),
                                                       MakeEntry(1024, {MakeNote(d + 1)})};
  });
  qdbench::PluginStartedOnTheDocument();
}

// The defaults of a utility's options table, texts included.
void Defaults(int utility, TData (&values)[30]) {
  for (int field = 0; field < DialogFieldCount(utility); ++field) {
    const TDialogField& f = Dialog[static_cast<size_t>(utility)][static_cast<size_t>(field)];
    values[field].Value = f.Defaults[0];
    values[field].Text.clear();
    if (f.IsText != 0 && f.DefaultText != nullptr)
      for (const WCHAR* c = f.DefaultText; *c != 0; ++c) values[field].Text.push_back(static_cast<char>(*c));
  }
}

void ProcessEveryPart() {
  TFMisc run;
  Defaults(kUtilityProcessParts, run.OptionValues);
  Defaults(kPartPageUtility, run.ExtraValues[0]);
  run.Engine(kUtilityProcessParts, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

void BM_WholeDocumentProcessParts(benchmark::State& state) {
  LargeScore();
  qdbench::WholeScoreAgainstTheFloor(state, ProcessEveryPart);
}

BENCHMARK(BM_WholeDocumentProcessParts)->Apply(qdbench::WithSpread);

}  // namespace
