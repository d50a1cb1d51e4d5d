// Explode to Layers and Combine Rhythms and Pitches over a large score (40
// staves, 500 measures) through Engine, against their floors.
//
// BM_WholeDocumentExplodeToLayers: Explode to Layers with its defaults (two
//   voices in layers 1 and 2 of the source staff, rests joined) on every
//   staff, whose layer 1 holds two-note chords, single notes and a rest and
//   whose layers 2 to 4 are empty.
//   Floor: the check that no destination holds music, which must see every
//   measure before anything changes: layer 2 of every staff and measure
//   loaded. Then every frame of layers 1 to 4 loaded; layers 1 and 2 (the
//   voices) written as the tool leaves them, the source's entries deleted
//   and the voice's entries inserted; layers 3 and 4 saved unchanged
//   (joining rests saves the four layers of a staff whose rests it joined:
//   every measure here has one).
// BM_CombineTwoStaves: Combine Rhythms and Pitches with its defaults on the
//   score's top two staves, the first one's pitches on the second one's
//   rhythm. Floor: layer 1 of both staves loaded measure by measure, the
//   second one's written as the tool leaves it.
// Both sides are timed the same way, in alternating order, and undone
// (untimed) after each run; the ratio's goal is at most 1.3.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

// Layer 1 of every staff: a chord of two, a note, a rest and a chord of two,
// quarters; the other layers empty.
void ChordScore() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    if (layer != 0) return std::vector<EXENTRY>{};
    const auto d = static_cast<int16_t>((staff + m) % 7);
    return std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d), MakeNote(d + 2)}), MakeEntry(1024, {MakeNote(d + 1)}),
                                MakeRest(1024), MakeEntry(1024, {MakeNote(d - 3), MakeNote(d)})};
  });
  qdbench::PluginStartedOnTheDocument();
}

void Run(int utility) {
  TFMisc run;
  qdbench::OptionDefaults(utility, run.OptionValues);
  run.Engine(utility, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

using Frame = std::tuple<int, int, int>;  // slot, measure, layer
using FrameOutput = std::map<Frame, std::vector<EXENTRY>>;

// The entries one run of a utility leaves in the frames `kept` names, read
// back after it; the run is then undone (all untimed).
FrameOutput OutputOf(int utility, const std::function<bool(int slot, int measure, int layer)>& kept) {
  Run(utility);
  FrameOutput output;
  for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
    for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
      for (int layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
        if (!kept(slot, m, layer)) continue;
        EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                       static_cast<int16_t>(layer), 1, kVersionCurrent);
        if (frame == nullptr) continue;
        output[{slot, m, layer}].assign(frame->entries, frame->entries + frame->entryCount);
        FX_FreeTGF(frame, kVersionCurrent);
      }
  qdbench::UndoAndForget();
  return output;
}

// Replaces the entries of a loaded frame by `entries`: the frame's own
// deleted, the new ones inserted and filled (numbered when saved).
void ReplaceEntries(EXTGF2005a* frame, const std::vector<EXENTRY>& entries) {
  if (frame->entryCount > 0) FX_DeleteEXENTRY(frame, 0, frame->entryCount, kVersionCurrent);
  FX_InsertEXENTRY(frame, 0, static_cast<int16_t>(entries.size()), kVersionCurrent);
  for (size_t k = 0; k < entries.size(); ++k) {
    frame->entries[k] = entries[k];
    frame->entries[k].entryNumber = 0;
  }
}

void LoadAndFree(int slot, int m, int layer) {
  EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m), static_cast<int16_t>(layer), 1,
                                 kVersionCurrent);
  if (frame == nullptr) return;
  benchmark::DoNotOptimize(frame->entryCount);
  FX_FreeTGF(frame, kVersionCurrent);
}

void ExplodeFloor(const FrameOutput& voices) {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
    for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) LoadAndFree(slot, m, 1);
  for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
    for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
      for (int layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                       static_cast<int16_t>(layer), 1, kVersionCurrent);
        if (frame == nullptr) continue;
        if (const auto voice = voices.find({slot, m, layer}); voice != voices.end())
          ReplaceEntries(frame, voice->second);
        FX_SaveTGF(frame, kVersionCurrent);
        FX_FreeTGF(frame, kVersionCurrent);
      }
  FX_EndFinaleEdit(kVersionCurrent);
}

void BM_WholeDocumentExplodeToLayers(benchmark::State& state) {
  qdbench::BuiltOnce(ChordScore);
  finale_standin::SetSelection(finale_standin::DocumentRegion());
  const FrameOutput voices = OutputOf(kUtilityExplodeToLayers, [](int, int, int layer) { return layer < 2; });
  qdbench::WholeScoreAgainstTheFloor(state, [] { Run(kUtilityExplodeToLayers); }, [&voices] { ExplodeFloor(voices); });
}

void BM_CombineTwoStaves(benchmark::State& state) {
  qdbench::BuiltOnce(ChordScore);
  EREGION two = finale_standin::DocumentRegion();
  two.start.slot = 1;
  two.end.slot = 2;
  finale_standin::SetSelection(two);
  const FrameOutput rhythm =
      OutputOf(kUtilityCombineRhythmsAndPitches, [](int slot, int, int layer) { return slot == 2 && layer == 0; });
  // Measure by measure, the pitch staff's frame, then the rhythm staff's,
  // written as the tool leaves it: the same entries, their notes replaced.
  auto floor = [&rhythm] {
    FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
    for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
      LoadAndFree(1, m, 0);
      EXTGF2005a* frame = FX_LoadTGF(0, 2, static_cast<int16_t>(m), 0, 1, kVersionCurrent);
      if (frame == nullptr) continue;
      const std::vector<EXENTRY>& out = rhythm.at({2, m, 0});
      for (int k = 0; k < frame->entryCount && static_cast<size_t>(k) < out.size(); ++k)
        frame->entries[k] = out[static_cast<size_t>(k)];
      FX_SaveTGF(frame, kVersionCurrent);
      FX_FreeTGF(frame, kVersionCurrent);
    }
    FX_EndFinaleEdit(kVersionCurrent);
  };
  qdbench::WholeScoreAgainstTheFloor(state, [] { Run(kUtilityCombineRhythmsAndPitches); }, floor);
}

BENCHMARK(BM_WholeDocumentExplodeToLayers)->Apply(qdbench::WithSpread);
BENCHMARK(BM_CombineTwoStaves)->Apply(qdbench::WithSpread);

}  // namespace
