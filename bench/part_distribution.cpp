// Smart Distribution of grouped parts over an 8-staff group of the large
// score (500 measures of 4/4, four layers), stepped to its end, against its
// floor.
//
// BM_GroupDistributedInPlace: the first eight staves selected, no group row
//   chosen, so the selection is the group; no staff carries part markings,
//   so every target keeps its own staff's music and the whole run is done in
//   the first step after the tool keys, without Backspace, Ctrl+C or Ctrl+V.
//   The run is driven as Finale drives it: the menu command through Engine
//   (the first step: planning), then Finale's message loop, where the keys
//   the step typed reach Finale and the plug-in's timer has Finale invoke
//   the plug-in for the next step (the extraction), until the run has ended.
// The floor is derived from the run (support/derived_floor.h): every frame
//   and record it reads read once, every frame and record it leaves changed
//   written once as it leaves it (the extraction leaves every entry of
//   layer 1 asking for its accidentals to be checked again). Each invocation
//   of the plug-in is a piece of its own: across Finale's message loop the
//   plug-in can keep nothing it read, so the second step's reads of the
//   target frames planning read are the floor's too.
// Goal: at most 2, as for every tool that makes records. The marking
//   removal reads no frame: planning has read every marking, and the deletion reads the
//   measures' expressions only (here none holds a marking).
//   The dynamics alignment (after each region, and phrase by phrase at the
//   end of the group) reads a target's frames only where a run of empty
//   measures could part two of its dynamics: here none, as the score holds
//   no dynamics.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run; the tool's side includes
// Finale's message loop that brings the keys it typed to Finale and invokes
// the plug-in again. The run leaves an
// undo step per step and per dynamics alignment, which are all taken back.
// Counters: each side's times and their ratio, the floor's, the music edits
// it typed (none), and
// `result_digest`, a fingerprint of the music the run leaves in the group.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>
#include <testkit/linked_plugin.h>
#include <win_standin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/continuation.h"
#include "engine/misc_kernel.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/entry_frames.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/score_expression_wrap.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "tools/parts/part_distribution.h"

namespace {

constexpr int kGroupStaves = 8;

// The large score with one part a staff: layer 1 of every measure holds
// three single quarter notes and a quarter rest, moving with staff and
// measure; the other layers are empty. The plug-in is loaded and started
// as Finale starts it (its menu items, keyboard hook and timer in place),
// since each step after the first comes from Finale invoking it again.
void LargeScore() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m) % 7);
    return layer != 0 ? std::vector<EXENTRY>{}
                      : std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d + 2)}),
                                             MakeRest(1024), MakeEntry(1024, {MakeNote(d + 1)})};
  });
  testkit::StartLinkedPlugin();
  qdbench::PluginStartedOnTheDocument();
}

void SelectTheGroup() {
  EREGION group = finale_standin::DocumentRegion();
  group.start.slot = 1;
  group.end.slot = kGroupStaves;
  finale_standin::SetSelection(group);
}

// The menu command: the run's first step.
void DistributeInPlace() {
  TFMisc run;
  qdbench::OptionDefaults(kUtilitySmartDistribution, run.OptionValues);
  qdbench::OptionDefaults(kUtilityMore28, run.ExtraValues[0]);
  run.Engine(kUtilitySmartDistribution, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

// Every undo step the run left but the last is taken back; the comparison
// takes that one.
size_t stepsBefore = 0;
void Settle() {
  while (finale_standin::DoneUndoSteps() > stepsBefore + 1) finale_standin::Undo();
}

// A fingerprint of the music in the group's frames (entry numbers aside, as
// they differ from run to run).
uint64_t GroupDigest() {
  uint64_t hash = 1469598103934665603ull;
  for (int16_t m = 1; m <= testkit::kLargeScoreMeasures; ++m)
    for (int16_t staff = 1; staff <= kGroupStaves; ++staff)
      for (int16_t layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
        std::vector<EXENTRY> entries = finale_standin::GetCell(staff, m, layer);
        for (EXENTRY& e : entries) e.entryNumber = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(entries.data());
        for (size_t i = 0; i < entries.size() * sizeof(EXENTRY); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
        hash = (hash ^ entries.size()) * 1099511628211ull;
      }
  return hash;
}

// Time enough for every step: each step types the keypad "+" behind its
// keys, and the plug-in's timer has Finale invoke it again shortly after.
constexpr uint32_t kStepsMs = 5000;

// The first step, then Finale's message loop: the keys each step typed reach
// Finale (Ctrl+A among them) and Finale invokes the plug-in for each next
// step, until the run has ended. All of it is the run's work.
void DistributeAndPump() {
  DistributeInPlace();
  win_standin::Advance(kStepsMs);
}

void BM_GroupDistributedInPlace(benchmark::State& state) {
  qdbench::BuiltOnce(LargeScore);
  SelectTheGroup();
  stepsBefore = finale_standin::DoneUndoSteps();
  const size_t editsBefore = finale_standin::MusicEdits().size();
  DistributeAndPump();
  if (ContinuationPending()) {
    state.SkipWithError("the run did not end within its time");
    return;
  }
  const size_t edits = finale_standin::MusicEdits().size() - editsBefore;
  const uint64_t digest = GroupDigest();
  while (finale_standin::DoneUndoSteps() > stepsBefore) finale_standin::Undo();
  qdbench::UndoAndForget();
  qdbench::AgainstItsRun(state, DistributeAndPump,
                         {.beforeEach =
                              [] {
                                SelectTheGroup();
                                stepsBefore = finale_standin::DoneUndoSteps();
                              },
                          .afterEach = Settle});
  state.counters["music_edits"] = static_cast<double>(edits);
  state.counters["result_digest"] = static_cast<double>(digest);
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_GroupDistributedInPlace)->Apply(qdbench::WithSpread);

}  // namespace
