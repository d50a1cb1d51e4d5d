// Sessions of Finale's clear, copy and paste: what each key costs as the
// session grows, in time and in what the undo steps keep. A paste
// remembers which entry and which shape it copied from which (the copies a
// shape on moved music follows), and each undo step keeps what its edit
// added to or took from that, not the whole of it: a key costs what it
// pastes or clears, however many came before.
//
// The score of the session rows: 3 staves of 1,025 measures of four
//   quarters, staff 1's measure 1 holding four slurs to staff 2's measure 1
//   (from each of its entries to the entry below it) and one slur within it
//   (its first entry to its second). Built with testkit's score builder and
//   opened as Finale opens a document, afresh for each iteration.
//
// BM_PasteSession/P: Ctrl+C of staff 1's measure 1 (untimed), then Ctrl+V
//   into its measures 2, 3, ... P+1, each selected before (untimed): P
//   pastes, each an undo step, each remembering its four entries that hold
//   slurs as copies and making the slur within the measure anew.
// BM_PasteChain/P: a chain of copies of copies: Ctrl+C of staff 1's measure
//   k, Ctrl+V into k+1, for k = 1 ... P (the copies untimed).
// BM_UndoRedoEachPaste/P: the session of BM_PasteSession (untimed), then
//   every paste undone, last first, and redone, first first (timed).
// BM_BackspaceOnEachPastedMeasure/P: the session of BM_PasteSession
//   (untimed), then Backspace on each pasted measure in turn (timed): each
//   clear takes the slur pasted there and forgets the measure's copies.
// Goal: at most 2.15x a doubling of P, in instructions (all of
//   qdbench::Timed, one iteration) and in the memory the timed keys add:
//   `heap_MiB`, what the allocator holds in use after them more than
//   before (the session only grows, so this is its peak), and `growth_MiB`,
//   what they add to the resident memory at its peak (qdbench::ResidentOf:
//   at these sizes it moves with the pages the allocator had free before);
//   the chain of 1,024 adds at most 32 MiB. Each undo step used to keep the
//   whole list of copies of the music it pasted, and each copy of a copy
//   the shapes of every copy before it: the sessions grew with the square
//   of P, the chain's memory with its cube.
// Checked after each: every slur where its notes are (testkit's
//   ShapeFaults), the slurs made and the steps left as the keys say, and
//   every step undone gives the document back.
//
// BM_PasteOntoItselfAndOn/P: Ctrl+C of staff 1's measure 1 (untimed), then
//   P rounds of Ctrl+V onto measure 1 itself and Ctrl+V into the next
//   measure (2, 3, ... P+1), each selected before (untimed); the 2P pastes
//   are timed. Each paste onto measure 1 replaces its entries by copies of
//   their music: the four slurs to staff 2 follow the copies that stand at
//   their time, the slur within the measure stands there as it did, among
//   ever more copies of the same music pasted elsewhere.
// Goal: at most 2.15x a doubling of P, in instructions (all of
//   qdbench::Timed, one iteration). The settling of a paste's shapes used
//   to walk every copy of the music for each slur whose notes it replaced:
//   some 3x a doubling.
// Checked: the five slurs of measure 1 where they were, the slur within
//   the measure on each pasted measure (testkit's ShapePlaces), no fault;
//   each paste one undo step; every step undone gives the document back.
//
// BM_ClearTheSourceAfterPastes/P: P pastes of staff 1's measure 1 into its
//   measures 2 ... P+1 (as BM_PasteSession, untimed), then 64 times:
//   Backspace on measure 1 and Ctrl+Z right after (both timed). Each clear
//   takes the five slurs of measure 1: no copy of its music stands at the
//   time of the slurs' ends on staff 2 nor before it, and the slur within
//   the measure stands on each copy already.
// Goal: the 64 clears and undos after 1,024 pastes at most 1.25x the
//   instructions of those after 256 (all of qdbench::Timed, one
//   iteration): a clear of the source costs what it clears, not the copies
//   made of it (some 2x a doubling of P while each clear walked them all).
// Checked: each clear one undo step, each Ctrl+Z taking it back; the last
//   clear brought back by Ctrl+Y (untimed): measure 1 empty, its five slurs
//   gone, the pasted ones there, no fault; undone again, the slurs as the
//   pastes left them; every step undone gives the document back.
//
// BM_ClearOneStaffOfMany/S: S = 4 and 64 staves of 64 measures of four
//   quarters, 2 slurs on each staff and measure. Backspace typed over each
//   measure of the first staff in turn (64 clears). A measure's list of
//   assignments holds the slurs of all its staves, the first staff's first:
//   each clear takes those of its staff from it.
// Goal: /64 at most 1.5x the instructions of /4: an undo step keeps the
//   assignments a clear takes, not every later staff's that move down.
// Checked: the first staff empty, its slurs gone and the others' there, no
//   fault; every step undone gives the document back.
//
// No floor, as for the rows of moved_shapes: a row's figure is the
// instructions of one run (all of qdbench::Timed), each row in a callgrind
// run of its own.
#include <benchmark/benchmark.h>
#include <finale_plugin.h>
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/keyboard.h>
#include <testkit/record_places.h>
#include <testkit/reset.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/against_the_floor.h"
#include "support/document_checks.h"

namespace {

namespace fs = finale_standin;
using qdbench::DocumentDigest;
using qdbench::ShapeCount;
using qdbench::ShapeFault;

constexpr int kEntries = 4;  // quarters a measure
constexpr int kSlurType = 15;
constexpr int kSessionMeasures = 1025;
constexpr int kSlursToTheStaffBelow = 4;
constexpr int kClearsOfTheSource = 64;

// Staff by staff, measure by measure, as loading numbers the entries.
int32_t EntryNumber(int measures, int staff, int measure, int k) {
  return ((staff - 1) * measures + measure - 1) * kEntries + k + 1;
}

std::string Quarters(int measures) {
  std::string text;
  for (int m = 1; m <= measures; ++m) text += (m == 1 ? "" : " | ") + std::string("c5/q d5/q e5/q f5/q");
  return text;
}

// The session's score: its first staff's measure 1 holds a slur to the
// staff below from each entry, and one within the measure.
void OpenSessionScore() {
  testkit::ResetAllStandins();
  const std::string music = Quarters(kSessionMeasures);
  testkit::ScoreBuilder b;
  b.Title("Session").Measures(kSessionMeasures, "4/4");
  for (int s = 1; s <= 3; ++s) b.Staff("Staff " + std::to_string(s)).Layer(1, music);
  for (int k = 0; k < kSlursToTheStaffBelow; ++k)
    b.SmartShape({.type = kSlurType,
                  .entryAttached = true,
                  .start = {1, 1, EntryNumber(kSessionMeasures, 1, 1, k)},
                  .end = {2, 1, EntryNumber(kSessionMeasures, 2, 1, k)}});
  b.SmartShape({.type = kSlurType,
                .entryAttached = true,
                .start = {1, 1, EntryNumber(kSessionMeasures, 1, 1, 0)},
                .end = {1, 1, EntryNumber(kSessionMeasures, 1, 1, 1)}});
  b.Build();
  fs::MainWindow();
}

// Measure `measure` of the staff at `slot`.
void SelectMeasure(int16_t slot, int measure) {
  EREGION region{};
  region.start = {0, slot, static_cast<int16_t>(measure), 0};
  region.end = {0, slot, static_cast<int16_t>(measure), kEndOfMeasure};
  fs::SetSelection(region);
}

// One timed key after an untimed selection: its instructions and the CPU
// time are the Timed part's.
double TypedOn(int16_t slot, int measure, BYTE key, BYTE modifier = 0) {
  SelectMeasure(slot, measure);
  return qdbench::Timed([key, modifier] { testkit::TypeKey(key, modifier); }).cpu;
}

// What a session's timed part did, and what it left wrong.
struct Session {
  double cpu = 0;
  double growthMiB = 0;
  double heapMiB = 0;
  std::string error;
};

double HeapInUseMiB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// Runs `timed` (the keys of the session) inside the memory watches.
Session Watched(const std::function<double()>& timed) {
  Session session;
  const double heapBefore = HeapInUseMiB();
  const qdbench::Resident memory = qdbench::ResidentOf([&] { session.cpu = timed(); });
  session.heapMiB = HeapInUseMiB() - heapBefore;
  session.growthMiB = memory.peakMiB - memory.startMiB;
  return session;
}

// The pastes of BM_PasteSession: Ctrl+V of measure 1 into measures
// 2 ... pastes+1; `timed` whether their keys are timed.
double PasteMeasureOneOnward(int pastes, bool timed) {
  SelectMeasure(1, 1);
  testkit::TypeKey('C', VK_CONTROL);
  double cpu = 0;
  for (int m = 2; m <= pastes + 1; ++m) {
    if (timed) {
      cpu += TypedOn(1, m, 'V', VK_CONTROL);
    } else {
      SelectMeasure(1, m);
      testkit::TypeKey('V', VK_CONTROL);
    }
  }
  return cpu;
}

// The checks every session row makes: the slurs as the keys leave them, no
// fault, the steps each key leaves; then every step undone gives back the
// document as it opened.
std::string Checked(size_t shapesExpected, size_t stepsExpected, uint64_t opened) {
  std::string error = ShapeFault();
  if (error.empty() && ShapeCount() != shapesExpected)
    error = "the keys left " + std::to_string(ShapeCount()) + " slurs, not " + std::to_string(shapesExpected);
  if (error.empty() && fs::DoneUndoSteps() != stepsExpected) error = "a key is not one undo step";
  while (fs::DoneUndoSteps() > 0) fs::Undo();
  if (error.empty() && DocumentDigest() != opened) error = "undoing the session did not give the document back";
  return error;
}

// The rounds of BM_PasteOntoItselfAndOn: Ctrl+V onto measure 1, then into
// measure k+1, for k = 1 ... rounds.
double PasteOntoItselfAndOn(int rounds) {
  SelectMeasure(1, 1);
  testkit::TypeKey('C', VK_CONTROL);
  double cpu = 0;
  for (int k = 1; k <= rounds; ++k) {
    cpu += TypedOn(1, 1, 'V', VK_CONTROL);
    cpu += TypedOn(1, k + 1, 'V', VK_CONTROL);
  }
  return cpu;
}

// The shapes where `opened` placed them, and the slur within measure 1 on
// each of measures 2 ... pastes+1 besides, in any order.
std::string PlacedAsPasted(std::vector<std::string> opened, int pastes) {
  for (int m = 2; m <= pastes + 1; ++m)
    opened.push_back("slur staff 1 layer 1 m" + std::to_string(m) + " entry 0 .. staff 1 layer 1 m" +
                     std::to_string(m) + " entry 1");
  std::vector<std::string> places = testkit::ShapePlaces();
  std::sort(opened.begin(), opened.end());
  std::sort(places.begin(), places.end());
  return places == opened ? std::string() : "a slur does not stand where the pastes left it";
}

// The clears of BM_ClearTheSourceAfterPastes: Backspace on measure 1 and
// Ctrl+Z, `kClearsOfTheSource` times, with `steps` undo steps before each.
// Then Ctrl+Y brings the last clear back (untimed), to be checked: measure 1
// empty, the slurs of the pastes alone left, no fault; and Ctrl+Z again.
Session ClearTheSource(int pastes, size_t steps) {
  std::string error;
  Session session = Watched([&] {
    double cpu = 0;
    for (int c = 1; c <= kClearsOfTheSource; ++c) {
      cpu += TypedOn(1, 1, VK_BACK);
      if (error.empty() && fs::DoneUndoSteps() != steps + 1) error = "a clear is not one undo step";
      cpu += qdbench::Timed([] { testkit::TypeKey('Z', VK_CONTROL); }).cpu;
      if (error.empty() && fs::DoneUndoSteps() != steps) error = "Ctrl+Z did not take the clear back";
    }
    return cpu;
  });
  testkit::TypeKey('Y', VK_CONTROL);
  if (error.empty() && fs::DoneUndoSteps() != steps + 1) error = "Ctrl+Y did not bring the clear back";
  if (error.empty() && !fs::GetCell(1, 1, 0).empty()) error = "the clear left music in measure 1";
  if (error.empty() && ShapeCount() != static_cast<size_t>(pastes))
    error = "the clear left " + std::to_string(ShapeCount()) + " slurs, not " + std::to_string(pastes);
  if (error.empty()) error = ShapeFault();
  testkit::TypeKey('Z', VK_CONTROL);
  session.error = error;
  return session;
}

enum class Kind { Pastes, Chain, UndoRedo, Backspaces, OntoItselfAndOn, ClearTheSource };

void RunSession(benchmark::State& state, Kind kind) {
  const auto pastes = static_cast<int>(state.range(0));
  const size_t slurs = kSlursToTheStaffBelow + 1;
  Session session;
  for (auto _ : state) {
    state.PauseTiming();
    OpenSessionScore();
    const uint64_t opened = DocumentDigest();
    const std::vector<std::string> placesOpened = testkit::ShapePlaces();
    size_t shapesExpected = slurs + static_cast<size_t>(pastes);
    size_t stepsExpected = static_cast<size_t>(pastes);
    switch (kind) {
      case Kind::Pastes:
        session = Watched([pastes] { return PasteMeasureOneOnward(pastes, true); });
        break;
      case Kind::Chain:
        session = Watched([pastes] {
          double cpu = 0;
          for (int k = 1; k <= pastes; ++k) {
            SelectMeasure(1, k);
            testkit::TypeKey('C', VK_CONTROL);
            cpu += TypedOn(1, k + 1, 'V', VK_CONTROL);
          }
          return cpu;
        });
        break;
      case Kind::UndoRedo:
        PasteMeasureOneOnward(pastes, false);
        session = Watched([pastes] {
          return qdbench::Timed([pastes] {
                   for (int p = 0; p < pastes; ++p) fs::Undo();
                   for (int p = 0; p < pastes; ++p) fs::Redo();
                 }).cpu;
        });
        break;
      case Kind::Backspaces:
        PasteMeasureOneOnward(pastes, false);
        session = Watched([pastes] {
          double cpu = 0;
          for (int m = 2; m <= pastes + 1; ++m) cpu += TypedOn(1, m, VK_BACK);
          return cpu;
        });
        shapesExpected = slurs;
        stepsExpected = 2 * static_cast<size_t>(pastes);
        break;
      case Kind::OntoItselfAndOn:
        session = Watched([pastes] { return PasteOntoItselfAndOn(pastes); });
        session.error = PlacedAsPasted(placesOpened, pastes);
        stepsExpected = 2 * static_cast<size_t>(pastes);
        break;
      case Kind::ClearTheSource:
        PasteMeasureOneOnward(pastes, false);
        session = ClearTheSource(pastes, stepsExpected);
        if (session.error.empty()) session.error = PlacedAsPasted(placesOpened, pastes);
        break;
    }
    if (session.error.empty()) session.error = Checked(shapesExpected, stepsExpected, opened);
    state.ResumeTiming();
  }
  if (!session.error.empty()) {
    state.SkipWithError(session.error.c_str());
    return;
  }
  state.counters["pastes"] = pastes;
  state.counters["growth_MiB"] = session.growthMiB;
  state.counters["heap_MiB"] = session.heapMiB;
  state.counters["run_cpu_s"] = session.cpu;
}

void BM_PasteSession(benchmark::State& state) { RunSession(state, Kind::Pastes); }
void BM_PasteChain(benchmark::State& state) { RunSession(state, Kind::Chain); }
void BM_UndoRedoEachPaste(benchmark::State& state) { RunSession(state, Kind::UndoRedo); }
void BM_BackspaceOnEachPastedMeasure(benchmark::State& state) { RunSession(state, Kind::Backspaces); }
void BM_PasteOntoItselfAndOn(benchmark::State& state) { RunSession(state, Kind::OntoItselfAndOn); }
void BM_ClearTheSourceAfterPastes(benchmark::State& state) { RunSession(state, Kind::ClearTheSource); }

#define QD_SESSION(name) \
  BENCHMARK(name)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)
QD_SESSION(BM_PasteSession);
QD_SESSION(BM_PasteChain);
QD_SESSION(BM_UndoRedoEachPaste);
QD_SESSION(BM_BackspaceOnEachPastedMeasure);
QD_SESSION(BM_PasteOntoItselfAndOn);
#undef QD_SESSION
BENCHMARK(BM_ClearTheSourceAfterPastes)
    ->Arg(256)
    ->Arg(1024)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

// S staves of 64 measures, 2 slurs on each staff and measure (first to
// second entry, second to third).
void OpenManyStaves(int staves) {
  constexpr int kMeasures = 64;
  testkit::ResetAllStandins();
  const std::string music = Quarters(kMeasures);
  testkit::ScoreBuilder b;
  b.Title("Staves").Measures(kMeasures, "4/4");
  for (int s = 1; s <= staves; ++s) b.Staff("Staff " + std::to_string(s)).Layer(1, music);
  for (int s = 1; s <= staves; ++s)
    for (int m = 1; m <= kMeasures; ++m)
      for (int k = 0; k < 2; ++k)
        b.SmartShape({.type = kSlurType,
                      .entryAttached = true,
                      .start = {s, m, EntryNumber(kMeasures, s, m, k)},
                      .end = {s, m, EntryNumber(kMeasures, s, m, k + 1)}});
  b.Build();
  fs::MainWindow();
}

void BM_ClearOneStaffOfMany(benchmark::State& state) {
  const auto staves = static_cast<int>(state.range(0));
  constexpr int kMeasures = 64;
  double cpu = 0;
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    OpenManyStaves(staves);
    const uint64_t opened = DocumentDigest();
    const size_t shapes = ShapeCount();
    for (int m = 1; m <= kMeasures; ++m) cpu += TypedOn(1, m, VK_BACK);
    for (int16_t m = 1; m <= kMeasures && error.empty(); ++m)
      if (!fs::GetCell(1, m, 0).empty()) error = "a measure of the first staff still holds music";
    if (error.empty() && shapes - ShapeCount() != 2 * kMeasures)
      error = "the clears did not take the slurs of the first staff alone";
    if (error.empty()) error = Checked(shapes - 2 * kMeasures, kMeasures, opened);
    state.ResumeTiming();
  }
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  state.counters["staves"] = staves;
  state.counters["run_cpu_s"] = cpu / static_cast<double>(state.iterations());
}

BENCHMARK(BM_ClearOneStaffOfMany)->Arg(4)->Arg(64)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}  // namespace
