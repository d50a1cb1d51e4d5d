// The Staff List Manager's "Find Optimization &Errors" against the floor
// derived from its run.
//
// BM_FindOptimizationErrors: the large score (40 staves, 500 measures, four
//   layers) laid out in 100 optimized systems of five measures, each system's
//   list holding every staff, so that the search finds no error and walks every
//   system to the number after the last. Showing a system counts each staff's
//   notes in its measures, so every frame is loaded once per system shown.
//   Floor: derived from the run (support/derived_floor.h), every frame and
//   record it reads read once, nothing written; goal: at most 1.3 times the
//   floor (the dialog's own building and the list lines are the excess).
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <cstring>
#include <vector>

#include "host/fx_records.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "tools/layout/staff_list_manager.h"
#include "tools/tools_state.h"

namespace {

constexpr int kSystems = 100;
constexpr int kMeasuresPerSystem = testkit::kLargeScoreMeasures / kSystems;
constexpr int kSystemsPerPage = 4;
constexpr int kStaffGap = 300;

template <typename Body>
void Put(EXTAG tag, int cmper, int inci, const Body& body) {
  std::vector<uint8_t> bytes(sizeof body);
  std::memcpy(bytes.data(), &body, sizeof body);
  finale_standin::PutRecord(
      tag, finale_standin::OtherKey(static_cast<uint16_t>(cmper), static_cast<int16_t>(inci)), std::move(bytes));
}

// The large score in 100 systems, each optimized with every staff.
void OptimizedScore() {
  testkit::BuildLargeScore();
  for (int n = 1; n <= kSystems; ++n) {
    EDTStaffSystemSpec2005 system{};
    system.startMeasure = static_cast<int16_t>(1 + (n - 1) * kMeasuresPerSystem);
    system.endMeasure = static_cast<int16_t>(1 + n * kMeasuresPerSystem);
    system.scaling = 100;
    Put(kTagStaffSystemSpec, n, 0, system);
    for (int slot = 1; slot <= testkit::kLargeScoreStaves; ++slot) {
      EDTInstrumentUsed staff{};
      staff.staff = static_cast<int16_t>(slot);
      staff.position = -kStaffGap * (slot - 1);
      Put(kTagInstrumentUsed, n, slot - 1, staff);
    }
  }
  for (int page = 1; (page - 1) * kSystemsPerPage < kSystems; ++page) {
    EDTPageSpec spec{};
    spec.firstSystem = static_cast<int16_t>(1 + (page - 1) * kSystemsPerPage);
    spec.scaling = 100;
    Put(kTagPageSpec, page, 0, spec);
  }
  finale_standin::KeepLayoutStale(true);
  qdbench::PluginStartedOnTheDocument();
}

// Opens the dialog on system 1, searches, answers the closing message and
// cancels.
void FindThroughTheDialog() {
  Tools.SystemNumber = 1;
  vcl_standin::ExpectModal([](TForm& form) {
    auto& manager = dynamic_cast<TStaffListManager&>(form);
    vcl_standin::ExpectModal([](TForm& box) {
      for (int i = 0; i < box.ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TControl*>(box.Components(i)); button != nullptr && button->Name() == u"OkBtn")
          vcl_standin::UserClick(button);
    });
    vcl_standin::UserClick(manager.FindErrorBtn);
    vcl_standin::UserClick(manager.StaffListCancel);
  });
  ShowStaffListManager();
}

void BM_FindOptimizationErrors(benchmark::State& state) {
  qdbench::BuiltOnce(OptimizedScore);
  qdbench::AgainstItsRun(state, FindThroughTheDialog);
  state.SetLabel("floor: derived from the run");
}

}  // namespace

BENCHMARK(BM_FindOptimizationErrors)->Apply(qdbench::WithSpread);
