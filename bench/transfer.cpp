// Transfer over the large score (40 staves, 500 measures) with a measure
// expression in every staff and measure (20000 expressions of two
// definitions), through Engine: "C&opy" of the whole score, then "&Paste"
// over it, with measure-attached expressions (not clearing the existing
// ones), beat charts and measure widths, and measure attributes.
//
// BM_TransferCopyPaste: both runs against the floor derived from them
// (support/derived_floor.h): every record they read read once, every record
// they leave changed saved once as left, every one they make created. The
// pasted expressions find their definitions in the document: one lookup per
// definition, not per expression. Goal: at most 1.3 times the floor.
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
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "textexpr/text_expressions.h"
#include "tools/io/transfer.h"

namespace {

void ScoreWithExpressions() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::BuildLargeScore();
  qdbench::PluginStartedOnTheDocument();
  TE->Load();
  const int definitions[2] = {TE->GetDy("dolce", "Times New Roman", 12, 2, 0, 0, 0, 0),
                              TE->GetDy("espr.", "Times New Roman", 12, 2, 0, 0, 0, 0)};
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    for (int staff = 1; staff <= testkit::kLargeScoreStaves; ++staff) {
      EDTScoreExpressionWrap expression{};
      expression.definition = static_cast<int16_t>(definitions[(m + staff) % 2]);
      expression.staff = static_cast<int16_t>(staff);
      expression.flags = kExprOneStaff;
      expression.vOffset = 36;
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

void CopyThenPaste() {
  TFMisc run;
  for (int field = 0; field < 30; ++field) run.OptionValues[field].Value = 0;
  for (const CheckRow& row : {kTransferExpressions, kTransferBeatCharts, kTransferMeasureAttributes})
    row.Slot(run.OptionValues).Value = 1;
  // One edit block for both, so that one undo takes the pair back.
  FX_StartFinaleEdit_UTF16(u"Transfer", kVersionCurrent);
  run.Engine(kUtilityTransfer, 1, kTransferCopy, false, true);
  run.Engine(kUtilityTransfer, 1, kTransferPaste, false, true);
  FX_EndAllFinaleEdit();
}

// Expressions of measure `m` as they stand.
int ExpressionsOf(int m) {
  int count = 0;
  EDTScoreExpressionWrap expression{};
  while (expression.fxload(m, count)) ++count;
  return count;
}

void BM_TransferCopyPaste(benchmark::State& state) {
  ScoreWithExpressions();
  // One untimed run, to show that the paste wrote a copy of every expression.
  const int before = ExpressionsOf(testkit::kLargeScoreMeasures);
  CopyThenPaste();
  const int after = ExpressionsOf(testkit::kLargeScoreMeasures);
  qdbench::UndoAndForget();
  qdbench::AgainstItsRun(state, CopyThenPaste);
  state.counters["pasted_in_last_measure"] = after - before;
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_TransferCopyPaste)->Apply(qdbench::WithSpread);

}  // namespace
