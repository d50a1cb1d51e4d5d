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

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "model/smart_shapes.h"
#include "model/text_expression_layouts.h"
#include "textexpr/text_expressions.h"
#include "tools/seat_table.h"

namespace {

constexpr int kDynamicsCategory = 1;

// The large score with a dynamic in every staff and measure, built once;
// every case leaves it as it found it.
void ScoreWithDynamics() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::BuildLargeScore();
  hMainWindow = finale_standin::MainWindow();
  RegisterToolSeats(ToolSeatTable());
  language = 0;
  FinVersion = finale_standin::kDefaultHostVersion;
  FinaleVersion = 2014;
  _DocRegion = finale_standin::DocumentRegion();
  finale_standin::SetSelection(finale_standin::DocumentRegion());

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

struct Times {
  double wall = 0;
  double cpu = 0;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One side inside an edit block of its own, so that it can be undone.
Times Timed(const std::function<void()>& run) {
  FX_StartFinaleEdit_UTF16(u"Measured", kVersionCurrent);
  const double cpu = CpuSeconds();
  const auto wall = std::chrono::steady_clock::now();
  run();
  const Times t{std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), CpuSeconds() - cpu};
  FX_EndAllFinaleEdit();
  return t;
}

// Takes the last step back and drops it from the journal, untimed.
void UndoAndForget() {
  finale_standin::Undo();
  FX_StartFinaleEdit_UTF16(u"Forget", kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
}

// Every measure expression of the document read once, measure by measure
// with progress.
void ReadEveryExpression() {
  const EREGION region = *DocRegion;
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

void AgainstTheFloor(benchmark::State& state, const std::function<void()>& tool) {
  ScoreWithDynamics();
  Times floor;
  Times measured;
  bool floorFirst = true;
  for (auto _ : state) {
    for (int side = 0; side < 2; ++side) {
      const bool isFloor = (side == 0) == floorFirst;
      state.PauseTiming();
      SmS = TSmartShapes{};  // the undone hairpins must not stay in the cache
      state.ResumeTiming();
      const Times t = Timed(isFloor ? ReadEveryExpression : tool);
      state.PauseTiming();
      Times& sum = isFloor ? floor : measured;
      sum.wall += t.wall;
      sum.cpu += t.cpu;
      UndoAndForget();
      state.ResumeTiming();
    }
    floorFirst = !floorFirst;
  }
  SmS = TSmartShapes{};
  const auto n = static_cast<double>(state.iterations());
  state.counters["floor_wall_s"] = floor.wall / n;
  state.counters["floor_cpu_s"] = floor.cpu / n;
  state.counters["tool_wall_s"] = measured.wall / n;
  state.counters["tool_cpu_s"] = measured.cpu / n;
  state.counters["ratio_wall"] = floor.wall > 0 ? measured.wall / floor.wall : 0;
  state.counters["ratio_cpu"] = floor.cpu > 0 ? measured.cpu / floor.cpu : 0;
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

double Smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_WholeDocumentAlignMove)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Smallest)
    ->ComputeStatistics("max", Largest);
BENCHMARK(BM_WholeDocumentCreateHairpins)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Smallest)
    ->ComputeStatistics("max", Largest);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  std::string repetitions = "--benchmark_repetitions=6";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  args.push_back(repetitions.data());
  args.push_back(aggregates.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
