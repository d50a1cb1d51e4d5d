// The dynamics tools over the large score (40 staves, 500 measures) with a
// dynamic in every staff and measure (20000 measure expressions, "p" and "f"
// by turns, of the marking category "Dynamics", at four heights), each
// against the floor derived from its run (support/derived_floor.h): every
// record the run reads read once, every record it leaves changed written
// once as it leaves it, every one it makes created, in an edit block.
//
// BM_WholeDocumentAlignMove: Align/Move (utility 29, its default options)
//   over the whole score: it reads every expression, moves every one to its
//   group's height and writes it back: the moved expressions are the tool's
//   output. Goal: at most 2;
//   `expressions_written` and `records_written` count what the tool writes.
// BM_WholeDocumentCreateHairpins: Create Hairpins (utility 44, its default
//   options) over the whole score: a hairpin between each two successive
//   dynamics of a staff (19960 hairpins): the hairpins, their measure
//   assignments and the measure specs they flag are the tool's output.
//   `records_per_hairpin` counts
//   the records a hairpin takes. Goal: at most 2.
//
// Both sides are timed the same way (wall and CPU time), in alternating
// order, inside an edit block each, and undone (untimed) after each run.
// Counters: each side's times, their ratio and page faults. The program
// defaults to 6 repetitions, reporting only the aggregates; command-line
// flags override both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "model/smart_shape_records.h"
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

// Each side starts with an empty smart-shape cache: the undone hairpins must
// not stay in it.
void ClearShapeCache() { SmS = TSmartShapes{}; }

// One untimed run of the tool, with what it wrote to the records; then the
// run is undone.
qdbench::RecordChanges OneRun(const std::function<void()>& tool) {
  ClearShapeCache();
  qdbench::RecordChanges changes;
  FX_StartFinaleEdit_UTF16(u"Measured", kVersionCurrent);
  tool();
  FX_EndAllFinaleEdit();
  changes.Compare();
  qdbench::UndoAndForget();
  ClearShapeCache();
  return changes;
}

void AlignMove() { RunWithDefaults(kUtilityAlignMove); }
void CreateHairpins() { RunWithDefaults(kUtilityCreateHairpins); }

// Each side in an edit block of its own, with an empty smart-shape cache.
const qdbench::AroundEach kInABlock{.beforeEach =
                                        [] {
                                          ClearShapeCache();
                                          FX_StartFinaleEdit_UTF16(u"Measured", kVersionCurrent);
                                        },
                                    .afterEach = [] { FX_EndAllFinaleEdit(); }};

void BM_WholeDocumentAlignMove(benchmark::State& state) {
  ScoreWithDynamics();
  const qdbench::RecordChanges changes = OneRun(AlignMove);
  const int expressions = changes.Changed(kTagScoreExpression) + changes.Changed(kTagScoreExpressionOther);
  qdbench::AgainstItsRun(state, AlignMove, kInABlock);
  ClearShapeCache();
  state.counters["expressions_written"] = expressions;
  state.counters["records_written"] = changes.Written();
  state.SetLabel("floor: derived from the run");
}

void BM_WholeDocumentCreateHairpins(benchmark::State& state) {
  ScoreWithDynamics();
  const qdbench::RecordChanges changes = OneRun(CreateHairpins);
  const int hairpins = changes.Made(kTagSmartShape);
  constexpr int kExpected = testkit::kLargeScoreStaves * (testkit::kLargeScoreMeasures - 1);
  if (hairpins != kExpected) state.SkipWithError("not a hairpin between every two dynamics");
  int hairpinsAfter = 0;
  qdbench::AgainstItsRun(
      state,
      [&hairpinsAfter] {
        CreateHairpins();
        hairpinsAfter = SmS.Count();
      },
      kInABlock);
  ClearShapeCache();
  if (hairpinsAfter != kExpected) state.SkipWithError("a timed run made other hairpins");
  state.counters["hairpins"] = hairpins;
  state.counters["records_per_hairpin"] =
      hairpins > 0 ? static_cast<double>(changes.Made(kTagSmartShape) + changes.Made(kTagSmartShapeMeasMark) +
                                         changes.Made(kTagCenterShape)) /
                         hairpins
                   : 0;
  state.counters["records_written"] = changes.Written();
  state.SetLabel("floor: derived from the run");
}

BENCHMARK(BM_WholeDocumentAlignMove)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentCreateHairpins)->Apply(qdbench::WithSpread);

}  // namespace
