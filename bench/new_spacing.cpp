// New Spacing over the large score (40 staves, 500 measures, four layers;
// layer 1 four quarter notes a measure, the second hidden, and every tenth
// measure a half note that overflows it), with options 2 and 4 off and 13
// on, through Engine on a host that runs Finale's spacing inside the
// command, against its floor:
//
// BM_WholeDocumentNewSpacing: three passes over every frame, as the run's
//   three walks (Shift Lyrics' walk, then the first and the second step),
//   all inside one edit block. The first saves nothing (no lyrics). The
//   second reads each measure's duration (the overflow rule needs it) and
//   writes what the first step leaves: layer 1 of every staff and measure
//   as that step saves it (the hidden note shown, the overflowing notes
//   squeezed) and a tuplet for each overflowing note. The third writes what
//   the second step leaves: layer 1 as it was before the run, each of those
//   tuplets deleted. What the steps write is taken from one untimed run of
//   the tool, seen at the end of its first step.
// Both sides are timed the same way, in alternating order, and undone after
// each run. Counters: each side's times and their ratio (goal: at most 1.3).
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <optional>
#include <utility>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "tools/seat_table.h"
#include "tools/spacing/new_spacing/walk.h"

namespace {

namespace fs = finale_standin;

constexpr int kOverflowEvery = 10;
constexpr int kMelismasFirst = 2;
constexpr int kBeatOneFirst = 4;
constexpr int kHiddenAsVisible = 13;
constexpr int kIntegratedHost = 2025;

void SpacingScore() {
  using fs::MakeEntry;
  using fs::MakeNote;
  using fs::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m) % 7 - 6);
    if (layer != 0) return std::vector<EXENTRY>{};
    if (m % kOverflowEvery == 0)
      return std::vector<EXENTRY>{MakeRest(3072), MakeEntry(2048, {MakeNote(d)})};
    return std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d)}, kEntryHidden),
                                MakeEntry(1024, {MakeNote(static_cast<int16_t>(d - 1))}),
                                MakeEntry(1024, {MakeNote(static_cast<int16_t>(d - 2))})};
  });
  qdbench::PluginStartedOnTheDocument();
}

void NewSpacingRun() {
  TFMisc run;
  Host.FinaleVersion = kIntegratedHost;
  for (int field = 0; field < DialogFieldCount(kUtilityNewSpacing); ++field) {
    const TDialogField& f = Dialog[static_cast<size_t>(kUtilityNewSpacing)][static_cast<size_t>(field)];
    run.OptionValues[field].Value = f.Defaults[0];
  }
  run.OptionValues[kMelismasFirst].Value = 0;
  run.OptionValues[kBeatOneFirst].Value = 0;
  run.OptionValues[kHiddenAsVisible].Value = 1;
  fs::SetSelection(fs::DocumentRegion());
  run.Engine(kUtilityNewSpacing, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

constexpr int kStaves = testkit::kLargeScoreStaves;
constexpr int kMeasures = testkit::kLargeScoreMeasures;
constexpr int kLayers = testkit::kLargeScoreLayers;

// The tuplets on the entries of layer 1, by entry.
using Tuplets = std::vector<std::pair<int32_t, EDTTuplet2005>>;
Tuplets LayerOneTuplets() {
  Tuplets tuplets;
  for (int staff = 1; staff <= kStaves; ++staff)
    for (int m = 1; m <= kMeasures; ++m)
      for (const EXENTRY& entry : fs::GetCell(static_cast<int16_t>(staff), static_cast<int16_t>(m), 0)) {
        EDTTuplet2005 tuplet{};
        if ((entry.flags & kEntryHasTuplets) != 0 && fx_loadtuplet(entry.entryNumber, 0, tuplet))
          tuplets.emplace_back(entry.entryNumber, tuplet);
      }
  return tuplets;
}

// What the first step leaves (its frames and the tuplets it adds) and what
// the second leaves (the frames as they were before the run), from one
// untimed run of the tool whose first step's end is seen by a copy of its
// seat.
struct StepsWrite {
  std::optional<qdbench::ScoreFrames> firstEnd;
  Tuplets tuplets;
  std::optional<qdbench::FramesAsLeft> first, second;
};
StepsWrite& Steps() {
  static StepsWrite steps;
  return steps;
}
void SeeTheFirstStepEnd(TMiscKernel& run, bool failed) {
  if (!run.State<NewSpacingState>().step2) {
    Steps().firstEnd.emplace();
    Steps().tuplets = LayerOneTuplets();
  }
  NewSpacingSeat().stepEnd(run, failed);
}
void TakeWhatTheStepsWrite() {
  std::vector<ToolSeat> seats(ToolSeatTable().begin(), ToolSeatTable().end());
  for (ToolSeat& seat : seats)
    if (seat.utility == kUtilityNewSpacing) seat.stepEnd = SeeTheFirstStepEnd;
  const qdbench::ScoreFrames before;
  RegisterToolSeats(seats);
  NewSpacingRun();
  RegisterToolSeats(ToolSeatTable());
  qdbench::UndoAndForget();
  StepsWrite& steps = Steps();
  steps.first.emplace(before, *steps.firstEnd);
  steps.second.emplace(*steps.firstEnd, before);
  steps.firstEnd.reset();
}

// One pass of the floor: every frame loaded, layer 1 saved as `written`
// leaves it (none when null), each frame freed; per measure its duration
// first when `durations`.
void Pass(const qdbench::FramesAsLeft* written, bool durations) {
  for (int m = 1; m <= kMeasures; ++m) {
    if (durations) benchmark::DoNotOptimize(FX_GetMeasureDuration(0, static_cast<int16_t>(m), kVersionCurrent));
    for (int slot = 1; slot <= kStaves; ++slot)
      for (int layer = 0; layer < kLayers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                       static_cast<int16_t>(layer), 1, kVersionCurrent);
        if (frame == nullptr) continue;
        benchmark::DoNotOptimize(frame->entryCount);
        if (written != nullptr && layer == 0) {
          written->Into(frame);
          FX_SaveTGF(frame, kVersionCurrent);
        }
        FX_FreeTGF(frame, kVersionCurrent);
      }
  }
}

void ThreeWalks() {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  Pass(nullptr, false);
  Pass(&*Steps().first, true);
  for (const auto& [entry, tuplet] : Steps().tuplets) fx_savetuplet(entry, 0, tuplet);
  Pass(&*Steps().second, false);
  for (const auto& [entry, tuplet] : Steps().tuplets) fx_deleteentrydetail(kTagTuplet, entry, 0);
  FX_EndFinaleEdit(kVersionCurrent);
}

void BM_WholeDocumentNewSpacing(benchmark::State& state) {
  qdbench::BuiltOnce(SpacingScore);
  TakeWhatTheStepsWrite();
  qdbench::WholeScoreAgainstTheFloor(state, NewSpacingRun, ThreeWalks);
}
BENCHMARK(BM_WholeDocumentNewSpacing)->Apply(qdbench::WithSpread);

}  // namespace
