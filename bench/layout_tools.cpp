// The measure-width and staff-system tools against their floors.
//
// BM_MeasureWidths: utility 38 over the large score (40 staves, 500
//   measures), every measure's rest record, spec and four layers of every
//   staff read, against a floor that reads the same records and frames through
//   the same calls; goal: at most 1.3 times the floor.
// BM_FitMeasures/N: utility 34 fitting N measures of one staff (widths 150 to
//   349) into N x 60 / 500 systems, against a floor that reads every measure's
//   spec and rest record once and writes every system and its lock once.
//   Every balancing pass locks each system again, so the counter `passes`
//   reports how many passes the fit ran; the goal is a ratio within 1.3 times
//   that, and a time that grows linearly with N (250 and 500).
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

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

// What Measure Widths reads, read the same way: per measure its rest record,
// its spec, its duration and the frames of every staff and layer.
void ReadEveryMeasure() {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  FX_UpdateLayout(1, 0, kVersionCurrent);
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    EDTMultimeasureRest rest{};
    fx_loadother(kTagMultimeasureRest, m, 0, &rest, sizeof rest);
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(m), spec);
    FX_GetMeasureDuration(1, static_cast<int16_t>(m), kVersionCurrent);
    for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot) {
      for (int layer = 0; layer < testkit::kLargeScoreLayers; ++layer) {
        EXTGF2005a* frame = FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m),
                                       static_cast<int16_t>(layer), 1, kVersionCurrent);
        if (frame != nullptr) FX_FreeTGF(frame, kVersionCurrent);
      }
    }
  }
  FX_UpdateLayout(1, 0, kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
}

void BM_MeasureWidths(benchmark::State& state) {
  LargeScore();
  qdbench::WholeScoreAgainstTheFloor(state, RunMeasureWidths, ReadEveryMeasure);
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

// Every spec and rest record read once, every system of the fit written with
// its lock once.
void ReadSpecsWriteSystems(int measures) {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (int m = 1; m <= measures; ++m) {
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(m), spec);
    EDTMultimeasureRest rest{};
    fx_loadother(kTagMultimeasureRest, m, 0, &rest, sizeof rest);
  }
  const int systems = Systems(measures);
  for (int s = 1; s <= systems; ++s) {
    EDTStaffSystemSpec2005 spec{};
    fx_loadstaffsystemspec(static_cast<short>(s), spec);
    fx_savestaffsystemspec(static_cast<short>(s), spec);
    EDTMeasureLock lock{};
    lock.endMeasure = spec.endMeasure;
    fx_saveother(kTagMeasureLock, spec.startMeasure, 0, &lock, sizeof lock);
  }
  FX_UpdateLayout(1, 0, kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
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

void BM_FitMeasures(benchmark::State& state) {
  const int measures = static_cast<int>(state.range(0));
  FitScore(measures);
  const int passes = CountPasses(measures);
  qdbench::AgainstTheFloor(state, {.floor = [measures] { ReadSpecsWriteSystems(measures); },
                                   .tool = [measures] { RunFit(measures); }});
  state.counters["passes"] = passes;
}

BENCHMARK(BM_MeasureWidths)->Apply(qdbench::WithSpread);
BENCHMARK(BM_FitMeasures)->Arg(250)->Arg(500)->Apply(qdbench::WithSpread);

}  // namespace
