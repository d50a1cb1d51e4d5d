// Process extracted parts over a large score (40 staves, 500 measures, four
// layers) through Engine, against its floor.
//
// BM_WholeDocumentProcessParts: Process extracted parts with the options'
//   defaults (voice line 1 from the top, layers 3 and 4 ignored, every
//   "More ..." option at its default) over the whole score, whose layers 1
//   and 2 hold notes, chords and rests, so that every step keeps one note,
//   the other parts become rests, the rests merge and layers move.
// The floor loads what the tool loads and saves what it saves, through the
//   same host calls in the same order: layers 1 and 2 of every staff and
//   measure (the tool ignores layers 3 and 4 and never loads them), each
//   loaded once, saved holding the entries the tool leaves in it (taken from
//   one untimed run: the store's cost of the changed cells and of their undo
//   copies is the output's), its entries re-chained once after the save (the
//   rule re-chains every saved frame: one entry record read per entry that
//   has a successor), and freed, inside one edit block. Once a measure it
//   brings the smart-shape cache up to date and reads the measure's
//   attributes (the rest optimiser needs its time signature), and in each
//   staff's measure the run leaves empty it searches for the hairpins and
//   measure expressions the staff loses there. What the floor
//   cannot do is the tool's own: the time steps, the steps, the rest
//   optimiser, the staff spec, key and smart shapes it asks per staff and
//   measure, its merges, moves and deletions of entries.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. Counters: each side's times and
// their ratio (goal: at most 1.3), and the frames each side loaded and saved
// in one run (the tool loads each frame once), and `result_digest`, a
// fingerprint of the music one run leaves. The program defaults to 6
// repetitions, reporting only the aggregates; command-line flags override
// both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/entry_frames.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "model/smart_shapes.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "tools/parts/process_parts.h"

namespace {

constexpr int kLoadedLayers = 2;  // layers 3 and 4 are ignored by default

// 40 staves, 500 measures of 4/4, four layers: chords of two and three
// notes, single notes and a rest, moving with staff, measure and layer;
// every sixth measure of a layer is a whole rest. Every case leaves it as it
// found it.
void LargeScore() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m + layer) % 7);
    return (m + layer) % 6 == 0 ? std::vector<EXENTRY>{MakeRest(4096)}
                                : std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d), MakeNote(d + 2)}),
                                                       MakeEntry(512, {MakeNote(d + 1)}), MakeRest(512),
                                                       MakeEntry(1024, {MakeNote(d - 3), MakeNote(d), MakeNote(d + 4)}),
                                                       MakeEntry(1024, {MakeNote(d + 1)})};
  });
  qdbench::PluginStartedOnTheDocument();
}

void ProcessEveryPart() {
  TFMisc run;
  qdbench::OptionDefaults(kUtilityProcessParts, run.OptionValues);
  qdbench::OptionDefaults(kUtilityMore28, run.ExtraValues[0]);
  run.Engine(kUtilityProcessParts, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

// The entries the tool leaves in each frame it saves, by slot, measure and
// layer, from one untimed run (then undone).
class ToolOutput {
 public:
  void Take() {
    ProcessEveryPart();
    frames_.assign(static_cast<size_t>(testkit::kLargeScoreStaves * testkit::kLargeScoreMeasures * kLoadedLayers), {});
    for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
      for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
        for (int layer = 0; layer < kLoadedLayers; ++layer) {
          EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                         static_cast<int16_t>(layer), 1, kVersionCurrent);
          if (frame == nullptr) continue;
          Of(slot, m, layer).assign(frame->entries, frame->entries + frame->entryCount);
          FX_FreeTGF(frame, kVersionCurrent);
        }
    qdbench::UndoAndForget();
  }
  const std::vector<EXENTRY>& Of(int slot, int measure, int layer) const {
    return frames_[Index(slot, measure, layer)];
  }
  // Whether the run leaves the staff's measure without entries in any layer
  // it loads (then it deletes the staff's hairpins and expressions there).
  bool LeftEmpty(int slot, int measure) const {
    for (int layer = 0; layer < kLoadedLayers; ++layer)
      if (!Of(slot, measure, layer).empty()) return false;
    return true;
  }
  // A fingerprint of that music (FNV-1a over every frame's entries, entry
  // numbers aside, cut to 48 bits so that a counter holds it exactly): the
  // same before and after a change to the tool's speed.
  double Digest() const {
    uint64_t hash = 1469598103934665603ull;
    for (std::vector<EXENTRY> entries : frames_) {
      for (EXENTRY& e : entries) e.entryNumber = 0;  // numbers differ from run to run
      const auto* bytes = reinterpret_cast<const unsigned char*>(entries.data());
      for (size_t i = 0; i < entries.size() * sizeof(EXENTRY); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
      hash = (hash ^ entries.size()) * 1099511628211ull;
    }
    return static_cast<double>(hash & ((uint64_t{1} << 48) - 1));
  }

 private:
  std::vector<EXENTRY>& Of(int slot, int measure, int layer) { return frames_[Index(slot, measure, layer)]; }
  static size_t Index(int slot, int measure, int layer) {
    return static_cast<size_t>(((measure - 1) * testkit::kLargeScoreStaves + slot - 1) * kLoadedLayers + layer);
  }
  std::vector<std::vector<EXENTRY>> frames_;
};

// The floor: the frames the tool loads and saves, in the walk's order, each
// saved as the tool leaves it and re-chained once.
void LoadSaveTheToolsFrames(const ToolOutput& output) {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  // Each slot's staff, asked once a run as the walk asks it.
  std::array<int, testkit::kLargeScoreStaves + 1> staffOf{};
  for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
    staffOf[static_cast<size_t>(slot)] = FX_SlotToInst(static_cast<int16_t>(slot), 0, kVersionCurrent);
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    // Once a measure: the smart-shape cache brought up to date (the rule
    // refreshes it for every staff's measure) and the measure's attributes
    // (the rest optimiser's time signature).
    SmS.Update(m, m);
    EDTMeasureSpec spec{};
    fx_loadmeasurespec(static_cast<short>(m), spec);
    benchmark::DoNotOptimize(spec);
    for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot) {
      for (int layer = 0; layer < kLoadedLayers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                       static_cast<int16_t>(layer), 1, kVersionCurrent);
        if (frame == nullptr) continue;
        const std::vector<EXENTRY>& left = output.Of(slot, m, layer);
        const auto count = static_cast<int16_t>(left.size());
        if (count > frame->entryCount)
          FX_InsertEXENTRY(frame, frame->entryCount, static_cast<int16_t>(count - frame->entryCount), kVersionCurrent);
        std::copy(left.begin(), left.end(), frame->entries);
        frame->entryCount = count;
        FX_SaveTGF(frame, kVersionCurrent);
        VerifyEntries(frame, 0);
        FX_FreeTGF(frame, kVersionCurrent);
      }
      // A measure left empty loses the staff's hairpins and expressions
      // there: both are searched for.
      if (!output.LeftEmpty(slot, m)) continue;
      const int staff = staffOf[static_cast<size_t>(slot)];
      SmS.DeleteHairpins(staff, m);
      EREGION region{};
      region.start.slot = static_cast<int16_t>(slot);
      region.start.measure = static_cast<int16_t>(m);
      region.end.slot = static_cast<int16_t>(slot);
      region.end.measure = static_cast<int16_t>(m);
      region.end.position = kEndOfMeasure;
      ClearScoreExpressions(m, m, region, staff, false, true);
    }
  }
  FX_EndFinaleEdit(kVersionCurrent);
}

// The frames one run loads and saves, the run then undone.
qdbench::FrameTally CountFrames(const std::function<void()>& run) {
  qdbench::FrameTally tally = qdbench::TallyFrames(run);
  qdbench::UndoAndForget();
  return tally;
}

void BM_WholeDocumentProcessParts(benchmark::State& state) {
  qdbench::BuiltOnce(LargeScore);
  ToolOutput output;
  output.Take();
  const auto floorSide = [&output] { LoadSaveTheToolsFrames(output); };
  const qdbench::FrameTally tool = CountFrames(ProcessEveryPart);
  const qdbench::FrameTally floor = CountFrames(floorSide);
  qdbench::WholeScoreAgainstTheFloor(state, ProcessEveryPart, floorSide);
  state.counters["tool_loads"] = tool.loads;
  state.counters["tool_distinct_loads"] = static_cast<double>(tool.loaded.size());
  state.counters["tool_saves"] = tool.saves;
  state.counters["floor_loads"] = floor.loads;
  state.counters["floor_saves"] = floor.saves;
  state.counters["result_digest"] = output.Digest();
}

BENCHMARK(BM_WholeDocumentProcessParts)->Apply(qdbench::WithSpread);

}  // namespace
