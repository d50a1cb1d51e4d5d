// The dynamics tools over the large score (40 staves, 500 measures) with a
// dynamic in every staff and measure (20000 measure expressions, "p" and "f"
// by turns, of the marking category "Dynamics", at four heights), each
// against the bare host calls it cannot do without:
//
// BM_WholeDocumentAlignMove: Align/Move (utility 29, its default options)
//   over the whole score: it loads every expression, moves every one to its
//   group's height and writes it back.
// BM_WholeDocumentCreateHairpins: Create Hairpins (utility 44, its default
//   options) over the whole score: a hairpin between each two successive
//   dynamics of a staff (19960 hairpins with their measure assignments).
//
// The floor of both reads every measure expression of the score once, measure
// by measure with progress, as the tools' walk reads them. Both sides are
// timed the same way (wall and CPU time), in alternating order, inside an
// edit block each, and undone (untimed) after each run. Counters: each side's
// times and their ratio. The program defaults to 6 repetitions, reporting
// only the aggregates; command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "model/smart_shapes.h"
#include "model/text_expression_layouts.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr int kDynamicsCategory = 1;

// The large score with a dynamic in every staff and measure, built once;
// every case leaves it as it found it.
void ScoreWithDynamics() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::BuildLargeScore();
  qdbench::PluginStartedOnTheDocument();

  std::vector<uint8_t> category(sodt::kCategoryRecordSize, 0);
  const std::u16string name = u"Dynamics";
  std::memcpy(category.data() + sodt::kCategoryName, name.data(), name.size() * 2);
  finale_standin::PutRecord(kTagMarkingCategory, finale_standin::OtherKey(kDynamicsCategory), category);

  TE->Load();
  int definitions[2] = {};
  int d = 0;
  for (const char* text : {"p", "f"}) {
    const int number = TE->GetDy(text, "Maestro", 24, 0, 0, 0, 0, 0);
    definitions[d++] = number;
    std::vector<uint8_t> record =
        *finale_standin::GetRecord(kTagTextExpressionDef, finale_standin::OtherKey(static_cast<uint16_t>(number)));
    sodt::SetWord(record.data(), sodt::kCategory, kDynamicsCategory);
    finale_standin::PutRecord(kTagTextExpressionDef, finale_standin::OtherKey(static_cast<uint16_t>(number)), record);
  }
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    for (int staff = 1; staff <= testkit::kLargeScoreStaves; ++staff) {
      EDTScoreExpressionWrap expression{};
      expression.definition = static_cast<int16_t>(definitions[m % 2]);
      expression.staff = static_cast<int16_t>(staff);
      expression.flags = kExprOneStaff;
      expression.vOffset = static_cast<int16_t>(-60 - 12 * ((staff + m) % 4));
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

// Every measure expression of the document read once, measure by measure
// with progress.
void ReadEveryExpression() {
  const EREGION region = *Host.DocRegion;
  FXMASSEDIT massEdit = FX_StartMassEdit(&region, region.end.measure, kVersionCurrent);
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    FX_MassEditProgress(massEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent);
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(m), spec)) continue;
    EDTScoreExpressionWrap expression{};
    for (int inci = 0; expression.fxload(m, inci); ++inci) benchmark::DoNotOptimize(expression.vOffset);
  }
  FX_EndMassEdit(massEdit, 0, kVersionCurrent);
}

// The utility over the whole score with the options table's defaults.
void RunWithDefaults(int utility) {
  TFMisc run;
  for (int field = 0; field < DialogFieldCount(utility); ++field) {
    const TDialogField& f = Dialog[static_cast<size_t>(utility)][static_cast<size_t>(field)];
    run.OptionValues[field].Value = f.Defaults[0];
    if (f.IsText != 0 && f.DefaultText != nullptr)
      for (const WCHAR* c = f.DefaultText; *c != 0; ++c) run.OptionValues[field].Text.push_back(static_cast<char>(*c));
  }
  run.Engine(utility, 1, 1, false, true);
}

// The tool against reading every measure expression bare; each side runs
// inside an edit block of its own (opened and closed untimed), so that it can
// be undone, and starts with an empty smart-shape cache: the undone hairpins
// must not stay in it.
void AgainstTheFloor(benchmark::State& state, const std::function<void()>& tool) {
  ScoreWithDynamics();
  qdbench::AgainstTheFloor(state, {.floor = ReadEveryExpression,
                                   .tool = tool,
                                   .beforeEach = [] {
                                     SmS = TSmartShapes{};
                                     FX_StartFinaleEdit_UTF16(u"Measured", kVersionCurrent);
                                   },
                                   .afterEach = [] { FX_EndAllFinaleEdit(); }});
  SmS = TSmartShapes{};
}

void BM_WholeDocumentAlignMove(benchmark::State& state) {
  AgainstTheFloor(state, [] { RunWithDefaults(kUtilityAlignMove); });
}
void BM_WholeDocumentCreateHairpins(benchmark::State& state) {
  int hairpins = 0;
  AgainstTheFloor(state, [&hairpins] {
    RunWithDefaults(kUtilityCreateHairpins);
    hairpins = SmS.Count();
  });
  constexpr int kExpected = testkit::kLargeScoreStaves * (testkit::kLargeScoreMeasures - 1);
  if (hairpins != kExpected) state.SkipWithError("not a hairpin between every two dynamics");
  state.counters["hairpins"] = hairpins;
}

BENCHMARK(BM_WholeDocumentAlignMove)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentCreateHairpins)->Apply(qdbench::WithSpread);

}  // namespace
