// Analyze and Create Slurs over a large score (40 staves, 500 measures, four
// full layers) through Engine, each against its floor: loading and freeing
// every entry frame through the same host calls inside one edit block, and
// saving back the frames the tool writes.
//
// BM_WholeDocumentAnalyze: Analyze with its default options over a score
//   whose 160 voices each hold one pitch (four quarters, the pitch moving
//   with staff and layer): every step compares the voices that meet in a
//   wanted interval, and no voice moves, so nothing is marked and the floor
//   saves no frame.
// BM_WholeDocumentCreateSlurs: Create Slurs over every run of notes (any
//   length, fixed contour) over a score whose every fifth measure is a
//   whole rest: one slur per frame of the other measures (64,000 slurs,
//   within the document's 65,534 shape numbers). The floor saves the frames
//   the tool saves; what the tool writes beyond them is counted:
//   `records_per_slur` (the shape, its measure assignment and its two entry
//   assignments).
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. The program defaults to 6
// repetitions, reporting only the aggregates; command-line flags override
// both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>
#include <testkit/shape_records.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

// Entry numbers of the score's 272,000 entries, with room.
constexpr int32_t kEntriesAtMost = 300000;

bool RestMeasure(int measure) { return measure % 5 == 0; }

// Four quarters of one pitch in every frame.
void StillVoices() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  testkit::BuildLargeScore([](int16_t staff, int16_t, int16_t layer) {
    const auto d = static_cast<int16_t>((staff * 4 + layer) % 21 - 10);
    return std::vector<EXENTRY>(4, MakeEntry(1024, {MakeNote(d)}));
  });
  qdbench::PluginStartedOnTheDocument();
}

// A run of four quarters in every frame, a whole rest in every fifth measure.
void RunsOfNotes() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m + layer) % 7);
    return RestMeasure(m) ? std::vector<EXENTRY>{MakeRest(4096)}
                          : std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d + 1)}),
                                                 MakeEntry(1024, {MakeNote(d + 2)}), MakeEntry(1024, {MakeNote(d)})};
  });
  qdbench::PluginStartedOnTheDocument();
}

void AnalyzeEverything() {
  TFMisc run;
  run.OptionValues[0].Text = "1,2,5,8";
  for (int field : {3, 4, 5, 6}) run.OptionValues[field].Value = 1;
  run.Engine(kUtilityAnalyze, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

void SlurEveryRun() {
  TFMisc run;
  run.OptionValues[0].Value = 0;   // any length
  run.OptionValues[3].Value = 16;  // inset (%)
  run.OptionValues[4].Value = 25;  // height
  run.OptionValues[5].Value = 1;   // default placement
  run.Engine(kUtilityCreateSlurs, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

bool NoFrame(int, int, int) { return false; }
bool SlurredFrames(int, int measure, int) { return !RestMeasure(measure); }

void BM_WholeDocumentAnalyze(benchmark::State& state) {
  StillVoices();
  qdbench::WholeScoreAgainstTheFloor(state, AnalyzeEverything, NoFrame);
}

void BM_WholeDocumentCreateSlurs(benchmark::State& state) {
  RunsOfNotes();
  SlurEveryRun();
  // What one run writes beyond the frames, counted in the store.
  int slurs = 0;
  while (testkit::ShapeRecord(slurs + 1)) ++slurs;
  size_t records = static_cast<size_t>(slurs);
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) records += testkit::MeasureAssignments(m).size();
  for (int32_t entry = 1; entry <= kEntriesAtMost; ++entry) records += testkit::EntryAssignments(entry).size();
  qdbench::UndoAndForget();
  qdbench::WholeScoreAgainstTheFloor(state, SlurEveryRun, SlurredFrames);
  state.counters["slurs"] = slurs;
  state.counters["records_per_slur"] = slurs > 0 ? static_cast<double>(records) / slurs : 0;
}

BENCHMARK(BM_WholeDocumentAnalyze)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentCreateSlurs)->Apply(qdbench::WithSpread);

}  // namespace
