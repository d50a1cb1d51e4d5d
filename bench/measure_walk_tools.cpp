// Find and Rests over a large score (40 staves, 500 measures, four layers)
// through Engine, each against its floor: loading and freeing every entry
// frame through the same host calls inside one edit block, and saving back
// the frames the tool writes: none for Find, those of the 3/4 measures for
// Rests.
//
// BM_WholeDocumentFind: Find with "Enharmonic oddities" and a text
//   expression to look for (options 2 and 3), over the whole score.
// BM_WholeDocumentRests: Rests splitting whole, half and quarter rests in
//   triple metres and centring whole-measure rests (options 0, 1, 2, 13).
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. Counters: each side's times and
// their ratio (goal: at most 1.3). The program defaults to 6 repetitions,
// reporting only the aggregates; command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

// 40 staves, 500 measures of 4/4 (every fifth in 3/4), four layers of
// notes, chords and rests; built once, every case leaves it as it found it.
// Rests changes the frames of the 3/4 measures, a fifth of the score.
void LargeScore() {
  static bool built = false;
  if (built) return;
  built = true;
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  const auto tripleMetre = [](int16_t m) { return m % 5 == 0; };
  testkit::BuildLargeScore(
      [&tripleMetre](int16_t staff, int16_t m, int16_t layer) {
        const auto d = static_cast<int16_t>((staff + m + layer) % 7);
        // 4/4: notes, chords and a quarter rest; 3/4: a note and a half
        // rest, which Rests splits.
        return tripleMetre(m) ? std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeRest(2048)}
                              : std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}),
                                                     MakeEntry(1024, {MakeNote(d), MakeNote(d + 2, 1)}), MakeRest(1024),
                                                     MakeEntry(1024, {MakeNote(d - 3), MakeNote(d), MakeNote(d + 4)})};
      },
      [&tripleMetre](int16_t m) { return static_cast<int16_t>(tripleMetre(m) ? 3 : 4); });
  qdbench::PluginStartedOnTheDocument();
}

void FindOddities() {
  TFMisc run;
  run.OptionValues[2].Value = 1;       // "Enharmonic oddities"
  run.OptionValues[3].Text = "pizz";   // "Find text expressions:"
  run.Engine(kUtilityFind, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

void SplitAndCentreRests() {
  TFMisc run;
  for (int field : {0, 1, 2, 13, 14, 15}) run.OptionValues[field].Value = 1;
  run.Engine(kUtilityRests, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

// Find writes no frame; Rests writes those of the 3/4 measures.
bool NoFrame(int, int, int) { return false; }
bool TripleMetreFrames(int, int measure, int) { return measure % 5 == 0; }

void BM_WholeDocumentFind(benchmark::State& state) {
  LargeScore();
  qdbench::WholeScoreAgainstTheFloor(state, FindOddities, NoFrame);
}
void BM_WholeDocumentRests(benchmark::State& state) {
  LargeScore();
  qdbench::WholeScoreAgainstTheFloor(state, SplitAndCentreRests, TripleMetreFrames);
}

BENCHMARK(BM_WholeDocumentFind)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentRests)->Apply(qdbench::WithSpread);

}  // namespace
