// Shift Lyrics, the push-down of lyric baselines (Adjustments, Baselines,
// page 3) and word extensions (Word Extensions, Hyphens, page 1) over a large
// score (40 staves, 500 measures, four layers; layer 1 four quarter notes a
// measure, each with a syllable of verses 1 and 2, whose texts hold 2,000
// syllables each), through Engine, each against the floor derived from its
// run (support/derived_floor.h): every frame and record it reads read once,
// every record it leaves changed saved once as it leaves it.
//
// BM_WholeDocumentShiftLyrics: the assignments it changes are its output.
// BM_WholeDocumentLyricBaselines: the push-down, which places by every
//   note's metrics; BM_WholeDocumentLyricBaselinesAgainstItsHostCalls adds
//   those metrics to the floor, each read once (FX_GetEntryMetrics,
//   `metrics_read`).
// BM_WholeDocumentWordExtensions: Word Extensions, Hyphens, page 1 ('W'),
//   after the syllables of the last two notes of each measure were taken
//   away, so that each measure's second syllable starts a melisma over them
//   in both verses; BM_WholeDocumentWordExtensionsAgainstItsHostCalls adds
//   what placing them asks of the host besides records and frames: each
//   syllable the walk starts looked up in its text (FX_SyllableInfo: whether
//   it is an option space, its hyphen; `syllables_started`), each syllable
//   whose extension is written read with its style and width
//   (`extensions`), the metrics of both ends of every melisma, each entry's
//   read once (FX_GetEntryMetrics, `metrics_read`), and the walk's mass edit
//   with a progress step for each staff and measure (`progress_steps`).
// Both sides are timed the same way, in alternating order, and undone after
// each run. Counters: each side's times and their ratio (goal: at most 1.3:
// a text is read once a run, not once per syllable).
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

namespace fs = finale_standin;

constexpr int kVerses = 2;
constexpr int kNotesPerMeasure = 4;
constexpr int kPageShiftLyrics = 1;
constexpr int kPagePushDown = 3;
constexpr int kPageCreateExtensions = 1;

void PutVerse(int verse, int syllables) {
  std::u16string text;
  for (int i = 0; i < syllables; ++i) text += i % 2 == 0 ? u"la-" : u"lo ";
  std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  fs::PutRecord(kTagRawTextVerse, fs::OtherKey(static_cast<uint16_t>(verse)), std::move(bytes));
}

// Built once; every case leaves it as it found it.
void LyricScore() {
  static bool built = false;
  if (built) return;
  built = true;
  using fs::MakeEntry;
  using fs::MakeNote;
  using fs::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m + layer) % 7 - 6);
    if (layer == 0) {
      std::vector<EXENTRY> notes;
      for (int i = 0; i < kNotesPerMeasure; ++i)
        notes.push_back(MakeEntry(1024, {MakeNote(static_cast<int16_t>(d - i))}, kEntryHasLyrics));
      return notes;
    }
    return std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d), MakeNote(d + 2, 1)}),
                                MakeRest(1024), MakeEntry(1024, {MakeNote(d - 3), MakeNote(d), MakeNote(d + 4)})};
  });
  const int syllables = testkit::kLargeScoreMeasures * kNotesPerMeasure;
  for (int verse = 1; verse <= kVerses; ++verse) PutVerse(verse, syllables);
  for (int16_t staff = 1; staff <= testkit::kLargeScoreStaves; ++staff)
    for (int16_t m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
      const std::vector<EXENTRY> cell = fs::GetCell(staff, m, 0);
      for (size_t i = 0; i < cell.size(); ++i)
        for (int verse = 1; verse <= kVerses; ++verse) {
          EDTLyricAssign record{};
          record.lyric = static_cast<int16_t>(verse);
          record.syllable = static_cast<int16_t>((m - 1) * kNotesPerMeasure + static_cast<int>(i) + 1);
          std::vector<uint8_t> bytes(sizeof record);
          std::memcpy(bytes.data(), &record, sizeof record);
          fs::PutRecord(kTagVerseAssign, fs::EntryDetailKey(cell[i].entryNumber, static_cast<int16_t>(verse - 1)),
                        std::move(bytes));
        }
    }
  FX_UpdateLayout(0, 0, kVersionCurrent);  // the staff systems the baselines are set per
  qdbench::PluginStartedOnTheDocument();
}

// An entry by its staff, measure and number.
struct EntryAt {
  int16_t staff;
  int16_t measure;
  int32_t number;
};

// The entries of the score `wanted` picks, staff by staff (untimed).
std::vector<EntryAt> EntriesWhere(const std::function<bool(const EXENTRY&)>& wanted) {
  std::vector<EntryAt> entries;
  for (int16_t staff = 1; staff <= testkit::kLargeScoreStaves; ++staff)
    for (int16_t m = 1; m <= testkit::kLargeScoreMeasures; ++m)
      for (int16_t layer = 0; layer < testkit::kLargeScoreLayers; ++layer)
        for (const EXENTRY& entry : fs::GetCell(staff, m, layer))
          if (wanted(entry)) entries.push_back({staff, m, entry.entryNumber});
  return entries;
}

// Each entry's metrics read once: the positions the rule places by.
void MetricsOf(const std::vector<EntryAt>& entries) {
  for (const EntryAt& e : entries) {
    EEntryMetrics metrics{};
    EMeasureMetrics measure{};
    FX_GetEntryMetrics(e.staff, e.measure, e.number, &metrics, &measure, 0, kVersionCurrent);
    benchmark::DoNotOptimize(metrics.box2[kBoxBottom]);
  }
}

void ShiftLyricsRun() {
  TFMisc run;
  const std::pair<int, int> numbers[] = {{0, 5},  {1, 14}, {3, 4096}, {4, 8192}, {5, 1},  {19, 1}, {20, 10},
                                         {18, 1}, {23, 1}, {24, 1},   {25, 1},   {26, 1}, {6, 3}};
  for (const auto& [field, value] : numbers) run.OptionValues[field].Value = value;
  run.OptionValues[17].Text = ",;:.!?";
  run.Mode = kPageShiftLyrics;
  run.Engine(kUtilityShiftLyrics, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

void PushDownBaselinesRun() {
  TFMisc run;
  const std::pair<int, int> numbers[] = {{14, 12}, {16, 6}, {17, 4},  {18, 4},  {19, 1},  {20, 1},
                                         {21, 3},  {23, 5}, {24, 1},  {25, 1},  {26, 1},  {27, kVerses}};
  for (const auto& [field, value] : numbers) run.OptionValues[field].Value = value;
  run.OptionValues[22].Text = "-.,";
  run.Mode = kPagePushDown;
  run.Engine(kUtilityLyricsAdjustments, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

// The melismas: the syllables of notes 3 and 4 of every measure taken away.
void MelismaScore() {
  LyricScore();
  static bool made = false;
  if (made) return;
  made = true;
  for (int16_t staff = 1; staff <= testkit::kLargeScoreStaves; ++staff)
    for (int16_t m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
      const std::vector<EXENTRY> cell = fs::GetCell(staff, m, 0);
      for (size_t i = 2; i < cell.size(); ++i)
        for (int16_t inci = kVerses - 1; inci >= 0; --inci)
          fs::DeleteRecord(kTagVerseAssign, fs::EntryDetailKey(cell[i].entryNumber, inci));
    }
}

void WordExtensionsRun() {
  TFMisc run;
  const std::pair<int, int> numbers[] = {{0, 11}, {1, -30}, {2, 1},  {5, 55},  {7, 30}, {11, 30}, {13, -77},
                                         {14, 1}, {15, 1},  {16, 50}, {18, -12}, {20, 1}, {23, 1},  {24, 1},
                                         {25, 50}, {27, -12}};
  for (const auto& [field, value] : numbers) run.OptionValues[field].Value = value;
  run.OptionValues[4].Text = ",;:.!?";
  for (int field : {12, 21}) run.OptionValues[field].Text = "\xA0";
  for (int field : {17, 26}) run.OptionValues[field].Text = "\xAD";
  run.Mode = kPageCreateExtensions;
  run.Engine(kUtilityWordExtensions, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

void BM_WholeDocumentShiftLyrics(benchmark::State& state) {
  LyricScore();
  qdbench::RecordChanges changes;
  ShiftLyricsRun();
  changes.Compare();
  qdbench::UndoAndForget();
  if (changes.Written() != changes.Changed(kTagVerseAssign))
    state.SkipWithError("the run wrote records other than verse assignments");
  qdbench::AgainstItsRun(state, ShiftLyricsRun);
  state.counters["assignments_changed"] = changes.Changed(kTagVerseAssign);
  state.SetLabel("floor: derived from the run");
}

// The notes, whose metrics the push-down reads.
bool Note(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }

void BM_WholeDocumentLyricBaselines(benchmark::State& state) {
  LyricScore();
  qdbench::AgainstItsRun(state, PushDownBaselinesRun);
  state.SetLabel("floor: derived from the run");
}
void BM_WholeDocumentLyricBaselinesAgainstItsHostCalls(benchmark::State& state) {
  LyricScore();
  const std::vector<EntryAt> notes = EntriesWhere(Note);
  qdbench::AgainstItsRun(state, PushDownBaselinesRun, {.besides = [&notes] { MetricsOf(notes); }});
  state.counters["metrics_read"] = static_cast<double>(notes.size());
  state.SetLabel("floor: derived from the run, with every note's metrics");
}

BENCHMARK(BM_WholeDocumentShiftLyrics)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentLyricBaselines)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentLyricBaselinesAgainstItsHostCalls)->Apply(qdbench::WithSpread);

// A syllable as FX_SyllableInfo names it: by a raw text's or an
// assignment's tag, the text's number and its own.
struct SyllableAt {
  EXTAG tag;
  int16_t text;
  int16_t syllable;
};

// The verse assignments of an entry, in their order (untimed).
std::vector<EDTLyricAssign> VerseAssignments(int32_t entryNumber) {
  std::vector<EDTLyricAssign> records;
  for (int16_t inci = 0;; ++inci) {
    EDTLyricAssign record{};
    EDataID key = fs::EntryDetailKey(entryNumber, inci);
    uint32_t size = sizeof record;
    if (FX_LoadEData(kTagVerseAssign, &key, &record, &size, kVersionCurrent) == 0) return records;
    records.push_back(record);
  }
}

// What placing the melismas asks of the host besides records and frames,
// worked out from the score's first layer, the one with lyrics (untimed).
// The walk starts every syllable on an entry with lyrics; a syllable followed
// by notes without syllables gets its extension when the next syllable
// starts, placed by the metrics of its own entry and of the last note it
// reaches. The melisma of each staff's last measure runs onto the score's
// last note, which keeps its lyrics flag: the region's end closes nothing
// there.
struct MelismaCalls {
  std::vector<SyllableAt> started;
  std::vector<SyllableAt> extended;
  std::vector<EntryAt> ends;
};

MelismaCalls MelismasOfTheScore() {
  MelismaCalls calls;
  for (int16_t staff = 1; staff <= testkit::kLargeScoreStaves; ++staff) {
    std::optional<EntryAt> running;  // the last entry with syllables
    std::optional<EntryAt> reached;  // the last note after it without any
    std::vector<EDTLyricAssign> runningSyllables;
    for (int16_t m = 1; m <= testkit::kLargeScoreMeasures; ++m)
      for (const EXENTRY& entry : fs::GetCell(staff, m, 0)) {
        const EntryAt here{staff, m, entry.entryNumber};
        const std::vector<EDTLyricAssign> syllables =
            (entry.flags & kEntryHasLyrics) != 0 ? VerseAssignments(entry.entryNumber) : std::vector<EDTLyricAssign>{};
        for (const EDTLyricAssign& s : syllables) calls.started.push_back({kTagRawTextVerse, s.lyric, s.syllable});
        if (syllables.empty()) {
          if (running) reached = here;
          continue;
        }
        if (running && reached) {
          for (const EDTLyricAssign& s : runningSyllables)
            calls.extended.push_back({kTagVerseAssign, s.lyric, s.syllable});
          calls.ends.push_back(*running);
          calls.ends.push_back(*reached);
        }
        running = here;
        reached.reset();
        runningSyllables = syllables;
      }
  }
  return calls;
}

// Each started syllable looked up in its text: whether it is a lone option
// space, and its hyphen.
void SyllablesStarted(const std::vector<SyllableAt>& syllables) {
  for (const SyllableAt& s : syllables) {
    char text[256] = {};
    int32_t length = 0;
    int16_t hyphen = 0;
    FX_SyllableInfo(s.tag, s.text, s.syllable, text, sizeof text, &length, nullptr, &hyphen, nullptr,
                    kVersionCurrent);
    benchmark::DoNotOptimize(hyphen);
  }
}

// Each extended syllable read whole: its characters, style, hyphen and width.
void SyllablesExtended(const std::vector<SyllableAt>& syllables) {
  for (const SyllableAt& s : syllables) {
    char text[256] = {};
    int32_t length = 0;
    ETextStyle style{};
    int16_t hyphen = 0;
    int32_t width = 0;
    FX_SyllableInfo(s.tag, s.text, s.syllable, text, sizeof text, &length, &style, &hyphen, &width,
                    kVersionCurrent);
    benchmark::DoNotOptimize(width);
  }
}

// The region walk's mass edit, one progress step for each staff and measure.
void WalkProgress() {
  FXMASSEDIT handle =
      FX_StartMassEdit(nullptr, testkit::kLargeScoreStaves * testkit::kLargeScoreMeasures, kVersionCurrent);
  for (int16_t staff = 1; staff <= testkit::kLargeScoreStaves; ++staff)
    for (int16_t m = 1; m <= testkit::kLargeScoreMeasures; ++m)
      benchmark::DoNotOptimize(FX_MassEditProgress(handle, 1, staff, m, -1, kVersionCurrent));
  FX_EndMassEdit(handle, 0, kVersionCurrent);
}

void BM_WholeDocumentWordExtensions(benchmark::State& state) {
  MelismaScore();
  qdbench::AgainstItsRun(state, WordExtensionsRun);
  state.SetLabel("floor: derived from the run");
}
void BM_WholeDocumentWordExtensionsAgainstItsHostCalls(benchmark::State& state) {
  MelismaScore();
  const MelismaCalls calls = MelismasOfTheScore();
  qdbench::RecordChanges changes;
  WordExtensionsRun();
  changes.Compare();
  qdbench::UndoAndForget();
  if (changes.Written() != changes.Changed(kTagVerseAssign) ||
      changes.Changed(kTagVerseAssign) != static_cast<int>(calls.extended.size()))
    state.SkipWithError("the run wrote other extensions than those of the melismas");
  qdbench::AgainstItsRun(state, WordExtensionsRun, {.besides = [&calls] {
                                                      SyllablesStarted(calls.started);
                                                      SyllablesExtended(calls.extended);
                                                      MetricsOf(calls.ends);
                                                      WalkProgress();
                                                    }});
  state.counters["syllables_started"] = static_cast<double>(calls.started.size());
  state.counters["extensions"] = static_cast<double>(calls.extended.size());
  state.counters["metrics_read"] = static_cast<double>(calls.ends.size());
  state.counters["progress_steps"] = testkit::kLargeScoreStaves * testkit::kLargeScoreMeasures;
  state.SetLabel(
      "floor: derived from the run, with each syllable's look-ups, the metrics of every melisma's ends and the "
      "walk's progress");
}
BENCHMARK(BM_WholeDocumentWordExtensions)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentWordExtensionsAgainstItsHostCalls)->Apply(qdbench::WithSpread);

}  // namespace
