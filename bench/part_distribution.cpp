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
// The floor loads every frame the run loads, once, measure by measure, and
//   saves the ones the run saves, through the same host calls, inside one
//   edit block: the frames the run changes (the extraction leaves every
//   entry of layer 1 asking for its accidentals to be checked again) saved
//   as one untimed run leaves them, since they are its output and the store
//   keeps their old bytes for undo, the others unchanged; each saved frame
//   re-chained once after its save (the extraction re-chains every frame it
//   saves: one entry record read per entry that has a successor, as in the
//   floor of Process extracted parts); the records the run changes or makes
//   besides the frames written as it leaves them (none here); and, once a
//   measure, what planning asks of it besides the frames: the frame holders
//   of the group's staves until one names a frame, and the measure's
//   expressions.
// Goal: at most 2, since the rule reads each frame three times (planning,
//   marking removal, extraction) and writes it once. The removal reads no
//   frame: planning has read every marking, and the deletion reads the
//   measures' expressions only (here none holds a marking).
//   The dynamics alignment (after each region, and phrase by phrase at the
//   end of the group) reads a target's frames only where a run of empty
//   measures could part two of its dynamics: here none, as the score holds
//   no dynamics.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run; the run leaves an undo step
// per step and per dynamics alignment, which are all taken back. Counters:
// each side's times and their ratio, the frames the run loaded (every call
// and distinct), saved and changed, the music edits it typed (none), and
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

// The keys the run typed reach Finale (Ctrl+A among them), and every undo
// step it left but the last is taken back; the comparison takes that one.
size_t stepsBefore = 0;
void Settle() {
  win_standin::Pump();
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

// What the floor does, taken from one untimed run of the tool: the frames it
// loads, in the floor's order, which of them it saves, and what it leaves in
// the frames and records it changes.
struct RunsFrames {
  std::vector<std::tuple<int, int, int>> loaded;  // (measure, slot, layer), each once
  std::vector<bool> saved;                        // by the index of `loaded`
  std::unique_ptr<qdbench::FramesAsLeft> asLeft;
  std::unique_ptr<qdbench::RecordChanges> records;
};
RunsFrames floorFrames;

// What planning asks of a measure besides its frames: whether any staff of
// the group holds music there (the frame holders, staff by staff, until one
// names a frame) and the measure's expressions, where the part markings are.
void ReadWhatPlanningAsksOfTheMeasure(int measure) {
  for (int staff = 1; staff <= kGroupStaves; ++staff) {
    std::array<int16_t, 6> holder{};
    if (!fx_loaddetail(kTagFrameHolder, staff, measure, holder.data(), sizeof holder, 0)) continue;
    if (std::any_of(holder.begin() + 2, holder.end(), [](int16_t frame) { return frame != 0; })) break;
  }
  for (int inci = 0;; ++inci) {
    EDTScoreExpressionWrap record{};
    if (!record.fxload(measure, inci)) break;
    benchmark::DoNotOptimize(record.getflag());
  }
}

// Each frame the run loads, loaded once measure by measure, the ones it
// saves written back as it leaves them and re-chained once; the records it
// changes besides.
void LoadSaveTheRunsFrames() {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  int lastMeasure = 0;
  for (size_t i = 0; i < floorFrames.loaded.size(); ++i) {
    const auto& [measure, slot, layer] = floorFrames.loaded[i];
    if (measure != lastMeasure) {
      ReadWhatPlanningAsksOfTheMeasure(measure);
      lastMeasure = measure;
    }
    EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(measure),
                                   static_cast<int16_t>(layer), 1, kVersionCurrent);
    if (frame == nullptr) continue;
    benchmark::DoNotOptimize(frame->entryCount);
    if (floorFrames.saved[i]) {
      floorFrames.asLeft->Into(frame);
      FX_SaveTGF(frame, kVersionCurrent);
      VerifyEntries(frame, 0);
    }
    FX_FreeTGF(frame, kVersionCurrent);
  }
  floorFrames.records->WriteAsLeft();
  FX_EndFinaleEdit(kVersionCurrent);
}

void BM_GroupDistributedInPlace(benchmark::State& state) {
  qdbench::BuiltOnce(LargeScore);
  SelectTheGroup();
  stepsBefore = finale_standin::DoneUndoSteps();
  const size_t editsBefore = finale_standin::MusicEdits().size();
  qdbench::FrameTally tool;
  size_t edits = 0;
  uint64_t digest = 0;
  floorFrames.records = std::make_unique<qdbench::RecordChanges>();
  floorFrames.asLeft = std::make_unique<qdbench::FramesAsLeft>([&] {
    tool = qdbench::TallyFrames(DistributeInPlace);
    edits = finale_standin::MusicEdits().size() - editsBefore;
    win_standin::Pump();
    floorFrames.records->CompareKeepingOutput();
    digest = GroupDigest();
  });
  // FramesAsLeft took the last step back; the others follow.
  while (finale_standin::DoneUndoSteps() > stepsBefore) finale_standin::Undo();
  floorFrames.loaded.clear();
  for (const auto& [slot, measure, layer] : tool.loaded) floorFrames.loaded.emplace_back(measure, slot, layer);
  std::sort(floorFrames.loaded.begin(), floorFrames.loaded.end());
  floorFrames.saved.clear();
  for (const auto& [measure, slot, layer] : floorFrames.loaded)
    floorFrames.saved.push_back(tool.saved.count({slot, measure, layer}) != 0);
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
  state.counters["frames_changed"] = floorFrames.asLeft->Count();
  state.counters["records_written"] = floorFrames.records->Written();
  state.counters["music_edits"] = static_cast<double>(edits);
  state.counters["result_digest"] = static_cast<double>(digest);
}

BENCHMARK(BM_GroupDistributedInPlace)->Apply(qdbench::WithSpread);

}  // namespace
