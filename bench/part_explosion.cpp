// Smart Explosion of a staff holding two parts, whose part markings change
// every two measures, stepped to its end; at two lengths of the score. And
// Smart Explosion of a whole score, for the memory its undo steps take, and
// Smart Explosion and Smart Distribution of a whole score at three numbers
// of staves.
//
// BM_SmartExplosionCopyPerRegion/N: a score of two staves and N measures of 4/4.
//   Staff 1 alternates two measures of two parts in chords (two half-note
//   chords a measure), marked "2." above "1." where they start, and two
//   measures of one part in single half notes, marked "1." where they start;
//   staff 2 is empty. Staff 1 is exploded onto staff 2 (no new staves, at
//   most two parts a staff): each change of markings starts a region, the
//   upper voice of every two-part region goes to staff 2, and the regions
//   of one part between them feed staff 2 nothing. So staff 2 is fed from
//   staff 1 in N/4 regions that no paste can serve together, and each one
//   gets Finale's own Backspace, Ctrl+C and Ctrl+V, typed by the plug-in in
//   three steps of its own: the run copies N/4 times. The run is driven as
//   Finale drives it: the menu command through Engine (the first step:
//   planning), then Finale's message loop, where the keys each step typed
//   reach Finale and the plug-in's timer has Finale invoke the plug-in for
//   the next step, until the run has ended.
// Goal: the instructions of a run grow at most 2.3x per doubling of the
//   measures. Each step after the planning works on its own region, but
//   each Ctrl+C used to visit every record of the document to find the
//   copied entries' details: with a copy every four measures the run grew
//   with the square of the score's length.
// No floor: the derived floor (support/derived_floor.h) takes a run cut by
//   Finale's message loop piece by piece and keeps the whole document as
//   each piece leaves it, a snapshot per invocation of the plug-in; this
//   run invokes it three times a copy, so deriving its floor would itself
//   grow with the square of the length, in time and in memory. The row is
//   timed alone (qdbench::Timed: the instructions come from callgrind over
//   it, as bench/README.md says, and all of them are the tool's side).
// One untimed run first checks the run's shape (one clear, copy and paste
//   per two-part region, the upper voice of every two-part measure left on
//   staff 2 and the lower on staff 1, staff 2 empty elsewhere). Every run is undone (untimed) afterwards,
//   every undo step it left taken back; the document, its records and its
//   entry numbers included, is checked to be as it was before the first run
//   after the untimed run and after the last timed one.
// Counters: `run_cpu_s` (CPU seconds a run), `measures`, `copies`,
// `clears` and `pastes` (Finale's edits a run typed), `undo_steps` (those a
// run left) and `result_digest`, a fingerprint of the music the run leaves
// on both staves (entry numbers aside).
//
// BM_WholeScoreSmartExplosionMemory/N: the example quartet (examples/,
//   8 measures of four staves with double stops and chords) repeated to N
//   and to 2N measures, each opened afresh and exploded whole with the
//   dialog's options as they come (new staves allowed), driven as above.
//   The run leaves some 2.75 undo steps a measure, each keeping what it
//   changed. Counters: `growth_MiB` and `growth_twice_MiB`, what one run
//   adds to the resident memory at its peak (qdbench::ResidentOf) at N and
//   2N measures, and `growth_ratio`, the second over the first;
//   `undo_steps` and `undo_steps_twice`; `run_cpu_s` and `run_twice_cpu_s`.
// Goal: `growth_ratio` at most 2.12 from 8192 to 16384 measures. Each undo
//   step used to mark the entry numbers whose link record it kept in a
//   directory of pages that reached up to the highest number marked; the
//   numbers grow with the score and the steps with its measures, so the
//   run's memory grew with the square of the length (2.27x, 50 to 114 MiB).
// After each run every undo step is taken back and the document (records,
//   entry numbers and every cell) checked to be as it was. One round only
//   (both lengths take some 3 s): the figures vary little between runs. The
//   row is registered first, so that it runs on a fresh process: memory an
//   earlier row freed that stays resident in the allocator's partly used
//   pages would serve part of a run unseen (some 7 MiB of the 8192-measure
//   run after the rows above).
//
// BM_WholeScoreSmartExplosionOverStaves/N, BM_WholeScoreSmartDistributionOverStaves/N:
//   the example quartet repeated to 64 measures, its four staves taken in
//   turn over N = 4, 8 and 16 staves (the fifth staff plays the first
//   violin's part again, its dynamics too, and so on), opened once a
//   length and run over whole by the command with the dialog's options as
//   they come: no row of its list chosen, so the selection is one group.
//   Measure 3 of every eight holds a second violin's voice 2, measure 4 a
//   viola's double stop, measure 8 a viola's and a cello's: the group grows
//   by half its staves, and every part below a divided staff moves down
//   onto the next target, which Finale's Backspace, Ctrl+C and Ctrl+V carry
//   out; both commands make the same plan. Driven as above, timed
//   (qdbench::Timed: the instructions come from callgrind over it, two
//   iterations, each length in a callgrind run of its own), undone after
//   each run (untimed) and the document, records and entry numbers
//   included, checked to be as it was.
// Goal: at most 2.05x the instructions per doubling of the staves from 8
//   to 16 (bench/README.md tells what holds). Each invocation of the
//   plug-in had the stand-in look up every record of the shown staff list
//   for the document's region, each alignment of a target's dynamics
//   sorted every staff's measure expressions of its region, and planning
//   looked through a measure's markings once a staff: all three grew with
//   the square of the staves.
// Counters: `staves`, `measures`, `staves_made`, `undo_steps`, Finale's
//   edits a run typed (`copies`, `clears`, `pastes`) and `pasted_measures`,
//   the measures its pastes covered; `run_cpu_s`; `result_digest`, a
//   fingerprint of the music of every staff the run leaves (entry numbers
//   aside).
// At 28 staves the group would need 42 staves in measure 8 (28, and the
//   double stops of seven violas and seven cellos): more than the forty a
//   group holds, which the run refuses before it adds any.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/large_score.h>
#include <testkit/linked_plugin.h>
#include <testkit/record_digest.h>
#include <testkit/reset.h>
#include <win_standin.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/continuation.h"
#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "textexpr/text_expressions.h"
#include "tools/parts/part_distribution.h"

namespace {

constexpr int kStaves = 2;
constexpr int kBlockMeasures = 2;  // measures between two changes of the markings
constexpr int16_t kHalf = 2048;

// Measures of two parts come first, then measures of one, by turns.
bool TwoParts(int measure) { return (measure - 1) / kBlockMeasures % 2 == 0; }
bool BlockStart(int measure) { return (measure - 1) % kBlockMeasures == 0; }

// A part marking on staff 1 at the start of the measure, at this height.
void Mark(int measure, int definition, int16_t vOffset) {
  EDTScoreExpressionWrap expression{};
  expression.definition = static_cast<int16_t>(definition);
  expression.staff = 1;
  expression.flags = kExprOneStaff;
  expression.position = 0;
  expression.vOffset = vOffset;
  int inci = -1;
  expression.fxcreate(measure, inci);
}

// The score of `measures` measures, built unless it is the one built last.
// The plug-in is loaded and started as Finale starts it (its menu items,
// keyboard hook and timer in place), since each step after the first comes
// from Finale invoking it again.
int built = 0;  // the measures of the score built last; 0 when another is open
void ScoreOf(int measures) {
  if (built == measures) return;
  // The plug-in started on the score of another length ends first, as
  // Finale ends it, taking its timer and keyboard hook with it.
  if (finale_standin::PluginRunning()) finale_standin::StopPlugin();
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  testkit::BuildLargeScore(
      [](int16_t staff, int16_t m, int16_t layer) {
        if (staff != 1 || layer != 0) return std::vector<EXENTRY>{};
        const auto d = static_cast<int16_t>(m % 5);
        if (!TwoParts(m))
          return std::vector<EXENTRY>{MakeEntry(kHalf, {MakeNote(d)}), MakeEntry(kHalf, {MakeNote(d + 1)})};
        return std::vector<EXENTRY>{MakeEntry(kHalf, {MakeNote(d), MakeNote(d + 2)}),
                                    MakeEntry(kHalf, {MakeNote(d + 1), MakeNote(d + 4)})};
      },
      {}, {.staves = kStaves, .measures = measures});
  testkit::StartLinkedPlugin();
  qdbench::PluginStartedOnTheDocument();
  TE->Load();
  const int first = TE->GetDy("1.", "Times New Roman", 12, 0, 0, 0, 0, 0);
  const int second = TE->GetDy("2.", "Times New Roman", 12, 0, 0, 0, 0, 0);
  for (int m = 1; m <= measures; ++m) {
    if (!BlockStart(m)) continue;
    if (TwoParts(m)) {
      // Crossed: the upper voice is the second part, which goes to staff 2.
      Mark(m, second, 40);
      Mark(m, first, 20);
    } else {
      Mark(m, first, 40);
    }
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(m), spec);
    spec.flags |= kMeasureHasExpressions;
    fx_savemeasurespec(static_cast<short>(m), spec);
  }
  TE->Load();
  built = measures;
}

void SelectStaffOne() {
  EREGION staff = finale_standin::DocumentRegion();
  staff.start.slot = 1;
  staff.end.slot = 1;
  finale_standin::SetSelection(staff);
}

// The menu command, its options as the dialog gives them but no new staves
// and two parts a staff at most: the run's first step.
void Explode() {
  TFMisc run;
  qdbench::OptionDefaults(kUtilitySmartExplosion, run.OptionValues);
  qdbench::OptionDefaults(kUtilityMore28, run.ExtraValues[0]);
  kDistNewStaves.Slot(run.OptionValues).Value = 0;
  kDistMostParts.Slot(run.OptionValues).Value = 2;
  run.Engine(kUtilitySmartExplosion, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

// Each step types the keypad "+" behind its keys, and the plug-in's timer
// has Finale invoke it again 50 ms (virtual) later: three steps a copy.
// Finale's message loop runs in slices until the run has ended; past this
// many slices a run has gone wrong.
constexpr uint32_t kSliceMs = 1000;
int MostSlices(int measures) { return measures / 4 + 10; }

// The first step, then Finale's message loop: the keys each step typed reach
// Finale (Ctrl+A among them) and Finale invokes the plug-in for each next
// step, until the run has ended. All of it is the run's work.
int slices = 0;
void ExplodeAndPump() {
  Explode();
  for (int k = 0; k < slices && ContinuationPending(); ++k) win_standin::Advance(kSliceMs);
}

// The cells of both staves, or of the first `staves` (entry numbers
// included), and every record.
uint64_t DocumentDigest(int measures, bool withNumbers, int staves = kStaves) {
  uint64_t hash = withNumbers ? testkit::RecordDigest() : 1469598103934665603ull;
  for (int16_t staff = 1; staff <= staves; ++staff)
    for (int16_t m = 1; m <= measures; ++m)
      for (int16_t layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
        std::vector<EXENTRY> entries = finale_standin::GetCell(staff, m, layer);
        if (!withNumbers)
          for (EXENTRY& e : entries) e.entryNumber = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(entries.data());
        for (size_t i = 0; i < entries.size() * sizeof(EXENTRY); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
        hash = (hash ^ entries.size()) * 1099511628211ull;
      }
  return hash;
}

// Finale's edits a run typed, from edit `from` on: its clears, copies and
// pastes, and the measures the pastes covered ("Finale pasted into measures
// 3-7, staff 2.").
struct TypedEdits {
  size_t clears = 0;
  size_t copies = 0;
  size_t pastes = 0;
  size_t pastedMeasures = 0;
  void Count(benchmark::State& state) const {
    state.counters["copies"] = static_cast<double>(copies);
    state.counters["clears"] = static_cast<double>(clears);
    state.counters["pastes"] = static_cast<double>(pastes);
  }
};
TypedEdits EditsSince(size_t from) {
  const std::vector<std::string>& edits = finale_standin::MusicEdits();
  const auto is = [](const std::string& edit, const std::string& verb) {
    return edit.rfind("Finale " + verb + " ", 0) == 0;
  };
  TypedEdits typed;
  for (size_t i = from; i < edits.size(); ++i) {
    typed.clears += is(edits[i], "cleared") ? 1 : 0;
    typed.copies += is(edits[i], "copied") ? 1 : 0;
    if (!is(edits[i], "pasted into")) continue;
    ++typed.pastes;
    const std::string range = edits[i].substr(std::string("Finale pasted into measures ").size());
    typed.pastedMeasures += static_cast<size_t>(std::stoi(range.substr(range.find('-') + 1)) - std::stoi(range) + 1);
  }
  return typed;
}

// The pitch of each entry of a cell that holds single notes; a chord or a
// rest gives INT16_MIN.
std::vector<int16_t> Pitches(const std::vector<EXENTRY>& cell) {
  std::vector<int16_t> pitches;
  for (const EXENTRY& e : cell) {
    const bool single = e.noteCount == 1 && (e.flags & kEntryHasNotes) != 0;
    pitches.push_back(single ? int16_t{e.notes[0].displacement} : int16_t{INT16_MIN});
  }
  return pitches;
}

// Takes back every undo step the run left.
size_t stepsBefore = 0;
void UndoTheRun() {
  while (finale_standin::DoneUndoSteps() > stepsBefore + 1) finale_standin::Undo();
  qdbench::UndoAndForget();
}

// The example quartet (8 measures of four staves) repeated to `measures`
// measures, its staves taken in turn to make `staves` staves (a fifth staff
// plays the first violin's part again, and so on), opened as a new document
// with the plug-in started on it.
void QuartetOf(int measures, int staves = 4) {
  const scoredoc::ScoreDocument once =
      scoredoc::LoadScoreDocumentFile(std::string(QD_SOURCE_DIR) + "/examples/quartet.json");
  scoredoc::ScoreDocument quartet = once;
  const auto length = static_cast<int>(once.measures.size());
  for (int from = length; from < measures; from += length) {
    quartet.measures.insert(quartet.measures.end(), once.measures.begin(), once.measures.end());
    for (size_t i = 0; i < once.music.size(); ++i)
      quartet.music[i].measures.insert(quartet.music[i].measures.end(), once.music[i].measures.begin(),
                                       once.music[i].measures.end());
    for (scoredoc::MeasureExpression expression : once.expressions) {
      expression.measure += from;
      quartet.expressions.push_back(expression);
    }
  }
  scoredoc::ScoreDocument score = quartet;
  const auto parts = static_cast<int>(once.staves.size());
  score.staves.clear();
  score.music.clear();
  score.expressions.clear();
  score.staffLists = {{.number = 0, .staves = {}, .positions = {}}};
  for (int staff = 1; staff <= staves; ++staff) {
    const int part = (staff - 1) % parts + 1;
    scoredoc::StaffSpec spec = quartet.staves[static_cast<size_t>(part - 1)];
    spec.number = staff;
    score.staves.push_back(spec);
    score.staffLists[0].staves.push_back(staff);
    for (scoredoc::LayerMusic music : quartet.music)
      if (music.staff == part) {
        music.staff = staff;
        score.music.push_back(music);
      }
  }
  // Each measure's expressions, on every staff that plays their part.
  for (const scoredoc::MeasureExpression& expression : quartet.expressions)
    for (int staff = expression.staff; staff <= staves; staff += parts) {
      scoredoc::MeasureExpression copy = expression;
      copy.staff = staff;
      score.expressions.push_back(copy);
    }
  if (finale_standin::PluginRunning()) finale_standin::StopPlugin();
  testkit::ResetAllStandins();
  built = 0;
  scoredoc::InstallScoreDocument(score, "Quartet");
  testkit::StartLinkedPlugin();
  qdbench::PluginStartedOnTheDocument();
  TE->Load();
}

// Smart Explosion (or Smart Distribution) of the whole score with the
// dialog's options as they come: no row of its list chosen, so the
// selection is one group. Finale's message loop runs until the run has
// ended.
void RunOverEverything(int utility) {
  finale_standin::SetSelection(finale_standin::DocumentRegion());
  TFMisc run;
  qdbench::OptionDefaults(utility, run.OptionValues);
  qdbench::OptionDefaults(kUtilityMore28, run.ExtraValues[0]);
  run.Engine(utility, 1, 1, true, true);
  FX_EndAllFinaleEdit();
  const int most = MostSlices(finale_standin::MeasureCount() * static_cast<int>(finale_standin::Staves().size()));
  for (int k = 0; k < most && ContinuationPending(); ++k) win_standin::Advance(kSliceMs);
}
void ExplodeEverything() { RunOverEverything(kUtilitySmartExplosion); }

// One run on the quartet of `measures` measures, opened afresh. Every undo
// step it left is taken back after it and the document checked to be as it
// was.
struct Explosion {
  double growthMiB = 0;  // what the run adds to the resident memory at its peak
  size_t undoSteps = 0;  // the steps it left
  double cpu = 0;        // CPU seconds
  std::string error;     // what went wrong; empty when nothing did
};
Explosion ExplodeQuartet(int measures) {
  QuartetOf(measures);
  const auto staves = finale_standin::Staves();
  const int lastStaff = staves.empty() ? 0 : staves.back();
  const uint64_t before = DocumentDigest(measures, true, lastStaff);
  const size_t stepsBefore = finale_standin::DoneUndoSteps();
  Explosion explosion;
  const qdbench::Resident memory =
      qdbench::ResidentOf([&explosion] { explosion.cpu = qdbench::Timed(ExplodeEverything).cpu; });
  explosion.growthMiB = memory.peakMiB - memory.startMiB;
  explosion.undoSteps = finale_standin::DoneUndoSteps() - stepsBefore;
  if (ContinuationPending()) explosion.error = "the run did not end within its time";
  if (finale_standin::Staves().size() <= staves.size()) explosion.error = "the run made no staff";
  while (finale_standin::DoneUndoSteps() > stepsBefore) finale_standin::Undo();
  if (DocumentDigest(measures, true, lastStaff) != before)
    explosion.error = "undoing the run did not give the document back";
  return explosion;
}

void BM_WholeScoreSmartExplosionMemory(benchmark::State& state) {
  const auto measures = static_cast<int>(state.range(0));
  Explosion once;
  Explosion twice;
  for (auto _ : state) {
    once = ExplodeQuartet(measures);
    twice = ExplodeQuartet(2 * measures);
  }
  for (const Explosion* e : {&once, &twice})
    if (!e->error.empty()) {
      state.SkipWithError(e->error.c_str());
      return;
    }
  state.counters["measures"] = measures;
  state.counters["growth_MiB"] = once.growthMiB;
  state.counters["growth_twice_MiB"] = twice.growthMiB;
  state.counters["growth_ratio"] = twice.growthMiB / once.growthMiB;
  state.counters["undo_steps"] = static_cast<double>(once.undoSteps);
  state.counters["undo_steps_twice"] = static_cast<double>(twice.undoSteps);
  state.counters["run_cpu_s"] = once.cpu;
  state.counters["run_twice_cpu_s"] = twice.cpu;
}

BENCHMARK(BM_WholeScoreSmartExplosionMemory)
    ->Arg(8192)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// The quartet of kStavesRowMeasures measures cycled over `state.range(0)`
// staves, run over whole by `utility` (one group), timed; after each run
// every undo step is taken back (untimed) and the document checked to be
// as it was. No floor: the run is cut into some three pieces a paste, as
// BM_SmartExplosionCopyPerRegion is.
constexpr int kStavesRowMeasures = 64;
void WholeScoreOverStaves(benchmark::State& state, int utility) {
  const auto staves = static_cast<int>(state.range(0));
  QuartetOf(kStavesRowMeasures, staves);
  const uint64_t before = DocumentDigest(kStavesRowMeasures, true, staves);
  size_t made = 0;
  size_t steps = 0;
  TypedEdits typed;
  uint64_t digest = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t stepsBefore = finale_standin::DoneUndoSteps();
    const size_t editsBefore = finale_standin::MusicEdits().size();
    state.ResumeTiming();
    cpu += qdbench::Timed([utility] { RunOverEverything(utility); }).cpu;
    state.PauseTiming();
    const bool ended = !ContinuationPending();
    typed = EditsSince(editsBefore);
    made = finale_standin::Staves().size() - static_cast<size_t>(staves);
    digest = DocumentDigest(kStavesRowMeasures, false, staves + static_cast<int>(made));
    steps = finale_standin::DoneUndoSteps() - stepsBefore;
    while (finale_standin::DoneUndoSteps() > stepsBefore) finale_standin::Undo();
    if (!ended || made == 0 || DocumentDigest(kStavesRowMeasures, true, staves) != before) {
      state.SkipWithError(!ended       ? "the run did not end within its time"
                          : made == 0 ? "the run made no staff"
                                      : "undoing the run did not give the document back");
      return;
    }
    state.ResumeTiming();
  }
  state.counters["staves"] = staves;
  state.counters["measures"] = kStavesRowMeasures;
  state.counters["staves_made"] = static_cast<double>(made);
  state.counters["undo_steps"] = static_cast<double>(steps);
  typed.Count(state);
  state.counters["pasted_measures"] = static_cast<double>(typed.pastedMeasures);
  state.counters["run_cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["result_digest"] = static_cast<double>(digest);
}

void BM_WholeScoreSmartExplosionOverStaves(benchmark::State& state) {
  WholeScoreOverStaves(state, kUtilitySmartExplosion);
}
void BM_WholeScoreSmartDistributionOverStaves(benchmark::State& state) {
  WholeScoreOverStaves(state, kUtilitySmartDistribution);
}

BENCHMARK(BM_WholeScoreSmartExplosionOverStaves)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Iterations(2)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeScoreSmartDistributionOverStaves)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Iterations(2)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

void BM_SmartExplosionCopyPerRegion(benchmark::State& state) {
  const auto measures = static_cast<int>(state.range(0));
  ScoreOf(measures);
  slices = MostSlices(measures);
  SelectStaffOne();
  const uint64_t before = DocumentDigest(measures, true);

  // The untimed run: its shape.
  stepsBefore = finale_standin::DoneUndoSteps();
  const size_t editsBefore = finale_standin::MusicEdits().size();
  ExplodeAndPump();
  if (ContinuationPending()) {
    state.SkipWithError("the run did not end within its time");
    return;
  }
  const TypedEdits typed = EditsSince(editsBefore);
  const size_t undoSteps = finale_standin::DoneUndoSteps() - stepsBefore;
  const uint64_t digest = DocumentDigest(measures, false);
  // Staff 2 holds the upper voice of every two-part measure and nothing
  // where staff 1 holds one part; staff 1 keeps the lower voice.
  bool fed = true;
  for (int16_t m = 1; m <= measures && fed; ++m) {
    const auto d = static_cast<int16_t>(m % 5);
    fed = Pitches(finale_standin::GetCell(1, m, 0)) == std::vector<int16_t>{d, static_cast<int16_t>(d + 1)} &&
          Pitches(finale_standin::GetCell(2, m, 0)) ==
              (TwoParts(m) ? std::vector<int16_t>{static_cast<int16_t>(d + 2), static_cast<int16_t>(d + 4)}
                           : std::vector<int16_t>{});
  }
  UndoTheRun();
  const auto regions = static_cast<size_t>((measures + 2 * kBlockMeasures - 1) / (2 * kBlockMeasures));
  if (typed.copies != regions || typed.clears != regions || typed.pastes != regions) {
    state.SkipWithError(("the run copied " + std::to_string(typed.copies) + " times, not once per two-part region (" +
                         std::to_string(regions) + ")")
                            .c_str());
    return;
  }
  if (!fed) {
    state.SkipWithError("the run left other voices than the upper on staff 2 and the lower on staff 1");
    return;
  }
  if (DocumentDigest(measures, true) != before) {
    state.SkipWithError("undoing the run did not give the document back");
    return;
  }

  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SelectStaffOne();
    stepsBefore = finale_standin::DoneUndoSteps();
    state.ResumeTiming();
    cpu += qdbench::Timed(ExplodeAndPump).cpu;
    state.PauseTiming();
    UndoTheRun();
    state.ResumeTiming();
  }
  if (DocumentDigest(measures, true) != before) {
    state.SkipWithError("undoing the run did not give the document back");
    return;
  }
  state.counters["run_cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["measures"] = measures;
  typed.Count(state);
  state.counters["undo_steps"] = static_cast<double>(undoSteps);
  state.counters["result_digest"] = static_cast<double>(digest);
}

BENCHMARK(BM_SmartExplosionCopyPerRegion)->Apply(qdbench::WithSpread)->Arg(2048)->Arg(4096);

}  // namespace
