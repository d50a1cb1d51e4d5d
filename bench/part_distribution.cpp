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
// The floor loads every frame the run loads, once, and saves the ones the
//   run saves, unchanged, through the same host calls, inside one edit block.
//   Goal: at most 2. Besides planning and the extraction, the run reads the
//   measures that hold markings again to remove them; the dynamics
//   alignment (after each region, and phrase by phrase at the end of the
//   group) reads a target's frames only where a run of empty measures could
//   part two of its dynamics: here none, as the score holds no dynamics.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run; the run leaves an undo step
// per step and per dynamics alignment, which are all taken back. Counters:
// each side's times and their ratio, the frames the run loaded (every call
// and distinct) and saved, and the music edits it typed (none).
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>
#include <win_standin.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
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
  while (Plugin.PartDistribution != nullptr) HandlePartDistributionStep();
}

// The keys the run typed reach Finale (Ctrl+A among them), and every undo
// step it left but the last is taken back; the comparison takes that one.
size_t stepsBefore = 0;
void Settle() {
  win_standin::Pump();
  while (finale_standin::DoneUndoSteps() > stepsBefore + 1) finale_standin::Undo();
}

qdbench::FrameTally tool;
std::vector<std::tuple<int, int, int>> floorFrames;  // (measure, slot, layer)

// Each frame the run loads, loaded once measure by measure, the ones it
// saves written back unchanged.
void LoadSaveTheRunsFrames() {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (const auto& [measure, slot, layer] : floorFrames) {
    EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(measure),
                                   static_cast<int16_t>(layer), 1, kVersionCurrent);
    if (frame == nullptr) continue;
    benchmark::DoNotOptimize(frame->entryCount);
    if (tool.saved.count({slot, measure, layer}) != 0) FX_SaveTGF(frame, kVersionCurrent);
    FX_FreeTGF(frame, kVersionCurrent);
  }
  FX_EndFinaleEdit(kVersionCurrent);
}

void BM_GroupDistributedInPlace(benchmark::State& state) {
  qdbench::BuiltOnce(LargeScore);
  SelectTheGroup();
  stepsBefore = finale_standin::DoneUndoSteps();
  const size_t editsBefore = finale_standin::MusicEdits().size();
  tool = qdbench::TallyFrames(DistributeInPlace);
  floorFrames.clear();
  for (const auto& [slot, measure, layer] : tool.loaded) floorFrames.emplace_back(measure, slot, layer);
  std::sort(floorFrames.begin(), floorFrames.end());
  const size_t edits = finale_standin::MusicEdits().size() - editsBefore;
  Settle();
  qdbench::UndoAndForget();
  qdbench::AgainstTheFloor(state, {.floor = LoadSaveTheRunsFrames,
                                   .tool = DistributeInPlace,
                                   .beforeEach =
                                       [] {
                                         SelectTheGroup();
                                         stepsBefore = finale_standin::DoneUndoSteps();
                                       },
                                   .afterEach = Settle});
  state.counters["tool_loads"] = tool.loads;
  state.counters["tool_distinct_loads"] = static_cast<double>(tool.loaded.size());
  state.counters["tool_saves"] = tool.saves;
  state.counters["tool_distinct_saves"] = static_cast<double>(tool.saved.size());
  state.counters["music_edits"] = static_cast<double>(edits);
}

BENCHMARK(BM_GroupDistributedInPlace)->Apply(qdbench::WithSpread);

}  // namespace
