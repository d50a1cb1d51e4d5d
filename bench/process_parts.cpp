// Process extracted parts over a large score (40 staves, 500 measures, four
// layers) through Engine, against the floor derived from its run
// (support/derived_floor.h): every frame and record it reads read once,
// every frame and record it leaves changed written once as it leaves it,
// every record it removes deleted.
//
// BM_WholeDocumentProcessParts: Process extracted parts with the options'
//   defaults (voice line 1 from the top, layers 3 and 4 ignored, every
//   "More ..." option at its default) over the whole score, whose layers 1
//   and 2 hold notes, chords and rests, so that every step keeps one note,
//   the other parts become rests, the rests merge and layers move.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. Counters: each side's times and
// their ratio (goal: at most 1.3), and `result_digest`, a
// fingerprint of the music one run leaves. The program defaults to 6
// repetitions, reporting only the aggregates; command-line flags override
// both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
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

void BM_WholeDocumentProcessParts(benchmark::State& state) {
  qdbench::BuiltOnce(LargeScore);
  ToolOutput output;
  output.Take();
  qdbench::AgainstItsRun(state, ProcessEveryPart);
  state.counters["result_digest"] = output.Digest();
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_WholeDocumentProcessParts)->Apply(qdbench::WithSpread);

}  // namespace
