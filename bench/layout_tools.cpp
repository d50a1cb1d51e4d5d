// The measure-width and staff-system tools, each against the floor derived
// from its run (support/derived_floor.h): every frame and record it reads
// read once, every record it leaves changed written once as it leaves it.
//
// BM_MeasureWidths: utility 38 over the large score (40 staves, 500
//   measures), every measure's rest record, spec and four layers of every
//   staff read; goal: at most 1.3 times the floor.
// BM_FitMeasures/N: utility 34 fitting N measures of one staff (widths 150 to
//   349) into N x 60 / 500 systems; the counter `passes` reports how many
//   balancing passes the fit ran, and the time grows linearly with N (250 and
//   500). `result_digest` fingerprints the systems and measure locks one fit
//   leaves.
// BM_FitMeasuresAgainstItsHostCalls/N: the same fit against the floor that
//   also asks Finale twice to update the layout, as the fit does (after its
//   balancing and when the command ends), once its writes are in; goal: at
//   most 2.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/staff_systems.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "tools/layout/measures.h"

namespace {

constexpr int kMeasuresPerSystem = 500 / 60;

// Built afresh: the fit's documents replace it.
void LargeScore() {
  testkit::BuildLargeScore();
  qdbench::PluginStartedOnTheDocument();
}

void RunMeasureWidths() {
  TFMisc run;
  const int defaults[] = {250, 150, 180, 50};
  for (int field = 0; field < 4; ++field) run.OptionValues[field].Value = defaults[field];
  run.Engine(kUtilityMeasureWidths, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

void BM_MeasureWidths(benchmark::State& state) {
  LargeScore();
  qdbench::AgainstItsRun(state, RunMeasureWidths);
  state.SetLabel("floor: derived from the run");
}

// A document of one staff and `measures` measures of varied widths, laid out.
void FitScore(int measures) {
  finale_standin::Reset();
  finale_standin::NewDocument(u"Fit");
  std::vector<finale_standin::MeasureSpec> specs(static_cast<size_t>(measures));
  for (int m = 0; m < measures; ++m) specs[static_cast<size_t>(m)].width = static_cast<int16_t>(150 + (m * 37) % 200);
  finale_standin::AppendMeasures(specs);
  finale_standin::StaffSpec staff;
  staff.fullName = u"Solo";
  finale_standin::AddStaff(staff);
  finale_standin::SetLayoutGeometry({2000, 8});
  FX_UpdateLayout(1, 0, kVersionCurrent);
  qdbench::PluginStartedOnTheDocument();
}

int Systems(int measures) { return measures / kMeasuresPerSystem; }

void RunFit(int measures) {
  TFMisc run;
  run.OptionValues[0].Value = 0;
  run.OptionValues[1].Value = 1;
  run.OptionValues[2].Value = measures;
  run.OptionValues[3].Value = Systems(measures);
  run.Engine(kUtilityFitMeasures, 1, 1, true, true);
  FX_EndAllFinaleEdit();
}

// A fingerprint of every system's spec and every measure's lock record.
uint64_t LayoutDigest(int measures) {
  uint64_t hash = 1469598103934665603ull;
  auto add = [&hash](const std::optional<std::vector<uint8_t>>& bytes) {
    if (bytes)
      for (uint8_t byte : *bytes) hash = (hash ^ byte) * 1099511628211ull;
    hash = (hash ^ (bytes ? bytes->size() + 1 : 0)) * 1099511628211ull;
  };
  for (int system = 1;; ++system) {
    const std::optional<std::vector<uint8_t>> spec =
        finale_standin::GetRecord(kTagStaffSystemSpec, finale_standin::OtherKey(static_cast<uint16_t>(system)));
    add(spec);
    if (!spec) break;
  }
  for (int m = 1; m <= measures; ++m)
    add(finale_standin::GetRecord(kTagMeasureLock, finale_standin::OtherKey(static_cast<uint16_t>(m))));
  return hash;
}

// The fingerprint of what one fit leaves, taken on a run taken back.
uint64_t FitDigest(int measures) {
  const size_t steps = finale_standin::DoneUndoSteps();
  RunFit(measures);
  const uint64_t digest = LayoutDigest(measures);
  while (finale_standin::DoneUndoSteps() > steps + 1) finale_standin::Undo();
  qdbench::UndoAndForget();
  return digest;
}

// The balancing passes of one fit, counted on a run taken back.
int CountPasses(int measures) {
  FX_StartFinaleEdit_UTF16(u"Count", kVersionCurrent);
  TStaffSystems systems;
  TMeasures widths(&systems);
  widths.FitMeasures(1, measures, Systems(measures), Host.DocRegion, false, false);
  FX_EndFinaleEdit(kVersionCurrent);
  qdbench::UndoAndForget();
  return widths.Passes();
}

void FitAgainst(benchmark::State& state, const std::function<void()>& besides) {
  const int measures = static_cast<int>(state.range(0));
  FitScore(measures);
  const int passes = CountPasses(measures);
  const uint64_t digest = FitDigest(measures);
  qdbench::AgainstItsRun(state, [measures] { RunFit(measures); }, {.besides = besides, .besidesAt = qdbench::DerivedFloor::Besides::Last});
  state.counters["passes"] = passes;
  state.counters["result_digest"] = static_cast<double>(digest);
}

void BM_FitMeasures(benchmark::State& state) {
  FitAgainst(state, nullptr);
  state.SetLabel("floor: derived from the run");
}

// Against the floor with the layout updates the fit asks Finale for: one
// after the balancing, one when the command ends.
void BM_FitMeasuresAgainstItsHostCalls(benchmark::State& state) {
  FitAgainst(state, [] {
    FX_UpdateLayout(1, 0, kVersionCurrent);
    FX_UpdateLayout(1, 0, kVersionCurrent);
  });
  state.SetLabel("floor: derived from the run, with the fit's two layout updates");
}

BENCHMARK(BM_MeasureWidths)->Apply(qdbench::WithSpread);
BENCHMARK(BM_FitMeasures)->Arg(250)->Arg(500)->Apply(qdbench::WithSpread);
BENCHMARK(BM_FitMeasuresAgainstItsHostCalls)->Arg(250)->Arg(500)->Apply(qdbench::WithSpread);

}  // namespace
