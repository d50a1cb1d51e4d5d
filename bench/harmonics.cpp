// Harmonics over a score of two-note chords (40 staves, 250 measures, four
// layers of four fifths each) against the floor derived from its run
// (support/derived_floor.h): every frame and record it reads read once,
// every frame and record it leaves changed written once as it leaves it.
//
// BM_WholeDocumentHarmonics: every fifth gets its diamond, its playback
//   records and its sounding pitch, added small and in parentheses, so every
//   frame goes through both passes. Both sides are timed the same way (wall
//   and CPU time), in alternating order, and undone (untimed) after each run.
//   Counters: each side's times and their ratio; the entry frames Harmonics
//   loads per frame of the score (goal: 2, one per pass, whatever the number
//   of entries: the second pass reads the stem side from its own frame
//   instead of loading the staff's layers per entry).
// BM_WholeDocumentHarmonicsAgainstItsHostCalls: the same run against the
//   same derived floor plus what the rule asks of Finale besides the frames
//   and records: the accidental of every parenthesized note asked once
//   (FX_GetEntryMetrics2014, `metrics_calls`), as the parentheses' rule asks
//   it. Goal: <= 2 in instructions (callgrind).
// The program defaults to 6 repetitions, reporting only the aggregates;
// command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/reset.h>
#include <win_standin.h>

#include <optional>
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
  double toolRuns = 0;
  std::optional<long> toolStart;
  qdbench::AgainstItsRun(state, Harmonics,
                         {.beforeTool = [&] { toolStart = loads; },
                          .afterEach = [&] {
                            if (toolStart) {
                              toolLoads += static_cast<double>(loads - *toolStart);
                              ++toolRuns;
                            }
                            toolStart.reset();
                          }});
  state.counters["loads_per_frame"] = toolRuns > 0 ? toolLoads / toolRuns / kFrames : 0;
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_WholeDocumentHarmonics)->Apply(qdbench::WithSpread);

// The parenthesized notes one run of the tool leaves: the entries whose
// fifth got its sounding note, by staff and measure.
class ParenthesizedNotes {
 public:
  // Reads them from the frames as they are now.
  void Keep() {
    entries_.clear();
    for (int16_t staff = 1; staff <= kStaves; ++staff)
      for (int16_t m = 1; m <= kMeasures; ++m)
        for (int16_t layer = 0; layer < kLayers; ++layer) {
          EXTGF2005a* frame = FX_LoadTGF(0, staff, m, layer, 1, kVersionCurrent);
          if (frame == nullptr) continue;
          for (int i = 0; i < frame->entryCount; ++i)
            if (frame->entries[i].noteCount >= 3) entries_.push_back({staff, m, frame->entries[i].entryNumber});
          FX_FreeTGF(frame, kVersionCurrent);
        }
  }
  // One FX_GetEntryMetrics2014 for each: the parentheses' rule asks whether
  // the note shows an accidental.
  long AskEach() const {
    for (const Entry& entry : entries_) {
      EEntryMetrics2014 metrics{};
      benchmark::DoNotOptimize(
          FX_GetEntryMetrics2014(entry.staff, entry.measure, entry.number, &metrics, nullptr, 0, kVersionCurrent));
    }
    return static_cast<long>(entries_.size());
  }

 private:
  struct Entry {
    int16_t staff;
    int16_t measure;
    int32_t number;
  };
  std::vector<Entry> entries_;
};

void BM_WholeDocumentHarmonicsAgainstItsHostCalls(benchmark::State& state) {
  ChordScore();
  ParenthesizedNotes notes;
  Harmonics();
  notes.Keep();
  qdbench::UndoAndForget();
  long asked = 0;
  qdbench::AgainstItsRun(state, Harmonics, {.besides = [&] { asked = notes.AskEach(); }});
  state.counters["metrics_calls"] = static_cast<double>(asked);
  state.SetLabel("floor: derived from the run, and each parenthesized note's metrics asked once");
}

BENCHMARK(BM_WholeDocumentHarmonicsAgainstItsHostCalls)->Apply(qdbench::WithSpread);

}  // namespace
