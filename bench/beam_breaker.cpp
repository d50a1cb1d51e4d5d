// The Beam Breaker over a large score (40 staves, 500 measures, four layers)
// through Engine (utility 8), against the floor derived from its run
// (support/derived_floor.h): every frame and record it reads read once, the
// frames whose beaming it changes and the secondary beam breaks it stores
// written once as it leaves them.
//
// BM_WholeDocumentBeamBreaker: primary beams on beats where 32nds stand,
//   and secondary beams, over the whole score, whose layers hold by turns a
//   group of eight 16ths and a half note (one secondary break at the beat),
//   eighths in beamed pairs, four quarters, and four 32nds with an eighth, a
//   rest and a half note (their beat beamed on its own). Every frame is
//   loaded once; a frame is saved only when an entry's beaming changed.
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
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

// The large score's layers holding by turns beamed 16ths, beamed eighths,
// quarters and 32nds with rests; built once, every case leaves it as it
// found it.
void LargeScore() {
  static bool built = false;
  if (built) return;
  built = true;
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  const auto beamed = [](int16_t duration, int16_t step) { return MakeEntry(duration, {MakeNote(step)}, kEntryBeamStart); };
  testkit::BuildLargeScore([&beamed](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m + layer) % 7);
    std::vector<EXENTRY> entries;
    switch ((staff + m + layer) % 4) {
      case 0:  // eight 16ths, a half note
        entries.push_back(beamed(256, d));
        for (int16_t k = 1; k < 8; ++k) entries.push_back(MakeEntry(256, {MakeNote(static_cast<int16_t>(d + k))}));
        entries.push_back(MakeEntry(2048, {MakeNote(d)}));
        break;
      case 1:  // eighths in beamed pairs
        for (int16_t k = 0; k < 8; ++k)
          entries.push_back(k % 2 == 0 ? beamed(512, d) : MakeEntry(512, {MakeNote(static_cast<int16_t>(d + 1))}));
        break;
      case 2:  // quarters
        for (int16_t k = 0; k < 4; ++k) entries.push_back(MakeEntry(1024, {MakeNote(d), MakeNote(static_cast<int16_t>(d + 2))}));
        break;
      default:  // four 32nds, an eighth, a quarter rest, a half note
        entries = {beamed(128, d), MakeEntry(128, {MakeNote(d)}), MakeEntry(128, {MakeNote(d)}),
                   MakeEntry(128, {MakeNote(d)}), MakeEntry(512, {MakeNote(d)}), MakeRest(1024),
                   MakeEntry(2048, {MakeNote(d)})};
    }
    return entries;
  });
  qdbench::PluginStartedOnTheDocument();
}

// Utility 8 with primary breaks where notes are shorter than a 16th and
// secondary breaks, groups of a quarter and an eighth in two.
void BreakBeams() {
  TFMisc run;
  TOptionValues& o = run.OptionValues;
  o[0].Value = 1;     // "/Primary/*Break primary beams on beats?"
  o[1].Value = 1024;  // "EDUs per beat:"
  o[2].Value = 1;     // "But only when note values are smaller than ..."
  o[3].Value = 256;   // "... EDUs:"
  o[6].Value = 1;     // "/Secondary/*Break secondary beams?"
  o[7].Value = 2;
  o[8].Value = 2;
  o[14].Value = 1;    // "*Simplify these beamed rests?"
  run.Engine(kUtilityBeamBreaker, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

void BM_WholeDocumentBeamBreaker(benchmark::State& state) {
  LargeScore();
  qdbench::AgainstItsRun(state, BreakBeams);
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_WholeDocumentBeamBreaker)->Apply(qdbench::WithSpread);

}  // namespace
