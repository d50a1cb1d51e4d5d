// The slurs on music that Finale's clear, copy and paste move: how the cost
// of Backspace over the whole score, and of Smart Explosion, which moves a
// staff's music by those keys, grows with the slurs a staff and measure
// holds.
//
// The scores: staves of measures of 4/4, each measure four quarters on one
//   staff (single notes, or double stops in thirds), and on every staff and
//   measure `slurs` slurs attached to its entries, the k-th from the
//   measure's entry k % 3 to the next one (from four slurs on, two slurs
//   share their notes). Built with testkit's score builder and opened as
//   Finale opens a document, afresh for each row.
//
// BM_BackspaceOverShapes/N: 4 staves of 128 measures of single notes, N = 4,
//   8, 16 and 32 slurs a staff and measure. The whole score selected,
//   Finale's Backspace typed in its main window: the clear empties every
//   cell, and every slur goes with its entries, its measure's assignment
//   and its entries' marks with it. Timed (qdbench::Timed: the key alone,
//   the selection made before), then undone (untimed).
// Goal: at most 2.15x the instructions per doubling of N. The stand-in
//   erases the slurs of the entries gone one at a time as the clear ends,
//   each erase going through the list of assignments of its measure, which
//   holds every slur of the measure's four staves: the clear grows with the
//   square of N.
// Each run is checked to have done what it says: every cell empty, no slur
//   left, no measure assigned one, no mark naming one (testkit's
//   ShapeFaults); the clear one undo step, undoing it gives the document
//   back, its records and entry numbers included.
// Counters: `staves`, `measures`, `slurs` (a staff and measure), `shapes`
//   (before the clear), `shapes_erased`, `undo_steps`, `run_cpu_s`.
//
// BM_SmartExplosionWithSlurs/N: 8 staves of 32 measures of double stops,
//   N = 2, 4 and 8 slurs a staff and measure. Smart Explosion (Parts menu)
//   run over the whole score with the dialog's options as they come (no row
//   of its list chosen: the selection is one group, new staves allowed),
//   driven as Finale drives it: the menu command through Engine, then
//   Finale's message loop, which brings the keys each step typed to Finale
//   and invokes the plug-in for the next step, until the run has ended.
//   Each staff explodes into two: the group grows to 16 staves and every
//   staff's music moves down onto its two targets by Finale's Backspace,
//   Ctrl+C and Ctrl+V (8 copies, 15 clears and pastes); the slurs on the
//   copied measures are pasted anew with them, and those on the entries a
//   clear or paste replaces go with them.
// Goal: at most 2.15x the instructions per doubling of N. Besides the
//   erase above, the plug-in's smart-shape cache reads every staff's shapes
//   again for every target (the pasted shapes change between targets).
// BM_SmartExplosionSlursOnTwentyFourStaves/0, /2: the same run on 24 staves
//   of 32 measures, double stops on every second staff and single notes on
//   the others (the group grows to 36 staves: a group holds at most 40, so
//   24 staves of double stops would be refused), without slurs and with 2
//   a staff and measure. Each staff of double stops explodes into two, and
//   every staff below it moves down (23 copies, 34 clears and pastes).
// Goal: /2 at most 3.5x the instructions of /0 (2x cannot be met while the
//   plug-in's smart-shape cache checks every shape of the region at each
//   target, as target processing asks).
// The run's figure depends on how the paste numbers the shapes it makes:
//   the cache finds the shapes of a staff pasted where a clear took others
//   where it looks for them only where they take those numbers; else it
//   reads every staff's shapes again at each target.
// Each run is checked to have done what it says: it ended, made a staff for
//   each staff of double stops, every staff of the score holds four single
//   notes a measure and on each of them, measure by measure, exactly the
//   slurs its source staff held, on the same entries of the measure; every
//   measure assigned its slurs alone, no mark or slur naming an entry that
//   is gone (ShapeFaults). Then every undo step it left is taken back
//   (untimed) and the document, records and entry numbers included,
//   checked to be as it was.
// Counters: `staves`, `measures`, `slurs` (a staff and measure),
//   `staves_made`, `shapes_made`, Finale's edits a run typed (`clears`,
//   `copies`, `pastes`), `undo_steps`, `run_cpu_s`.
//
// BM_SmartExplosionSlursOverMeasures/N: the run of BM_SmartExplosionWithSlurs
//   with 2 slurs a staff and measure on 8 staves of N = 128, 256, 512 and
//   1024 measures of double stops.
// Goal: at most 2.15x the instructions per doubling of N: every clear,
//   copy and paste costs the music it takes, not the whole score's shapes.
//
// BM_BackspaceOnEachMeasure/N: 4 staves of N = 64, 128, 256 and 512
//   measures of single notes, 8 slurs a staff and measure. Finale's
//   Backspace typed over each measure of the first staff in turn, each
//   selected before (untimed): N clears, each its own undo step, each
//   taking the 8 slurs of its measure.
// Goal: at most 2.15x the instructions per doubling of N.
// Checked: the first staff empty, its slurs gone and the others' there, no
//   fault; every step undone gives the document back.
// Counters: `staves`, `measures`, `slurs`, `shapes_erased`, `undo_steps`,
//   `run_cpu_s`.
//
// BM_PasteWhereNoShapeNumberIsFree/N/F: 2 staves of N = 64, 128 and 256
//   measures of single notes, the first with 2 slurs a measure, the second
//   empty. Ctrl+C of the first staff (untimed), Ctrl+V onto the second
//   (timed). F = 1: every other shape number below 0xFFFE is taken (by
//   shapes placed by position outside the score), so that each of the 2N
//   slurs is left out, and the paste's line says so; F = 0: the numbers are
//   free, and each slur is pasted.
// Goal: /N/1 at most 3x the instructions of /N/0, and at most 2.15x per
//   doubling of N.
// Checked: the paste's line, the slurs made (2N, or none); undone, the
//   document is back.
// Counters: `measures`, `shapes_made`, `run_cpu_s`.
//
// No floor, as for the explosion rows of part_explosion (bench/README.md
// says why): a row's figure is the instructions of one run (all of
// qdbench::Timed), two iterations, each row in a callgrind run of its own.
#include <benchmark/benchmark.h>
#include <finale_plugin.h>
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/keyboard.h>
#include <testkit/linked_plugin.h>
#include <testkit/record_places.h>
#include <testkit/reset.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <win_standin.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/continuation.h"
#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/document_checks.h"
#include "support/plugin_started.h"
#include "textexpr/text_expressions.h"

namespace {

namespace fs = finale_standin;
using qdbench::DocumentDigest;
using qdbench::ShapeCount;
using qdbench::ShapeFault;

constexpr int kEntries = 4;  // quarters a measure
constexpr int16_t kLayers = 4;
constexpr int kSlurType = 15;
constexpr uint32_t kSliceMs = 1000;  // a slice of Finale's message loop

// The k-th slur of a staff and measure starts on this entry of the measure
// (from 0) and ends on the next.
int SlurStart(int k) { return k % (kEntries - 1); }

// A row's score: its staves and measures, the slurs on each staff and
// measure, and which staves hold double stops.
struct Slurred {
  int staves = 0;
  int measures = 0;
  int slurs = 0;        // a staff and measure
  int divideEvery = 0;  // every staff whose number this divides holds double stops; 0: none does
  bool Divides(int staff) const { return divideEvery != 0 && staff % divideEvery == 0; }
  int Dividing() const { return divideEvery == 0 ? 0 : staves / divideEvery; }
};

// Resets every stand-in (the plug-in ended first, as Finale ends it) and
// opens the score as the current document.
void Open(const Slurred& score) {
  if (fs::PluginRunning()) fs::StopPlugin();
  testkit::ResetAllStandins();
  const auto music = [&score](const char* measure) {
    std::string text;
    for (int m = 1; m <= score.measures; ++m) text += (m == 1 ? "" : " | ") + std::string(measure);
    return text;
  };
  const std::string single = music("c5/q d5/q e5/q f5/q");
  const std::string doubleStops = music("<a4 c5>/q <b4 d5>/q <c5 e5>/q <d5 f5>/q");
  testkit::ScoreBuilder b;
  b.Title("Slurs").Measures(score.measures, "4/4");
  for (int s = 1; s <= score.staves; ++s)
    b.Staff("Staff " + std::to_string(s)).Layer(1, score.Divides(s) ? doubleStops : single);
  // Entries are numbered staff by staff, measure by measure, as loading
  // numbers them.
  const auto entry = [&score](int staff, int m, int k) {
    return ((staff - 1) * score.measures + m - 1) * kEntries + k + 1;
  };
  for (int s = 1; s <= score.staves; ++s)
    for (int m = 1; m <= score.measures; ++m)
      for (int k = 0; k < score.slurs; ++k)
        b.SmartShape({.type = kSlurType,
                      .entryAttached = true,
                      .start = {s, m, entry(s, m, SlurStart(k))},
                      .end = {s, m, entry(s, m, SlurStart(k) + 1)}});
  b.Build();
}

// Takes back (untimed) every undo step past `stepsBefore`; the row stops
// with `error`, or when the document is not back as it was (`before`).
// False when it stops.
bool TakenBack(benchmark::State& state, size_t stepsBefore, uint64_t before, std::string error) {
  while (fs::DoneUndoSteps() > stepsBefore) fs::Undo();
  if (error.empty() && DocumentDigest() != before) error = "undoing the run did not give the document back";
  if (error.empty()) return true;
  state.SkipWithError(error.c_str());
  return false;
}

// The score's counters.
void CountScore(benchmark::State& state, const Slurred& score) {
  state.counters["staves"] = score.staves;
  state.counters["measures"] = score.measures;
  state.counters["slurs"] = score.slurs;
}

void BM_BackspaceOverShapes(benchmark::State& state) {
  const Slurred score{.staves = 4, .measures = 128, .slurs = static_cast<int>(state.range(0))};
  Open(score);
  fs::MainWindow();
  const size_t shapes = ShapeCount();
  const uint64_t before = DocumentDigest();
  if (shapes != static_cast<size_t>(score.staves * score.measures * score.slurs)) {
    state.SkipWithError("the score did not open with its slurs");
    return;
  }
  size_t erased = 0;
  size_t steps = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::SetSelection(fs::DocumentRegion());
    const size_t stepsBefore = fs::DoneUndoSteps();
    state.ResumeTiming();
    cpu += qdbench::Timed([] { testkit::TypeKey(VK_BACK); }).cpu;
    state.PauseTiming();
    steps = fs::DoneUndoSteps() - stepsBefore;
    erased = shapes - ShapeCount();
    std::string error = ShapeFault();
    for (const int16_t staff : fs::Staves())
      for (int16_t m = 1; m <= score.measures && error.empty(); ++m) {
        for (int16_t layer = 0; layer < kLayers; ++layer)
          if (!fs::GetCell(staff, m, layer).empty()) error = "the clear left music in a cell";
        if (!testkit::MeasureAssignments(m).empty()) error = "a measure is still assigned a slur";
      }
    if (error.empty() && erased != shapes) error = "the clear left slurs whose entries are gone";
    if (error.empty() && steps != 1) error = "the clear is not one undo step";
    if (!TakenBack(state, stepsBefore, before, error)) return;
    state.ResumeTiming();
  }
  CountScore(state, score);
  state.counters["shapes"] = static_cast<double>(shapes);
  state.counters["shapes_erased"] = static_cast<double>(erased);
  state.counters["undo_steps"] = static_cast<double>(steps);
  state.counters["run_cpu_s"] = cpu / static_cast<double>(state.iterations());
}

BENCHMARK(BM_BackspaceOverShapes)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Iterations(2)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// Smart Explosion over the whole score, the dialog's options as they come;
// Finale's message loop runs until the run has ended (each slice a second,
// some twenty steps of the run; past this many slices it has gone wrong).
void ExplodeEverything(int slices) {
  fs::SetSelection(fs::DocumentRegion());
  TFMisc run;
  qdbench::OptionDefaults(kUtilitySmartExplosion, run.OptionValues);
  qdbench::OptionDefaults(kUtilityMore28, run.ExtraValues[0]);
  run.Engine(kUtilitySmartExplosion, 1, 1, true, true);
  FX_EndAllFinaleEdit();
  for (int k = 0; k < slices && ContinuationPending(); ++k) win_standin::Advance(kSliceMs);
}

// Finale's edits of a kind since edit `from` ("Finale cleared ...").
size_t EditsSince(size_t from, const std::string& verb) {
  const std::vector<std::string>& edits = fs::MusicEdits();
  size_t count = 0;
  for (size_t i = from; i < edits.size(); ++i) count += edits[i].rfind("Finale " + verb + " ", 0) == 0 ? 1 : 0;
  return count;
}

// "slur staff S layer 1 mM entry a .. staff S layer 1 mM entry b", as
// testkit::ShapePlaces writes a slur.
std::string SlurPlace(int staff, int measure, int from) {
  const auto end = [&](int k) {
    return "staff " + std::to_string(staff) + " layer 1 m" + std::to_string(measure) + " entry " + std::to_string(k);
  };
  return "slur " + end(from) + " .. " + end(from + 1);
}

// What the explosion left otherwise than it should: a staff more for each
// that held double stops, every staff four single notes a measure, and on
// each staff, measure by measure, the slurs of the score built, every
// measure assigned its slurs alone.
std::string ExplosionFault(const Slurred& score) {
  const std::vector<int16_t> staves = fs::Staves();
  if (staves.size() != static_cast<size_t>(score.staves + score.Dividing()))
    return "the run did not explode every staff of double stops into two";
  std::vector<std::string> expected;
  for (const int16_t staff : staves)
    for (int16_t m = 1; m <= score.measures; ++m) {
      const std::vector<EXENTRY> cell = fs::GetCell(staff, m, 0);
      if (cell.size() != kEntries ||
          std::any_of(cell.begin(), cell.end(), [](const EXENTRY& e) { return e.noteCount != 1; }))
        return "staff " + std::to_string(staff) + " m" + std::to_string(m) + " does not hold four single notes";
      for (int k = 0; k < score.slurs; ++k) expected.push_back(SlurPlace(staff, m, SlurStart(k)));
    }
  std::vector<std::string> places = testkit::ShapePlaces();
  std::sort(places.begin(), places.end());
  std::sort(expected.begin(), expected.end());
  if (places != expected) return "the slurs do not stand where their notes went";
  for (int16_t m = 1; m <= score.measures; ++m)
    if (testkit::MeasureAssignments(m).size() != static_cast<size_t>(score.slurs) * staves.size())
      return "measure " + std::to_string(m) + " is assigned other slurs than it holds";
  return ShapeFault();
}

void ExplodeWithSlurs(benchmark::State& state, const Slurred& score) {
  Open(score);
  testkit::StartLinkedPlugin();
  qdbench::PluginStartedOnTheDocument();
  TE->Load();
  const size_t shapes = ShapeCount();
  const uint64_t before = DocumentDigest();
  const int slices = score.staves * score.measures + 10;
  size_t made = 0;
  size_t shapesMade = 0;
  size_t steps = 0;
  size_t clears = 0;
  size_t copies = 0;
  size_t pastes = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t stepsBefore = fs::DoneUndoSteps();
    const size_t editsBefore = fs::MusicEdits().size();
    state.ResumeTiming();
    cpu += qdbench::Timed([slices] { ExplodeEverything(slices); }).cpu;
    state.PauseTiming();
    std::string error = ContinuationPending() ? "the run did not end within its time" : ExplosionFault(score);
    made = fs::Staves().size() - static_cast<size_t>(score.staves);
    shapesMade = ShapeCount() - shapes;
    steps = fs::DoneUndoSteps() - stepsBefore;
    clears = EditsSince(editsBefore, "cleared");
    copies = EditsSince(editsBefore, "copied");
    pastes = EditsSince(editsBefore, "pasted into");
    if (!TakenBack(state, stepsBefore, before, error)) return;
    state.ResumeTiming();
  }
  CountScore(state, score);
  state.counters["staves_made"] = static_cast<double>(made);
  state.counters["shapes_made"] = static_cast<double>(shapesMade);
  state.counters["clears"] = static_cast<double>(clears);
  state.counters["copies"] = static_cast<double>(copies);
  state.counters["pastes"] = static_cast<double>(pastes);
  state.counters["undo_steps"] = static_cast<double>(steps);
  state.counters["run_cpu_s"] = cpu / static_cast<double>(state.iterations());
}

void BM_SmartExplosionWithSlurs(benchmark::State& state) {
  ExplodeWithSlurs(state, {.staves = 8, .measures = 32, .slurs = static_cast<int>(state.range(0)), .divideEvery = 1});
}
void BM_SmartExplosionSlursOnTwentyFourStaves(benchmark::State& state) {
  ExplodeWithSlurs(state, {.staves = 24, .measures = 32, .slurs = static_cast<int>(state.range(0)), .divideEvery = 2});
}

BENCHMARK(BM_SmartExplosionWithSlurs)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(2)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmartExplosionSlursOnTwentyFourStaves)
    ->Arg(0)
    ->Arg(2)
    ->Iterations(2)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

void BM_SmartExplosionSlursOverMeasures(benchmark::State& state) {
  ExplodeWithSlurs(state, {.staves = 8, .measures = static_cast<int>(state.range(0)), .slurs = 2, .divideEvery = 1});
}

BENCHMARK(BM_SmartExplosionSlursOverMeasures)
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Iterations(2)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// Measures first..last of the staff at `slot`.
void SelectMeasures(int16_t slot, int16_t first, int16_t last) {
  EREGION region{};
  region.start = {0, slot, first, 0};
  region.end = {0, slot, last, kEndOfMeasure};
  fs::SetSelection(region);
}

void BM_BackspaceOnEachMeasure(benchmark::State& state) {
  const Slurred score{.staves = 4, .measures = static_cast<int>(state.range(0)), .slurs = 8};
  Open(score);
  fs::MainWindow();
  const size_t shapes = ShapeCount();
  const uint64_t before = DocumentDigest();
  size_t erased = 0;
  size_t steps = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t stepsBefore = fs::DoneUndoSteps();
    for (int m = 1; m <= score.measures; ++m) {
      SelectMeasures(1, static_cast<int16_t>(m), static_cast<int16_t>(m));
      state.ResumeTiming();
      cpu += qdbench::Timed([] { testkit::TypeKey(VK_BACK); }).cpu;
      state.PauseTiming();
    }
    steps = fs::DoneUndoSteps() - stepsBefore;
    erased = shapes - ShapeCount();
    std::string error = ShapeFault();
    for (int16_t m = 1; m <= score.measures && error.empty(); ++m)
      if (!fs::GetCell(1, m, 0).empty()) error = "a measure of the first staff still holds music";
    if (error.empty() && erased != static_cast<size_t>(score.measures * score.slurs))
      error = "the clears did not take the slurs of the first staff alone";
    if (error.empty() && steps != static_cast<size_t>(score.measures)) error = "a clear is not one undo step";
    if (!TakenBack(state, stepsBefore, before, error)) return;
    state.ResumeTiming();
  }
  CountScore(state, score);
  state.counters["shapes_erased"] = static_cast<double>(erased);
  state.counters["undo_steps"] = static_cast<double>(steps);
  state.counters["run_cpu_s"] = cpu / static_cast<double>(state.iterations());
}

BENCHMARK(BM_BackspaceOnEachMeasure)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Arg(512)
    ->Iterations(2)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

void BM_PasteWhereNoShapeNumberIsFree(benchmark::State& state) {
  const auto measures = static_cast<int16_t>(state.range(0));
  const bool full = state.range(1) != 0;
  Open({.staves = 1, .measures = measures, .slurs = 2});
  const int16_t empty = fs::AddStaff({});
  if (full) {
    // Shapes placed by position on no staff of the score.
    const std::vector<uint8_t> outside(sizeof(EDTSmartShapeNative), 0);
    for (int number = 1; number < 0xFFFE; ++number)
      if (!testkit::ShapeRecord(number)) fs::PutRecord(kTagSmartShape, fs::OtherKey(static_cast<uint16_t>(number)), outside);
  }
  fs::MainWindow();
  SelectMeasures(1, 1, measures);
  testkit::TypeKey('C', VK_CONTROL);
  const size_t shapes = ShapeCount();
  const uint64_t before = DocumentDigest();
  const size_t slurs = static_cast<size_t>(measures) * 2;
  size_t made = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t stepsBefore = fs::DoneUndoSteps();
    SelectMeasures(static_cast<int16_t>(empty), 1, measures);
    state.ResumeTiming();
    cpu += qdbench::Timed([] { testkit::TypeKey('V', VK_CONTROL); }).cpu;
    state.PauseTiming();
    made = ShapeCount() - shapes;
    std::string error = ShapeFault();
    const std::string line = fs::MusicEdits().back();
    const std::string leftOut = "; " + std::to_string(slurs) + " smart shapes were left out";
    if (error.empty() && made != (full ? 0 : slurs)) error = "the paste did not make the slurs it could number";
    if (error.empty() && (line.find(leftOut) != std::string::npos) != full) error = "the paste's line: " + line;
    if (!TakenBack(state, stepsBefore, before, error)) return;
    state.ResumeTiming();
  }
  state.counters["measures"] = measures;
  state.counters["shapes_made"] = static_cast<double>(made);
  state.counters["run_cpu_s"] = cpu / static_cast<double>(state.iterations());
}

BENCHMARK(BM_PasteWhereNoShapeNumberIsFree)
    ->ArgsProduct({{64, 128, 256}, {0, 1}})
    ->Iterations(2)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
