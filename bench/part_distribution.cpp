// Smart Distribution of grouped parts over an 8-staff group of the large
// score (500 measures of 4/4, four layers), stepped to its end, against its
// floor.
//
// BM_GroupDistributedInPlace: the first eight staves selected, no group row
//   chosen, so the selection is the group; no staff carries part markings,
//   so every target keeps its own staff's music and the whole run is done in
//   the first step after the tool keys, without Backspace, Ctrl+C or Ctrl+V.
//   The run is driven as Finale drives it: the menu command through Engine,
//   then one step per invocation until the run has ended.
// The floor is derived from the run (support/derived_floor.h): every frame
//   and record it reads read once, every frame and record it leaves changed
//   written once as it leaves it (the extraction leaves every entry of
//   layer 1 asking for its accidentals to be checked again).
// Goal: at most 2, since the rule reads each frame three times (planning,
//   marking removal, extraction) and writes it once. The removal reads no
//   frame: planning has read every marking, and the deletion reads the
//   measures' expressions only (here none holds a marking).
//   The dynamics alignment (after each region, and phrase by phrase at the
//   end of the group) reads a target's frames only where a run of empty
//   measures could part two of its dynamics: here none, as the score holds
//   no dynamics.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run; the tool's side includes the
// message pump that brings the keys it typed to Finale. The run leaves an
// undo step per step and per dynamics alignment, which are all taken back.
// Counters: each side's times and their ratio, the floor's, the music edits
// it typed (none), and
// `result_digest`, a fingerprint of the music the run leaves in the group.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>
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

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(nullptr, code, wParam, lParam); }

// The large score with one part a staff: layer 1 of every measure holds
// three single quarter notes and a quarter rest, moving with staff and
// measure; the other layers are empty. The plug-in's keyboard hook is in
// place, as the distribution needs one to be brought back after its keys.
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
  qdbench::PluginStartedOnTheDocument();
  Plugin.HookHandle =
      SetWindowsHookExW(WH_KEYBOARD, &PassOn, nullptr, GetWindowThreadProcessId(Host.hMainWindow, nullptr));
}

void SelectTheGroup() {
  EREGION group = finale_standin::DocumentRegion();
  group.start.slot = 1;
  group.end.slot = kGroupStaves;
  finale_standin::SetSelection(group);
}

// The menu command, then Finale's invocations until the run has ended.
void DistributeInPlace() {
  TFMisc run;
  qdbench::OptionDefaults(kUtilitySmartDistribution, run.OptionValues);
  qdbench::OptionDefaults(kUtilityMore28, run.ExtraValues[0]);
  run.Engine(kUtilitySmartDistribution, 1, 1, true, true);
  FX_EndAllFinaleEdit();
  while (TakeContinuation()) {
  }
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

// The run with the keys it typed reaching Finale (Ctrl+A among them): both
// are the run's work.
void DistributeAndPump() {
  DistributeInPlace();
  win_standin::Pump();
}

void BM_GroupDistributedInPlace(benchmark::State& state) {
  qdbench::BuiltOnce(LargeScore);
  SelectTheGroup();
  stepsBefore = finale_standin::DoneUndoSteps();
  const size_t editsBefore = finale_standin::MusicEdits().size();
  DistributeAndPump();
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
