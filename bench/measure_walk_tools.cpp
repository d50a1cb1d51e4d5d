// Find and Rests over a large score (40 staves, 500 measures, four layers)
// through Engine, each against the floor derived from its run
// (support/derived_floor.h): every frame and record the run reads read
// once, every frame and record it leaves changed written once as it leaves
// it.
//
// BM_WholeDocumentFind: Find with "Enharmonic oddities" and a text
//   expression to look for (options 2 and 3), over the whole score, which
//   holds no measure expression.
// BM_WholeDocumentFindText: the same over the score with a text expression
//   on every staff of every measure (20,000; "pizz." on the last staff of
//   every tenth measure, the others "arco", "dolce", "espr." and "sim."), so
//   that the search reads every expression of most measures.
// BM_WholeDocumentRests: Rests splitting whole, half and quarter rests in
//   triple metres and centring whole-measure rests (options 0, 1, 2, 13);
//   the rests each split adds (`entries_inserted`) are the run's output.
// Both sides are timed the same way (wall and CPU time), in alternating
// order, and undone (untimed) after each run. Counters: each side's times,
// their ratio (goal: at most 1.3) and page faults. The program defaults to 6
// repetitions, reporting only the aggregates; command-line flags override
// both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "textexpr/text_expressions.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

// 40 staves, 500 measures of 4/4 (every fifth in 3/4), four layers of
// notes, chords and rests. Rests changes the frames of the 3/4 measures, a
// fifth of the score.
void LargeScore() {
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  const auto tripleMetre = [](int16_t m) { return m % 5 == 0; };
  testkit::BuildLargeScore(
      [&tripleMetre](int16_t staff, int16_t m, int16_t layer) {
        const auto d = static_cast<int16_t>((staff + m + layer) % 7);
        // 4/4: notes, chords and a quarter rest; 3/4: a note and a half
        // rest, which Rests splits.
        return tripleMetre(m) ? std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}), MakeRest(2048)}
                              : std::vector<EXENTRY>{MakeEntry(1024, {MakeNote(d)}),
                                                     MakeEntry(1024, {MakeNote(d), MakeNote(d + 2, 1)}), MakeRest(1024),
                                                     MakeEntry(1024, {MakeNote(d - 3), MakeNote(d), MakeNote(d + 4)})};
      },
      [&tripleMetre](int16_t m) { return static_cast<int16_t>(tripleMetre(m) ? 3 : 4); });
  qdbench::PluginStartedOnTheDocument();
}

// The same score with a text expression on every staff of every measure:
// "pizz." on the last staff of every tenth measure, the others by turns.
void ScoreWithTextExpressions() {
  LargeScore();
  TE->Load();
  int definitions[5] = {};
  int d = 0;
  for (const char* text : {"pizz.", "arco", "dolce", "espr.", "sim."})
    definitions[d++] = TE->GetDy(text, "Times New Roman", 12, 0, 0, 0, 0, 0);
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    for (int staff = 1; staff <= testkit::kLargeScoreStaves; ++staff) {
      EDTScoreExpressionWrap expression{};
      const bool pizzicato = m % 10 == 0 && staff == testkit::kLargeScoreStaves;
      expression.definition = static_cast<int16_t>(definitions[pizzicato ? 0 : 1 + (staff + m) % 4]);
      expression.staff = static_cast<int16_t>(staff);
      expression.flags = kExprOneStaff;
      expression.position = static_cast<int16_t>(1024 * (staff % 4));
      int inci = -1;
      expression.fxcreate(m, inci);
    }
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(m), spec);
    spec.flags |= kMeasureHasExpressions;
    fx_savemeasurespec(static_cast<short>(m), spec);
  }
  TE->Load();
}

void FindOddities() {
  TFMisc run;
  run.OptionValues[2].Value = 1;       // "Enharmonic oddities"
  run.OptionValues[3].Text = "pizz";   // "Find text expressions:"
  run.Engine(kUtilityFind, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

void SplitAndCentreRests() {
  TFMisc run;
  for (int field : {0, 1, 2, 13, 14, 15}) run.OptionValues[field].Value = 1;
  run.Engine(kUtilityRests, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

void BM_WholeDocumentFind(benchmark::State& state) {
  qdbench::BuiltOnce(LargeScore);
  qdbench::AgainstItsRun(state, FindOddities);
  state.SetLabel("floor: derived from the run");
}
void BM_WholeDocumentFindText(benchmark::State& state) {
  qdbench::BuiltOnce(ScoreWithTextExpressions);
  qdbench::AgainstItsRun(state, FindOddities);
  state.SetLabel("floor: derived from the run");
}
void BM_WholeDocumentRests(benchmark::State& state) {
  qdbench::BuiltOnce(LargeScore);
  qdbench::AgainstItsRun(state, SplitAndCentreRests);
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_WholeDocumentFind)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentFindText)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentRests)->Apply(qdbench::WithSpread);

}  // namespace
