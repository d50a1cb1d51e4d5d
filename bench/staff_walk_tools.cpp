// Respell Notes over a large score (40 staves, 500 measures, four layers)
// through Engine, against the floor derived from its run
// (support/derived_floor.h): every frame and record it reads read once,
// every frame it leaves changed written once as it leaves it.
//
// BM_WholeDocumentRespell: Respell Notes over the whole score, whose notes
//   are black and white keys spelled both ways, with rests and chords, so
//   that every note looks two notes back and ahead across bar lines.
// BM_RespellSparseVoices/N: Respell Notes over a score of 4 staves and N
//   measures whose first layer holds the chromatic line above, whose second
//   layer is a voice of whole rests and whose other layers are empty: the
//   walk looks back across bar lines in every layer, and where a layer holds
//   fewer than two notes, nothing ends the look back. Goal: the
//   instructions of a run grow at most 2.3 times from N = 2048 to N = 4096
//   (linear with a margin): what the note context keeps of the measures
//   behind the walk stays bounded.
// BM_RespellRestsAfterTheLastNotes/N: Respell Notes over one staff of N
//   measures whose first layer holds two sixteenths in measure 1 and rests
//   to the end: the second note looks ahead over every later measure for
//   the notes after it, and finds none. Counters: growth_MiB, what one run
//   adds to the resident memory at its peak (after a warm-up run), and
//   growth_over_rests_MiB, how much more that is than on the same score
//   whose first layer is rests alone. Goal: growth_over_rests_MiB stays
//   near 0 at both lengths: what the note context keeps of the measures
//   ahead of the walk does not grow with the score.
// BM_RespellRepeatedPitchThenRests/N: Respell Notes over one staff of N
//   measures whose first layer holds a4 b4 c#5 in measure 1, d5 whole notes
//   up to the middle of the score and whole rests after them: c#5 looks
//   ahead over every d5 (spelled alike, passed over) and every rest, so the
//   look-forward cache holds the whole run of d5 frames while the search
//   meets the measures of rests. Goal: the instructions of a run grow at most
//   2.3 times from N = 2048 to N = 4096.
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

void BM_WholeDocumentRespell(benchmark::State& state) {
  LargeScore();
  qdbench::AgainstItsRun(state, RespellEverything);
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_WholeDocumentRespell)->Apply(qdbench::WithSpread);

constexpr int kSparseStaves = 4;

// The sparse score of `measures` measures, built afresh for each length.
void SparseScore(int measures) {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore(
      [](int16_t staff, int16_t m, int16_t layer) {
        const auto d = static_cast<int16_t>((staff + m) % 7);
        if (layer == 1) return std::vector<EXENTRY>{MakeRest(4096)};
        if (layer != 0) return std::vector<EXENTRY>{};
        return std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d + 1, -1)}),
                                    MakeRest(1024), MakeEntry(1024, {MakeNote(d), MakeNote(d + 2, 1)})};
      },
      {}, {.staves = kSparseStaves, .measures = measures});
  qdbench::PluginStartedOnTheDocument();
}

// Respell Notes against its derived floor over the score `build` makes of
// the row's number of measures.
void RespellOver(benchmark::State& state, void (*build)(int measures)) {
  build(static_cast<int>(state.range(0)));
  qdbench::AgainstItsRun(state, RespellEverything);
  state.SetLabel("floor: derived from the run");
}

void BM_RespellSparseVoices(benchmark::State& state) { RespellOver(state, SparseScore); }

BENCHMARK(BM_RespellSparseVoices)->Arg(2048)->Arg(4096)->Apply(qdbench::WithSpread);

// Two sixteenths, c4 and db4, then rests to the end of the first layer (or
// rests alone, without the notes); the other layers are empty.
void LastNotesFirstScore(int measures, bool notes) {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore(
      [notes](int16_t, int16_t m, int16_t layer) {
        if (layer != 0) return std::vector<EXENTRY>{};
        if (m > 1 || !notes) return std::vector<EXENTRY>{MakeRest(4096)};
        return std::vector<EXENTRY>{MakeEntry(256, {MakeNote(0)}), MakeEntry(256, {MakeNote(1, -1)}), MakeRest(512),
                                    MakeRest(1024), MakeRest(2048)};
      },
      {}, {.staves = 1, .measures = measures});
  qdbench::PluginStartedOnTheDocument();
}

// What one run of Respell Notes adds to the resident memory at its peak, in
// MiB, after a warm-up run: what a first run sets up once is not counted.
double RespellGrowthMiB() {
  RespellEverything();
  qdbench::UndoAndForget();
  const qdbench::Resident memory = qdbench::ResidentOf(RespellEverything);
  qdbench::UndoAndForget();
  return memory.peakMiB - memory.startMiB;
}

void BM_RespellRestsAfterTheLastNotes(benchmark::State& state) {
  const int measures = static_cast<int>(state.range(0));
  LastNotesFirstScore(measures, false);
  const double restsAlone = RespellGrowthMiB();
  LastNotesFirstScore(measures, true);
  const double growth = RespellGrowthMiB();
  qdbench::AgainstItsRun(state, RespellEverything);
  state.counters["growth_MiB"] = growth;
  state.counters["growth_over_rests_MiB"] = growth - restsAlone;
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_RespellRestsAfterTheLastNotes)->Arg(2048)->Arg(4096)->Apply(qdbench::WithSpread);

// a4/q b4/q c#5/h, then d5/w up to the middle of the score and r/w to its
// end; the other layers are empty.
void RepeatedPitchThenRestsScore(int measures) {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore(
      [measures](int16_t, int16_t m, int16_t layer) {
        if (layer != 0) return std::vector<EXENTRY>{};
        if (m == 1)
          return std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(5)}), MakeEntry(1024, {MakeNote(6)}),
                                      MakeEntry(2048, {MakeNote(7, 1)})};
        if (m <= measures / 2) return std::vector<EXENTRY>{MakeEntry(4096, {MakeNote(8)})};
        return std::vector<EXENTRY>{MakeRest(4096)};
      },
      {}, {.staves = 1, .measures = measures});
  qdbench::PluginStartedOnTheDocument();
}

void BM_RespellRepeatedPitchThenRests(benchmark::State& state) { RespellOver(state, RepeatedPitchThenRestsScore); }

BENCHMARK(BM_RespellRepeatedPitchThenRests)->Arg(2048)->Arg(4096)->Apply(qdbench::WithSpread);

}  // namespace
