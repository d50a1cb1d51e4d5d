// Harmonics over a score of two-note chords (40 staves, 250 measures, four
// layers of four fifths each) against the floor: loading, saving and freeing
// every entry frame once through the same host calls inside one edit block.
//
// BM_WholeDocumentHarmonics: every fifth gets its diamond, its playback
//   records and its sounding pitch, added small and in parentheses, so every
//   frame goes through both passes. Both sides are timed the same way (wall
//   and CPU time), in alternating order, and undone (untimed) after each run.
//   Counters: each side's times and their ratio; the entry frames Harmonics
//   loads per frame of the score (goal: 2, one per pass, whatever the number
//   of entries: the second pass reads the stem side from its own frame
//   instead of loading the staff's layers per entry).
// BM_WholeDocumentHarmonicsAgainstItsOutput: the same run against a floor
//   that leaves what the run leaves and asks what its rule asks of Finale
//   besides: every frame loaded and saved holding the entries as the run
//   leaves them (the sounding notes added), the records the run makes and
//   changes (noteheads, playback, parentheses and their assignments) written
//   as it leaves them, and the accidental of every parenthesized note asked
//   once (FX_GetEntryMetrics2014, `metrics_calls`), as the parentheses' rule
//   asks it. Goal: <= 2 in instructions (callgrind).
// The program defaults to 6 repetitions, reporting only the aggregates;
// command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/reset.h>
#include <win_standin.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "frame/globals.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "tools/marks/harmonics/harmonics_kernel.h"

namespace {

constexpr int kStaves = 40;
constexpr int kMeasures = 250;
constexpr int kLayers = 4;
constexpr double kFrames = double{kStaves} * kMeasures * kLayers;

// The entry frames loaded, counted on the way to the stand-in.
PFX_LoadTGF realLoad = nullptr;
long loads = 0;
EXTGF2005a* CountingLoad(uint16_t list, int16_t slot, int16_t measure, int16_t layer, int16_t option, EVERSION v) {
  ++loads;
  return realLoad(list, slot, measure, layer, option, v);
}

// Built once; every case leaves it as it found it.
void ChordScore() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::ResetAllStandins();
  finale_standin::NewDocument(u"Harmonics");
  for (int s = 0; s < kStaves; ++s) finale_standin::AddStaff({});
  for (int m = 0; m < kMeasures; ++m) finale_standin::AddMeasure({});
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  for (int16_t staff = 1; staff <= kStaves; ++staff)
    for (int16_t m = 1; m <= kMeasures; ++m)
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        // D and A: a perfect fifth in C major, four quarters a layer.
        const auto d = static_cast<int16_t>(1 + (staff + m + layer) % 3 * 7 - 7);
        std::vector<EXENTRY> fifths(4, MakeEntry(1024, {MakeNote(d), MakeNote(static_cast<int16_t>(d + 4))}));
        finale_standin::SetCell(staff, m, layer, fifths);
      }
  Host.hMainWindow = finale_standin::MainWindow();
  Host.language = 0;
  Host.FinVersion = finale_standin::kDefaultHostVersion;
  Host.FinaleVersion = 2014;
  finale_standin::SetSelection(finale_standin::DocumentRegion());
  HMODULE host = GetModuleHandleW(nullptr);
  realLoad = reinterpret_cast<PFX_LoadTGF>(GetProcAddress(host, "FX_LoadTGF"));
  win_standin::PublishExport("FX_LoadTGF", reinterpret_cast<void*>(&CountingLoad));
}

// Fourths and fifths, playback prepared, the sounding pitch added at 60 % in
// parentheses.
void Harmonics() {
  HarmonicsKernel(4, kHarmonicsFourthsFifths, false, true, true, true, 60, false);
}

void BM_WholeDocumentHarmonics(benchmark::State& state) {
  ChordScore();
  Harmonics();
  qdbench::UndoAndForget();
  // The frames the tool's side loads, counted from its start to its end.
  double toolLoads = 0;
  std::optional<long> toolStart;
  qdbench::AgainstTheFloor(state, {.floor = [] { qdbench::LoadSaveEveryFrame(kStaves, kMeasures, kLayers); },
                                   .tool = Harmonics,
                                   .beforeTool = [&] { toolStart = loads; },
                                   .afterEach = [&] {
                                     if (toolStart) toolLoads += static_cast<double>(loads - *toolStart);
                                     toolStart.reset();
                                   }});
  state.counters["loads_per_frame"] = toolLoads / static_cast<double>(state.iterations()) / kFrames;
}

BENCHMARK(BM_WholeDocumentHarmonics)->Apply(qdbench::WithSpread);

// The entries of every frame as one run of the tool leaves them, by frame.
class FramesLeft {
 public:
  FramesLeft() : entries_(static_cast<size_t>(kFrames)) {}
  // Keeps the frames as they are now.
  void Keep() {
    for (int16_t staff = 1; staff <= kStaves; ++staff)
      for (int16_t m = 1; m <= kMeasures; ++m)
        for (int16_t layer = 0; layer < kLayers; ++layer) {
          EXTGF2005a* frame = FX_LoadTGF(0, staff, m, layer, 1, kVersionCurrent);
          if (frame == nullptr) continue;
          entries_[Index(staff, m, layer)].assign(frame->entries, frame->entries + frame->entryCount);
          FX_FreeTGF(frame, kVersionCurrent);
        }
  }
  // Writes them into a loaded frame; the run adds notes, never entries.
  void Into(EXTGF2005a* frame) const {
    const std::vector<EXENTRY>& left = entries_[Index(frame->slot, frame->measure, frame->layer)];
    if (left.size() != static_cast<size_t>(frame->entryCount)) throw std::logic_error("a frame of another length");
    std::copy(left.begin(), left.end(), frame->entries);
  }
  // One FX_GetEntryMetrics2014 for each entry whose last note the run added.
  long AskEveryAddedNote() const {
    long asked = 0;
    for (int16_t staff = 1; staff <= kStaves; ++staff)
      for (int16_t m = 1; m <= kMeasures; ++m)
        for (int16_t layer = 0; layer < kLayers; ++layer)
          for (const EXENTRY& entry : entries_[Index(staff, m, layer)]) {
            if (entry.noteCount < 3) continue;  // the fifth and its sounding note
            EEntryMetrics2014 metrics{};
            benchmark::DoNotOptimize(FX_GetEntryMetrics2014(staff, m, entry.entryNumber, &metrics, nullptr, 0,
                                                            kVersionCurrent));
            ++asked;
          }
    return asked;
  }

 private:
  static size_t Index(int staff, int measure, int layer) {
    return (static_cast<size_t>(measure - 1) * kStaves + static_cast<size_t>(staff - 1)) * kLayers +
           static_cast<size_t>(layer);
  }
  std::vector<std::vector<EXENTRY>> entries_;
};

void BM_WholeDocumentHarmonicsAgainstItsOutput(benchmark::State& state) {
  ChordScore();
  qdbench::RecordChanges records;
  FramesLeft frames;
  Harmonics();
  frames.Keep();
  records.CompareKeepingOutput();
  qdbench::UndoAndForget();
  long asked = 0;
  const qdbench::FloorWalk walk{.staves = kStaves,
                                .measures = kMeasures,
                                .layers = kLayers,
                                .saves = qdbench::EveryFrame,
                                .besides =
                                    [&] {
                                      records.WriteAsLeft();
                                      asked = frames.AskEveryAddedNote();
                                    },
                                .leaves = [&frames](EXTGF2005a* frame) { frames.Into(frame); }};
  qdbench::AgainstTheFloor(state, {.floor = [&walk] { qdbench::WalkTheFloor(walk); }, .tool = Harmonics});
  state.counters["metrics_calls"] = static_cast<double>(asked);
  state.counters["records_written"] = records.Written();
  state.SetLabel(
      "floor: every frame loaded and saved as left, the records written as left, each parenthesized note's "
      "metrics asked once");
}

BENCHMARK(BM_WholeDocumentHarmonicsAgainstItsOutput)->Apply(qdbench::WithSpread);

}  // namespace
