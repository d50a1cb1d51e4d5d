// Analyze and Create Slurs over a large score (40 staves, 500 measures, four
// full layers) through Engine, each against the floor derived from its run
// (support/derived_floor.h): every frame and record the run reads read
// once, every frame and record it leaves changed (the entries it flags, the
// shapes with their assignments, the measures' flags) written once as it
// leaves it, every record it removes deleted.
//
// BM_WholeDocumentAnalyze: Analyze with its default options over a score
//   whose 160 voices each hold one pitch (four quarters, the pitch moving
//   with staff and layer): every step compares the voices that meet in a
//   wanted interval, and no voice moves, so nothing is marked.
// BM_WholeDocumentAnalyzeMovingVoices: the same over 160 voices of which
//   ten move (layer 1 of every fourth staff): each steps up, down or stays
//   on every beat by a pattern of its staff, measure and beat, so that they
//   meet in parallels here and there, within the document's shape numbers
//   (`records_per_glissando` records a glissando).
//   `peak_rss_MiB`: the resident memory at the peak of one run
//   (`rss_start_MiB` before it). `result_digest` fingerprints what one run
//   leaves (every cell's entries and every record of the document).
// BM_AnalyzeEveryVoiceInParallel: one run over 160 voices that all move in
//   the same line, so that every pair a fifth, octave or unison apart is a
//   finding: the glissandi need more than the document's 65,534 shape
//   numbers, and the run ends with the message that says so, after marking
//   what it could (`glissandi`, `stopped_in_measure`), as one undo step.
// BM_WholeDocumentCreateSlurs: Create Slurs over every run of notes (any
//   length, fixed contour) over a score whose every fifth measure is a
//   whole rest: one slur per frame of the other measures (64,000 slurs,
//   within the document's 65,534 shape numbers): `records_per_slur` records a
//   slur (the shape, its measure assignment and its two entry assignments).
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. The program defaults to 6
// repetitions, reporting only the aggregates; command-line flags override
// both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>
#include <testkit/modal.h>
#include <testkit/shape_records.h>
#include <vcl_standin.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/msg_dlg.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

// Entry numbers of the score's 272,000 entries, with room.
constexpr int32_t kEntriesAtMost = 300000;

bool RestMeasure(int measure) { return measure % 5 == 0; }

// Four quarters of one pitch in every frame.
void StillVoices() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  testkit::BuildLargeScore([](int16_t staff, int16_t, int16_t layer) {
    const auto d = static_cast<int16_t>((staff * 4 + layer) % 21 - 10);
    return std::vector<EXENTRY>(4, MakeEntry(1024, {MakeNote(d)}));
  });
  qdbench::PluginStartedOnTheDocument();
}

// A run of four quarters in every frame, a whole rest in every fifth measure.
void RunsOfNotes() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m + layer) % 7);
    return RestMeasure(m) ? std::vector<EXENTRY>{MakeRest(4096)}
                          : std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d + 1)}),
                                                 MakeEntry(1024, {MakeNote(d + 2)}), MakeEntry(1024, {MakeNote(d)})};
  });
  qdbench::PluginStartedOnTheDocument();
}

// The step of a voice on one beat: up, down or none, by its staff, layer,
// measure and beat.
int16_t MoveOf(int staff, int layer, int measure, int beat) {
  return static_cast<int16_t>((staff * 7 + layer * 3 + measure * 5 + beat * 11) % 3 - 1);
}

// Four quarters in every frame; in layer 1 of every fourth staff each a
// step from the one before by MoveOf, in the other voices one pitch.
void MovingVoices() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  testkit::BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    auto d = static_cast<int16_t>((staff * 4 + layer) % 21 - 10);
    const bool moving = layer == 0 && staff % 4 == 1;
    std::vector<EXENTRY> beats;
    for (int beat = 0; beat < 4; ++beat) {
      if (moving) d = static_cast<int16_t>(d + MoveOf(staff, layer, m, beat));
      beats.push_back(MakeEntry(1024, {MakeNote(d)}));
    }
    return beats;
  });
  qdbench::PluginStartedOnTheDocument();
}

// Every voice the same line: up a step, up, down, down.
void ParallelVoices() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  testkit::BuildLargeScore([](int16_t staff, int16_t, int16_t layer) {
    const auto d = static_cast<int16_t>((staff * 4 + layer) % 21 - 10);
    return std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeEntry(1024, {MakeNote(d + 1)}),
                                MakeEntry(1024, {MakeNote(d + 2)}), MakeEntry(1024, {MakeNote(d + 1)})};
  });
  qdbench::PluginStartedOnTheDocument();
}

void AnalyzeEverything() {
  TFMisc run;
  run.OptionValues[0].Text = "1,2,5,8";
  for (int field : {3, 4, 5, 6}) run.OptionValues[field].Value = 1;
  run.Engine(kUtilityAnalyze, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

void SlurEveryRun() {
  TFMisc run;
  run.OptionValues[0].Value = 0;   // any length
  run.OptionValues[3].Value = 16;  // inset (%)
  run.OptionValues[4].Value = 25;  // height
  run.OptionValues[5].Value = 1;   // default placement
  run.Engine(kUtilityCreateSlurs, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

// A fingerprint of the document a run leaves: every cell's entries and every
// record (FNV-1a, cut to 48 bits so that a counter holds it exactly). The
// same before and after a change to the tool's speed.
double DigestAfter(const std::function<void()>& run) {
  run();
  uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  for (int16_t m = 1; m <= testkit::kLargeScoreMeasures; ++m)
    for (int16_t staff = 1; staff <= testkit::kLargeScoreStaves; ++staff)
      for (int16_t layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
        const std::vector<EXENTRY> entries = finale_standin::GetCell(staff, m, layer);
        add(entries.data(), entries.size() * sizeof(EXENTRY));
        const size_t count = entries.size();
        add(&count, sizeof count);
      }
  for (const finale_standin::Record& record : finale_standin::AllRecords()) {
    add(&record.tag, sizeof record.tag);
    add(record.key.bytes, sizeof record.key.bytes);
    add(record.bytes.data(), record.bytes.size());
  }
  qdbench::UndoAndForget();
  return static_cast<double>(hash & ((uint64_t{1} << 48) - 1));
}

void BM_WholeDocumentAnalyze(benchmark::State& state) {
  qdbench::BuiltOnce(StillVoices);
  qdbench::AgainstItsRun(state, AnalyzeEverything);
  state.SetLabel("floor: derived from the run");
}

void BM_WholeDocumentAnalyzeMovingVoices(benchmark::State& state) {
  qdbench::BuiltOnce(MovingVoices);
  qdbench::RecordChanges changes;
  const qdbench::Resident memory = qdbench::ResidentOf(AnalyzeEverything);
  changes.Compare();
  qdbench::UndoAndForget();
  qdbench::AgainstItsRun(state, AnalyzeEverything);
  const int glissandi = changes.Made(kTagSmartShape);
  state.counters["glissandi"] = glissandi;
  state.counters["records_per_glissando"] = glissandi > 0 ? static_cast<double>(changes.Written()) / glissandi : 0;
  state.counters["rss_start_MiB"] = memory.startMiB;
  state.counters["peak_rss_MiB"] = memory.peakMiB;
  state.counters["result_digest"] = DigestAfter(AnalyzeEverything);
  state.SetLabel("floor: derived from the run");
}

// The number that follows `words` in a message; 0 when none does.
double NumberAfter(const std::u16string& text, const std::u16string& words) {
  size_t at = text.find(words);
  if (at == std::u16string::npos) return 0;
  double n = 0;
  for (at += words.size(); at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) n = 10 * n + (text[at] - u'0');
  return n;
}

void BM_AnalyzeEveryVoiceInParallel(benchmark::State& state) {
  qdbench::BuiltOnce(ParallelVoices);
  for (auto _ : state) {
    state.PauseTiming();
    qdbench::RecordChanges changes;
    // The message the run ends with, answered OK.
    std::u16string message;
    testkit::ExpectModalOf<TMsgDlg>([&message](TMsgDlg& box) {
      message = box.Message->Caption().u16();
      vcl_standin::UserClick(box.OkBtn);
    });
    const size_t steps = finale_standin::UndoSteps().size();
    state.ResumeTiming();
    qdbench::Resident memory;
    const qdbench::Times t = qdbench::Timed([&memory] { memory = qdbench::ResidentOf(AnalyzeEverything); });
    state.PauseTiming();
    changes.Compare();
    state.counters["tool_cpu_s"] = t.cpu;
    state.counters["tool_wall_s"] = t.wall;
    state.counters["glissandi"] = changes.Made(kTagSmartShape);
    state.counters["records_written"] = changes.Written();
    state.counters["undo_steps"] = static_cast<double>(finale_standin::UndoSteps().size() - steps);
    state.counters["rss_start_MiB"] = memory.startMiB;
    state.counters["peak_rss_MiB"] = memory.peakMiB;
    if (message.empty()) {
      state.SkipWithError("the run ended without the message");
    } else {
      state.counters["parallelisms_marked"] = NumberAfter(message, u"glissando. ");
      state.counters["stopped_in_measure"] = NumberAfter(message, u"in measure ");
      state.counters["stopped_on_staff"] = NumberAfter(message, u"of staff ");
    }
    qdbench::UndoAndForget();
    state.ResumeTiming();
  }
}

void BM_WholeDocumentCreateSlurs(benchmark::State& state) {
  qdbench::BuiltOnce(RunsOfNotes);
  SlurEveryRun();
  // What one run writes beyond the frames, counted in the store.
  int slurs = 0;
  while (testkit::ShapeRecord(slurs + 1)) ++slurs;
  size_t records = static_cast<size_t>(slurs);
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) records += testkit::MeasureAssignments(m).size();
  for (int32_t entry = 1; entry <= kEntriesAtMost; ++entry) records += testkit::EntryAssignments(entry).size();
  qdbench::UndoAndForget();
  qdbench::AgainstItsRun(state, SlurEveryRun);
  state.counters["slurs"] = slurs;
  state.counters["records_per_slur"] = slurs > 0 ? static_cast<double>(records) / slurs : 0;
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_WholeDocumentAnalyze)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentAnalyzeMovingVoices)->Apply(qdbench::WithSpread);
BENCHMARK(BM_AnalyzeEveryVoiceInParallel)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeDocumentCreateSlurs)->Apply(qdbench::WithSpread);

}  // namespace
