// Shift Lyrics, the push-down of lyric baselines (Adjustments, Baselines,
// page 3) and word extensions (Word Extensions, Hyphens, page 1) over a large score (40 staves, 500 measures, four layers; layer 1
// four quarter notes a measure, each with a syllable of verses 1 and 2, whose
// texts hold 2,000 syllables each), through Engine, against their floors:
//
// BM_WholeDocumentShiftLyrics: every frame loaded and every assignment
//   loaded once, and the assignments the tool changes saved as it leaves them
//   (one untimed run of the tool tells which), inside one edit block.
// BM_WholeDocumentLyricBaselines: every frame loaded and each note's metrics
//   read once, inside one edit block.
// BM_WholeDocumentWordExtensions: Word Extensions, Hyphens, page 1 ('W'),
//   after the syllables of the last two notes of each measure were taken
//   away, so that each measure's second syllable starts a melisma over them
//   in both verses; its floor: every frame loaded, each syllable's entry
//   metrics read and every assignment loaded and saved once, inside one edit
//   block.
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

// Every frame loaded; `entry` called for each entry of it.
void EveryEntry(const char16_t* title, const std::function<void(const EXTGF2005a&, const EXENTRY&)>& entry) {
  FX_StartFinaleEdit_UTF16(title, kVersionCurrent);
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m)
    for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot)
      for (int layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                       static_cast<int16_t>(layer), 1, kVersionCurrent);
        if (frame == nullptr) continue;
        for (int i = 0; i < frame->entryCount; ++i) entry(*frame, frame->entries[i]);
        FX_FreeTGF(frame, kVersionCurrent);
      }
  FX_EndFinaleEdit(kVersionCurrent);
}

// The verse assignments one run of a tool changes, with the bytes it leaves
// in them, by entry number and index (from one untimed run, taken back).
class ChangedAssignments {
 public:
  explicit ChangedAssignments(const std::function<void()>& run) {
    qdbench::RecordChanges changes;
    run();
    changes.Compare();
    for (const EDataID& key : changes.ChangedKeys(kTagVerseAssign)) {
      const auto entry = static_cast<size_t>(key.entryDetail.entryNumber);
      const auto inci = static_cast<size_t>(key.entryDetail.inci);
      if (inci >= kVerses) continue;
      if (entry >= records_.size()) records_.resize(entry + 1);
      EDTLyricAssign record{};
      EDataID at = key;
      uint32_t size = sizeof record;
      if (FX_LoadEData(kTagVerseAssign, &at, &record, &size, kVersionCurrent) == 0) continue;
      records_[entry][inci] = record;
      ++count_;
    }
    others_ = changes.Written() - changes.Changed(kTagVerseAssign);
    qdbench::UndoAndForget();
  }
  // What the run leaves at (entry, inci); null when it leaves it alone.
  const EDTLyricAssign* Of(int32_t entry, int inci) const {
    const auto at = static_cast<size_t>(entry);
    if (at >= records_.size() || inci < 0 || inci >= kVerses) return nullptr;
    const std::optional<EDTLyricAssign>& record = records_[at][static_cast<size_t>(inci)];
    return record ? &*record : nullptr;
  }
  int Count() const { return count_; }
  int Others() const { return others_; }  // records of other tags the run wrote

 private:
  std::vector<std::array<std::optional<EDTLyricAssign>, kVerses>> records_;
  int count_ = 0;
  int others_ = 0;
};

// Every frame loaded, every assignment loaded, the changed ones saved with
// the bytes the tool leaves in them.
void LoadEveryAssignmentSaveTheChanged(const ChangedAssignments& changed) {
  EveryEntry(u"Floor", [&changed](const EXTGF2005a&, const EXENTRY& entry) {
    if ((entry.flags & kEntryHasLyrics) == 0) return;
    for (int16_t inci = 0;; ++inci) {
      EDTLyricAssign record{};
      EDataID key = fs::EntryDetailKey(entry.entryNumber, inci);
      uint32_t size = sizeof record;
      if (FX_LoadEData(kTagVerseAssign, &key, &record, &size, kVersionCurrent) == 0) break;
      if (const EDTLyricAssign* after = changed.Of(entry.entryNumber, inci))
        FX_SaveEData(kTagVerseAssign, &key, after, sizeof *after, kVersionCurrent);
    }
  });
}

void ReadEveryNotesMetrics() {
  EveryEntry(u"Floor", [](const EXTGF2005a& frame, const EXENTRY& entry) {
    if ((entry.flags & kEntryHasNotes) == 0) return;
    EEntryMetrics metrics{};
    EMeasureMetrics measure{};
    FX_GetEntryMetrics(frame.staff, frame.measure, entry.entryNumber, &metrics, &measure, 0, kVersionCurrent);
    benchmark::DoNotOptimize(metrics.box2[kBoxBottom]);
  });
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

void ReadMetricsLoadAndSaveAssignments() {
  EveryEntry(u"Floor", [](const EXTGF2005a& frame, const EXENTRY& entry) {
    if ((entry.flags & kEntryHasLyrics) == 0) return;
    for (int16_t inci = 0;; ++inci) {
      EDTLyricAssign record{};
      EDataID key = fs::EntryDetailKey(entry.entryNumber, inci);
      uint32_t size = sizeof record;
      if (FX_LoadEData(kTagVerseAssign, &key, &record, &size, kVersionCurrent) == 0) break;
      if (inci == 0) {
        EEntryMetrics metrics{};
        EMeasureMetrics measure{};
        FX_GetEntryMetrics(frame.staff, frame.measure, entry.entryNumber, &metrics, &measure, 0, kVersionCurrent);
        benchmark::DoNotOptimize(metrics.box1[kBoxRight]);
      }
      FX_SaveEData(kTagVerseAssign, &key, &record, sizeof record, kVersionCurrent);
    }
  });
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

void Compare(benchmark::State& state, const std::function<void()>& floor, const std::function<void()>& tool) {
  LyricScore();
  tool();
  qdbench::UndoAndForget();
  qdbench::AgainstTheFloor(state, {.floor = floor, .tool = tool});
}

void BM_WholeDocumentShiftLyrics(benchmark::State& state) {
  LyricScore();
  const ChangedAssignments changed(ShiftLyricsRun);
  if (changed.Others() != 0) state.SkipWithError("the run wrote records other than verse assignments");
  Compare(state, [&changed] { LoadEveryAssignmentSaveTheChanged(changed); }, ShiftLyricsRun);
  state.counters["assignments_changed"] = changed.Count();
  state.SetLabel("floor: every frame and assignment loaded, the changed assignments saved as the tool leaves them");
}
void BM_WholeDocumentLyricBaselines(benchmark::State& state) {
  Compare(state, ReadEveryNotesMetrics, PushDownBaselinesRun);
}

BENCHMARK(BM_WholeDocumentShiftLyrics)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentLyricBaselines)->Apply(qdbench::WithSpread);

void BM_WholeDocumentWordExtensions(benchmark::State& state) {
  MelismaScore();
  Compare(state, ReadMetricsLoadAndSaveAssignments, WordExtensionsRun);
}
BENCHMARK(BM_WholeDocumentWordExtensions)->Apply(qdbench::WithSpread);

}  // namespace
