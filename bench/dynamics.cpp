// The dynamics tools over the large score (40 staves, 500 measures) with a
// dynamic in every staff and measure (20000 measure expressions, "p" and "f"
// by turns, of the marking category "Dynamics", at four heights), each
// against its honest floor: the host calls its run cannot do without,
// measure by measure with progress, in an edit block.
//
// BM_WholeDocumentAlignMove: Align/Move (utility 29, its default options)
//   over the whole score: it reads every expression, moves every one to its
//   group's height and writes it back. Floor: every measure expression read
//   once, and those the tool changes written back as the tool leaves them
//   (found, with their new bytes, from an untimed run of the tool), through
//   the same save call and in the order its walk saves them, staff by staff:
//   the moved expressions are the tool's output. Goal: at most 2;
//   `expressions_written` and `records_written` count what the tool writes.
// BM_WholeDocumentCreateHairpins: Create Hairpins (utility 44, its default
//   options) over the whole score: a hairpin between each two successive
//   dynamics of a staff (19960 hairpins). Floor: every measure expression
//   read once, and the hairpins with their measure assignments and the
//   measure specs they flag written as one untimed run of the tool leaves
//   them (the hairpins are the tool's output), after the measure durations
//   their ends are placed by asked once each, then each new hairpin read
//   once through its measure assignment, as the smart-shape cache the run
//   refreshes holds it. `records_per_hairpin` counts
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

// Each side starts with an empty smart-shape cache: the undone hairpins must
// not stay in it.
void ClearShapeCache() { SmS = TSmartShapes{}; }

// One untimed run of the tool, with what it wrote to the records; `keep`
// sees the document as the run left it; then the run is undone.
qdbench::RecordChanges OneRun(const std::function<void()>& tool,
                              const std::function<void(const qdbench::RecordChanges&)>& keep = nullptr) {
  ClearShapeCache();
  qdbench::RecordChanges changes;
  FX_StartFinaleEdit_UTF16(u"Measured", kVersionCurrent);
  tool();
  FX_EndAllFinaleEdit();
  changes.Compare();
  if (keep) keep(changes);
  qdbench::UndoAndForget();
  ClearShapeCache();
  return changes;
}

void AlignMove() { RunWithDefaults(kUtilityAlignMove); }
void CreateHairpins() { RunWithDefaults(kUtilityCreateHairpins); }

// An expression as one run of Align/Move leaves it, where it stands.
struct MovedExpression {
  int measure;
  int inci;
  EDTScoreExpressionWrap after;
};

// Align/Move's floor: every measure expression read once, measure by measure
// with progress (ReadEveryExpression), then the expressions the tool moves
// written as it leaves them, through the call it saves them with and in the
// order its walk saves them: staff by staff, each staff's measures rising.
void AlignMoveFloor(const std::vector<MovedExpression>& moved) {
  ReadEveryExpression();
  for (const MovedExpression& e : moved)
    fx_savescoreexpression2009(static_cast<short>(e.measure), static_cast<short>(e.inci), e.after);
}

void BM_WholeDocumentAlignMove(benchmark::State& state) {
  ScoreWithDynamics();
  std::vector<MovedExpression> moved;
  // The moved expressions as the run leaves them.
  const qdbench::RecordChanges changes = OneRun(AlignMove, [&](const qdbench::RecordChanges& run) {
    std::vector<EDataID> keys = run.ChangedKeys(kTagScoreExpression);
    for (const EDataID& key : run.ChangedKeys(kTagScoreExpressionOther)) keys.push_back(key);
    for (const EDataID& key : keys) {
      EDTScoreExpressionWrap after{};
      if (!after.fxload(key.other.cmper, key.other.inci)) continue;
      moved.push_back({key.other.cmper, key.other.inci, after});
    }
  });
  std::sort(moved.begin(), moved.end(), [](const MovedExpression& a, const MovedExpression& b) {
    if (a.after.staff != b.after.staff) return a.after.staff < b.after.staff;
    return a.measure < b.measure || (a.measure == b.measure && a.inci < b.inci);
  });
  const int expressions = static_cast<int>(moved.size());
  qdbench::AgainstTheFloor(state, {.floor = [&moved] { AlignMoveFloor(moved); },
                                   .tool = AlignMove,
                                   .beforeEach = [] {
                                     ClearShapeCache();
                                     FX_StartFinaleEdit_UTF16(u"Measured", kVersionCurrent);
                                   },
                                   .afterEach = [] { FX_EndAllFinaleEdit(); }});
  ClearShapeCache();
  state.counters["expressions_written"] = expressions;
  state.counters["records_written"] = changes.Written();
  state.SetLabel("floor: every expression read, the moved ones saved as the tool leaves them, staff by staff");
}

// Create Hairpins' floor, inside a mass edit over the document with one
// progress step per staff, as the tool's: every measure's expressions read
// once (the measure spec first, the expressions only where it says it has
// some, as the tool's index reads them); then the hairpins with their
// measure assignments and the measure specs they flag, written as one
// untimed run of the tool leaves them (`output`), after the durations their
// ends are placed by (`durations`: staff, measure; staff 0 the measure's
// own), each asked once; after the mass edit each new hairpin read once,
// through its measure assignment, as the run's refreshed smart-shape cache
// must hold it.
void HairpinFloor(const qdbench::RecordChanges& output, const std::vector<EDataID>& assignments,
                  const std::vector<std::pair<int, int>>& durations) {
  const EREGION region = *Host.DocRegion;
  FXMASSEDIT massEdit = FX_StartMassEdit(&region, region.end.slot - region.start.slot + 1, kVersionCurrent);
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(m), spec) || (spec.flags & kMeasureHasExpressions) == 0) continue;
    EDTScoreExpressionWrap expression{};
    for (int inci = 0; expression.fxload(m, inci); ++inci) benchmark::DoNotOptimize(expression.vOffset);
  }
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot)
    FX_MassEditProgress(massEdit, 1, static_cast<int16_t>(slot), region.start.measure, -1, kVersionCurrent);
  for (const auto& [staff, measure] : durations)
    benchmark::DoNotOptimize(
        FX_GetMeasureDuration(static_cast<int16_t>(staff), static_cast<int16_t>(measure), kVersionCurrent));
  output.WriteAsLeft();
  FX_EndMassEdit(massEdit, 0, kVersionCurrent);
  for (const EDataID& key : assignments) {
    EDTSmartShapeMeasMarkNative mark{};
    if (!fx_loadother(kTagSmartShapeMeasMark, key.other.cmper, key.other.inci, &mark, sizeof mark)) continue;
    EDTSmartShapeNative shape{};
    benchmark::DoNotOptimize(fx_loadsmartshape(ShapeNumberOf(mark), shape));
  }
}

void BM_WholeDocumentCreateHairpins(benchmark::State& state) {
  ScoreWithDynamics();
  // The hairpins, their assignments and the flagged measure specs, as one
  // untimed run leaves them.
  ClearShapeCache();
  qdbench::RecordChanges changes;
  FX_StartFinaleEdit_UTF16(u"Measured", kVersionCurrent);
  CreateHairpins();
  FX_EndAllFinaleEdit();
  changes.CompareKeepingOutput();
  // The staves and measures where the hairpins start and end, with each
  // measure's own duration.
  std::set<std::pair<int, int>> ends;
  for (const EDataID& key : changes.MadeKeys(kTagSmartShape)) {
    EDTSmartShapeNative shape{};
    if (!fx_loadsmartshape(key.other.cmper, shape)) continue;
    for (const SSTERMSEG* end : {&shape.start, &shape.end}) {
      ends.insert({end->endPoint.staff, end->endPoint.measure});
      ends.insert({0, end->endPoint.measure});
    }
  }
  const std::vector<std::pair<int, int>> durations(ends.begin(), ends.end());
  qdbench::UndoAndForget();
  ClearShapeCache();
  const int hairpins = changes.Made(kTagSmartShape);
  constexpr int kExpected = testkit::kLargeScoreStaves * (testkit::kLargeScoreMeasures - 1);
  if (hairpins != kExpected) state.SkipWithError("not a hairpin between every two dynamics");
  int hairpinsAfter = 0;
  const std::vector<EDataID> assignments = changes.MadeKeys(kTagSmartShapeMeasMark);
  qdbench::AgainstTheFloor(state, {.floor = [&changes, &assignments, &durations] {
                                     HairpinFloor(changes, assignments, durations);
                                   },
                                   .tool = [&hairpinsAfter] {
                                     CreateHairpins();
                                     hairpinsAfter = SmS.Count();
                                   },
                                   .beforeEach = [] {
                                     ClearShapeCache();
                                     FX_StartFinaleEdit_UTF16(u"Measured", kVersionCurrent);
                                   },
                                   .afterEach = [] { FX_EndAllFinaleEdit(); }});
  ClearShapeCache();
  if (hairpinsAfter != kExpected) state.SkipWithError("a timed run made other hairpins");
  state.counters["hairpins"] = hairpins;
  state.counters["records_per_hairpin"] =
      hairpins > 0 ? static_cast<double>(changes.Made(kTagSmartShape) + changes.Made(kTagSmartShapeMeasMark) +
                                         changes.Made(kTagCenterShape)) /
                         hairpins
                   : 0;
  state.counters["records_written"] = changes.Written();
  state.SetLabel("floor: every expression read, the hairpins, assignments and measure flags written as left");
}

BENCHMARK(BM_WholeDocumentAlignMove)->Apply(qdbench::WithSpread);
BENCHMARK(BM_WholeDocumentCreateHairpins)->Apply(qdbench::WithSpread);

}  // namespace
