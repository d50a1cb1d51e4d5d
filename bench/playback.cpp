// The playback tool and Calculate Duration over the large score (40 staves,
// 500 measures, four layers) through Engine, against floors of the host calls
// they cannot do without, inside one edit block.
//
// BM_WholeDocumentPlaybackGo: "Go" with trills, staccato and duration
//   changes on (options 11, 24, 26) over a score without articulations:
//   every note gets its playback record ('edac'). The run walks the region
//   twice (the marking pass staff by staff, the entry pass measure by
//   measure). Floor: every frame loaded once per walk, saved in the first,
//   and one 'edac' record saved per note.
// BM_WholeDocumentCalculateDuration: Calculate Duration over the whole score,
//   which holds a tempo-tool record in every measure, every other one
//   relative to the tempo before it. Floor: every measure's tempo-tool
//   records and expressions read once (no scan of the list of tempo changes
//   per change).
// BM_CalculateDurationAgainstItsHostCalls: the same run against that floor
//   plus the other host calls the calculation makes once a measure: its
//   progress, and the measure's duration, without which no time is summed.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. Counters: each side's times and
// their ratio. The program defaults to 6 repetitions, reporting only the
// aggregates; command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <cstring>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "tools/playback/playback.h"

namespace {

constexpr EXTAG kTagTempoTool = MakeExtag('o', 't', 'A', 'C');
constexpr int kTempoToolSize = 12;

// The default large score, the plug-in started on it. Built once per case
// kind; every case leaves it as it found it.
void PlainScore() {
  testkit::BuildLargeScore();
  qdbench::PluginStartedOnTheDocument();
}

// The same score with a tempo-tool record at the start of every measure:
// quarter = 96 in odd measures, and 1.1 or 0.9 times the tempo before in
// even ones.
void TempoScore() {
  testkit::BuildLargeScore();
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    std::vector<uint8_t> bytes(kTempoToolSize, 0);
    const bool relative = m % 2 == 0;
    const int32_t value = relative ? (m % 4 == 0 ? 1100 : 900) : 96 * 4096 / 60;
    const uint16_t factor = relative ? 0 : 0x4000;
    const uint16_t flags = relative ? 1 : 0;
    std::memcpy(bytes.data() + 4, &value, sizeof value);
    std::memcpy(bytes.data() + 8, &factor, sizeof factor);
    std::memcpy(bytes.data() + 10, &flags, sizeof flags);
    finale_standin::PutRecord(kTagTempoTool, finale_standin::OtherKey(static_cast<uint16_t>(m)), bytes);
  }
  qdbench::PluginStartedOnTheDocument();
}

void PlaybackGo() {
  TFMisc run;
  const std::pair<int, int> options[] = {{11, 1}, {12, 1}, {13, 12}, {14, 10}, {15, 1}, {16, 1}, {18, 1},
                                         {19, 4}, {20, 1}, {24, 1}, {25, 48}, {26, 1}, {27, 70}};
  for (const auto& [field, value] : options) run.OptionValues[field].Value = value;
  run.Engine(kUtilityPlayback, 1, kPlaybackApply, true, true);
  FX_EndAllFinaleEdit();
}

// Two walks' loads, the first walk's saves, one playback record per note.
void PlaybackFloor() {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (int pass = 0; pass < 2; ++pass)
    for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
      for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
        for (int layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
          EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                         static_cast<int16_t>(layer), 1, kVersionCurrent);
          if (frame == nullptr) continue;
          if (pass == 0) {
            for (int i = 0; i < frame->entryCount; ++i) {
              EXENTRY& entry = frame->entries[i];
              if ((entry.flags & kEntryHasNotes) == 0) continue;
              for (int n = 0; n < entry.noteCount; ++n) {
                EDTPerformanceData record{};
                record.noteID = entry.notes[n].noteID;
                record.endChange = static_cast<int16_t>(-entry.actualDuration * 3 / 10);
                fx_saveentrydetail(kTagPerformanceData, entry.entryNumber, n, &record,
                                   static_cast<int>(sizeof record));
              }
              entry.flags |= kEntryHasPerformanceData;
            }
            FX_SaveTGF(frame, kVersionCurrent);
          }
          FX_FreeTGF(frame, kVersionCurrent);
        }
  FX_EndFinaleEdit(kVersionCurrent);
}

void CalculateDuration() {
  TFMisc run;
  run.Engine(kUtilityCalculateDuration, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

// Every measure's tempo-tool records and expressions read once, the first
// missing one included.
void TempoFloor() {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  std::vector<uint8_t> buffer(kTempoToolSize);
  EDTScoreExpression2009 expression{};
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    for (int inci = 0; fx_loadother(kTagTempoTool, m, inci, buffer.data(), kTempoToolSize); ++inci)
      benchmark::DoNotOptimize(buffer.data());
    for (short inci = 0; fx_loadscoreexpression2009(static_cast<short>(m), inci, expression); ++inci)
      benchmark::DoNotOptimize(expression);
  }
  FX_EndFinaleEdit(kVersionCurrent);
}

// The same, plus the host calls the calculation cannot do without beyond
// those records: the progress it reports measure by measure, and every
// measure's duration, read once.
void TempoAndMeasuresFloor() {
  TempoFloor();
  EREGION region = finale_standin::DocumentRegion();
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  FXMASSEDIT progress = FX_StartMassEdit(&region, testkit::kLargeScoreMeasures, kVersionCurrent);
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    FX_MassEditProgress(progress, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent);
    benchmark::DoNotOptimize(SafeGetMeasureDuration(0, static_cast<short>(m)));
  }
  FX_EndMassEdit(progress, 0, kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
}

void BM_WholeDocumentPlaybackGo(benchmark::State& state) {
  qdbench::BuiltOnce(PlainScore);
  qdbench::WholeScoreAgainstTheFloor(state, PlaybackGo, PlaybackFloor);
}

void BM_WholeDocumentCalculateDuration(benchmark::State& state) {
  qdbench::BuiltOnce(TempoScore);
  qdbench::WholeScoreAgainstTheFloor(state, CalculateDuration, TempoFloor);
}

void BM_CalculateDurationAgainstItsHostCalls(benchmark::State& state) {
  qdbench::BuiltOnce(TempoScore);
  qdbench::WholeScoreAgainstTheFloor(state, CalculateDuration, TempoAndMeasuresFloor);
}

BENCHMARK(BM_WholeDocumentPlaybackGo)->Apply(qdbench::WithSpread);
// A run takes a fraction of a millisecond: many runs per repetition keep
// the medians steady.
constexpr int kShortRunIterations = 50;
BENCHMARK(BM_WholeDocumentCalculateDuration)->Apply(qdbench::WithSpread)->Iterations(kShortRunIterations);
BENCHMARK(BM_CalculateDurationAgainstItsHostCalls)->Apply(qdbench::WithSpread)->Iterations(kShortRunIterations);

}  // namespace
