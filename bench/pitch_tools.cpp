// Analyze and Custom Chord Styles over a large score (40 staves, 500
// measures) through Engine, each against the floor derived from its run
// (support/derived_floor.h): every frame and record the run reads read
// once, every frame and record it leaves changed written once as it leaves
// it.
//
// BM_WholeDocumentAnalyze: Analyze with its default options over the whole
//   score, whose layer 1 holds in every measure three quarters and a chord
//   of two: every eighth staff a moving line, the others holding their
//   pitch. Every pair of the 80 voices is compared step by step, across bar
//   lines; the moving lines meet in some parallels, marked with glissandi
//   and noteheads (`records_per_glissando` records a glissando). Every
//   table is built once a staff and measure.
// BM_ChordStylesEveryBeat: Custom Chord Styles, page "Bb-H-H#" with the
//   special names, over a chord symbol on every beat of every staff and
//   measure (80,000 chords; every fourth a B, renamed to H before its suffix),
//   with 1500 suffixes in the document. The suffixes are read once a run
//   into an index that serves every lookup. The renamed chords and their new
//   suffixes are the tool's output; `suffix_elements_made` and
//   `records_per_chord` count that output beyond the chords. Goal: at most 2.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. Counters: each side's times,
// their ratio, and what the tool wrote. The program defaults to 6
// repetitions, reporting only the aggregates; command-line flags override
// both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

namespace fs = finale_standin;

constexpr int kStaves = testkit::kLargeScoreStaves;
constexpr int kMeasures = testkit::kLargeScoreMeasures;
constexpr int kLayers = testkit::kLargeScoreLayers;
constexpr int kSuffixes = 1500;
constexpr int kLastLookedUpSuffix = 1999;  // the suffixes the rule searches for a name
constexpr int kChordSymbolFont = 4;        // 'pfdf' items
constexpr int kChordAlterationFont = 5;

void Host() {
  qdbench::PluginStartedOnTheDocument();
}

// Layer 1 of each staff: three quarters and a chord of two. Every eighth
// staff moves, by steps that depend on the staff and the measure; the others
// hold their pitch, as accompanying voices do, so that a finding is the
// exception and the run is mostly the comparing.
void AnalyzeScore() {
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    if (layer != 0) return std::vector<EXENTRY>{};
    const auto d = static_cast<int16_t>(staff % 7 - 3 - 7 * (staff % 3));
    const bool moving = staff % 8 == 1;
    const auto up = static_cast<int16_t>(moving ? 1 + (staff + m) % 3 : 0);
    const auto down = static_cast<int16_t>(moving ? 1 + (staff * m) % 2 : 0);
    return std::vector<EXENTRY>{fs::MakeEntry(1024, {fs::MakeNote(d)}), fs::MakeEntry(1024, {fs::MakeNote(d + up)}),
                                fs::MakeEntry(1024, {fs::MakeNote(d - down)}),
                                moving ? fs::MakeEntry(1024, {fs::MakeNote(d), fs::MakeNote(d + 4)})
                                       : fs::MakeEntry(1024, {fs::MakeNote(d - 4), fs::MakeNote(d)})};
  });
  Host();
}

// One quarter chord per beat in each layer 1, a chord symbol on every beat,
// and the document's suffixes.
void ChordScore() {
  testkit::BuildLargeScore([](int16_t, int16_t, int16_t layer) {
    if (layer != 0) return std::vector<EXENTRY>{};
    return std::vector<EXENTRY>{fs::MakeEntry(1024, {fs::MakeNote(0)}), fs::MakeEntry(1024, {fs::MakeNote(1)}),
                                fs::MakeEntry(1024, {fs::MakeNote(2)}), fs::MakeEntry(1024, {fs::MakeNote(3)})};
  });
  for (uint16_t number = 1; number <= kSuffixes; ++number) {
    // Suffix n: the digits of n, one element each, in Arial 12.
    const std::string digits = std::to_string(number);
    for (size_t i = 0; i < digits.size(); ++i) {
      EDTChordSuffix2012 e{};
      e.character = static_cast<uint8_t>(digits[i]);
      e.hOffset = static_cast<int16_t>(24 * i);
      e.font = 2;
      e.size = 12;
      std::vector<uint8_t> bytes(sizeof e);
      std::memcpy(bytes.data(), &e, sizeof e);
      fs::PutRecord(kTagChordSuffix, fs::OtherKey(number, static_cast<int16_t>(i)), std::move(bytes));
    }
    fs::PutRecord(kTagChordSuffixCompanion, fs::OtherKey(number, 0), std::vector<uint8_t>(34, 0));
  }
  for (uint16_t staff = 1; staff <= kStaves; ++staff)
    for (uint16_t m = 1; m <= kMeasures; ++m)
      for (int16_t beat = 0; beat < 4; ++beat) {
        EDTChord chord{};
        const int degree = beat == 0 ? 6 : (staff + m + beat) % 6;  // B on the first beat
        chord.root = static_cast<uint16_t>(degree | 0x0040 | 0x2000);
        chord.suffix = static_cast<uint16_t>(1 + (staff * 7 + m + beat) % kSuffixes);
        std::vector<uint8_t> bytes(sizeof chord);
        std::memcpy(bytes.data(), &chord, sizeof chord);
        fs::PutRecord(kTagChord, fs::DetailKey(staff, m, beat), std::move(bytes));
      }
  Host();
}

void AnalyzeEverything() {
  TFMisc run;
  run.OptionValues[0].Text = "1,2,5,8";
  run.OptionValues[1].Value = 0;
  run.OptionValues[2].Value = 0;
  run.OptionValues[3].Value = 1;
  run.OptionValues[4].Value = 1;
  run.OptionValues[5].Value = 1;
  run.OptionValues[6].Value = 1;
  run.Engine(kUtilityAnalyze, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

void RenameEveryChord() {
  TFMisc run;
  TOptionValues& o = run.OptionValues;
  const char* names[] = {"DO", "RE", "MI", "FA", "SOL", "LA", "SI"};
  o[0].Value = 1;
  for (int i = 0; i < 7; ++i) o[1 + i].Text = names[i];
  o[8].Text = "Arial";
  o[9].Value = 12;
  o[10].Value = 100;
  o[11].Value = 5;
  o[12].Value = 20;
  o[13].Text = "/";
  o[14].Text = "Times New Roman";
  o[15].Value = 12;
  o[22].Value = 1;
  o[24].Value = 1;
  o[26].Value = 1;
  o[28].Value = 1;
  run.Mode = 1;
  run.Engine(kUtilityCustomChordStyles, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

void BM_WholeDocumentAnalyze(benchmark::State& state) {
  qdbench::BuiltOnce(AnalyzeScore);
  qdbench::RecordChanges changes;
  AnalyzeEverything();
  changes.Compare();
  qdbench::UndoAndForget();
  qdbench::AgainstItsRun(state, AnalyzeEverything);
  state.counters["glissandi"] = changes.Made(kTagSmartShape);
  state.counters["records_per_glissando"] =
      changes.Made(kTagSmartShape) > 0 ? static_cast<double>(changes.Written()) / changes.Made(kTagSmartShape) : 0;
  state.SetLabel("floor: derived from the run");
}

void BM_ChordStylesEveryBeat(benchmark::State& state) {
  qdbench::BuiltOnce(ChordScore);
  qdbench::RecordChanges changes;
  RenameEveryChord();
  changes.Compare();
  qdbench::UndoAndForget();
  const int chords = changes.Changed(kTagChord);
  qdbench::AgainstItsRun(state, RenameEveryChord);
  state.counters["chords_written"] = chords;
  state.counters["suffix_elements_made"] = changes.Made(kTagChordSuffix);
  state.counters["records_per_chord"] =
      chords > 0 ? static_cast<double>(changes.Written() - chords) / chords : 0;
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_WholeDocumentAnalyze)->Apply(qdbench::WithSpread);
BENCHMARK(BM_ChordStylesEveryBeat)->Apply(qdbench::WithSpread);

}  // namespace
