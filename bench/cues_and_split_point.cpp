// Add Cue Notes and Smart Split Point over a large score (40 staves, 500
// measures of 4/4) through Engine, each against the floor derived from its
// run (support/derived_floor.h): every frame and record it reads read once,
// every frame and record it leaves changed written once as it leaves it.
//
// BM_SmartSplitPoint: Smart Split Point with its defaults over the first two
//   staves, whose four layers hold chords spanning the middle of the
//   keyboard. Every measure is tidied (each layer's rest joins the note
//   before it) and saved, and both staves' time steps are built; each step
//   tries to give its outer note to the other staff, but in this score every
//   attempt ends at one of the move's checks, so no note changes staff.
// BM_AddCueNotes: Add Cue Notes of layer 1 of staff 1 into layer 4 of staves
//   2 to 11, over all 500 measures (a label, clefs, shapes, chords and
//   expressions copied as the defaults say); `size_records_made` counts the
//   size records it makes, one per cue entry ('edAS').
// `result_digest` fingerprints the music a run leaves (entry numbers aside).
// Both sides are timed the same way, in alternating order, and undone
// (untimed) after each run. Goals: a ratio of at most 2 each.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

constexpr int kCueDestinations = 10;
constexpr int16_t kCueLayer = 3;
constexpr int kLayers = 4;

// Chords of two and three notes, a single note and a rest moving with staff,
// measure and layer; layer 4 left empty for the cues.
void LargeScore() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    if (layer == kCueLayer) return std::vector<EXENTRY>{};
    const auto d = static_cast<int16_t>((staff + m + layer) % 7 - 4);
    return std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d - 6), MakeNote(d + 2)}),
                                MakeEntry(1024, {MakeNote(d + 1)}), MakeRest(1024),
                                MakeEntry(1024, {MakeNote(d - 5), MakeNote(d), MakeNote(d + 9)})};
  });
  qdbench::PluginStartedOnTheDocument();
}

void Select(int firstSlot, int lastSlot) {
  EREGION region{};
  region.start = {0, static_cast<int16_t>(firstSlot), 1, 0};
  region.end = {0, static_cast<int16_t>(lastSlot), static_cast<int16_t>(testkit::kLargeScoreMeasures), 0x7FFFFFFF};
  finale_standin::SetSelection(region);
}

void SplitTheFirstTwoStaves() {
  Select(1, 2);
  TFMisc run;
  qdbench::OptionDefaults(kUtilitySmartSplitPoint, run.OptionValues);
  run.Engine(kUtilitySmartSplitPoint, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

void CueIntoTenStaves() {
  Select(1, 1);
  TFMisc run;
  qdbench::OptionDefaults(kUtilityAddCueNotes, run.OptionValues);
  run.ListSelection.assign(testkit::kLargeScoreStaves, 0);
  for (int row = 1; row <= kCueDestinations; ++row) run.ListSelection[static_cast<size_t>(row)] = 1;
  run.Engine(kUtilityAddCueNotes, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

// A fingerprint of the music a run leaves in the first `staves` staves (FNV-1a
// over every cell's entries, cut to 48 bits so that a counter holds it
// exactly): the same before and after a change to the tool's speed.
double DigestAfter(const std::function<void()>& run, int staves) {
  run();
  uint64_t hash = 1469598103934665603ull;
  for (int16_t m = 1; m <= testkit::kLargeScoreMeasures; ++m)
    for (int16_t staff = 1; staff <= staves; ++staff)
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        std::vector<EXENTRY> entries = finale_standin::GetCell(staff, m, layer);
        for (EXENTRY& e : entries) e.entryNumber = 0;  // numbers differ from run to run
        const auto* bytes = reinterpret_cast<const unsigned char*>(entries.data());
        for (size_t i = 0; i < entries.size() * sizeof(EXENTRY); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
        hash = (hash ^ entries.size()) * 1099511628211ull;
      }
  qdbench::UndoAndForget();
  return static_cast<double>(hash & ((uint64_t{1} << 48) - 1));
}

void BM_SmartSplitPoint(benchmark::State& state) {
  qdbench::BuiltOnce(LargeScore);
  qdbench::AgainstItsRun(state, SplitTheFirstTwoStaves);
  state.counters["result_digest"] = DigestAfter(SplitTheFirstTwoStaves, 2);
  state.SetLabel("floor: derived from the run");
}

void BM_AddCueNotes(benchmark::State& state) {
  qdbench::BuiltOnce(LargeScore);
  qdbench::RecordChanges records;
  CueIntoTenStaves();
  records.Compare();
  qdbench::UndoAndForget();
  qdbench::AgainstItsRun(state, CueIntoTenStaves);
  state.counters["size_records_made"] = records.Made(kTagEntrySize);
  state.counters["result_digest"] = DigestAfter(CueIntoTenStaves, kCueDestinations + 1);
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_SmartSplitPoint)->Apply(qdbench::WithSpread);
BENCHMARK(BM_AddCueNotes)->Apply(qdbench::WithSpread);

}  // namespace
