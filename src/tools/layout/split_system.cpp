/*
 * Cuts one staff system into pieces in the system list, then brings the staff lists of the systems
 * back in line with the new numbering. The cuts are saved first, next the lists of the later
 * systems move up, then the new systems get a copy of the split system's list, and last the
 * measures may be redistributed. The order matters: the shift must read the lists that followed
 * the split system before the copies are written over their old places.
 */
#include "tools/layout/split_system.h"

#include <string>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"
#include "model/instruments.h"
#include "model/staff_systems.h"
#include "tools/layout/measures.h"

namespace {

constexpr NumberRow kCount{"count", 0, u"Split into how many systems:"};
constexpr OptionRow kOptionRows[] = {kCount};

// A progress bar over the selection that ends as cancelled when the user
// cancels or the run leaves early.
class StepBar {
 public:
  explicit StepBar(int range) { handle_ = FX_StartMassEdit(Host.PSelRegion, range, kVersionCurrent); }
  ~StepBar() {
    if (handle_ != nullptr) FX_EndMassEdit(handle_, cancelled_ ? 1 : 0, kVersionCurrent);
  }
  // A copy would end the same mass edit a second time in its destructor.
  StepBar(const StepBar&) = delete;
  StepBar& operator=(const StepBar&) = delete;
  // Without a handle there is nothing to cancel and every step succeeds. Once cancelled, the bar
  // stays cancelled.
  bool Step(int measure) {
    if (handle_ != nullptr && FX_MassEditProgress(handle_, 1, 1, static_cast<int16_t>(measure), 0, kVersionCurrent) == 0)
      cancelled_ = true;
    return !cancelled_;
  }

 private:
  FXMASSEDIT handle_ = nullptr;
  bool cancelled_ = false;
};

bool Canceled(TMiscKernel& run) {
  run.TitleMsg("Canceled.");
  return false;
}

bool RunSplitSystem(TMiscKernel& run, int) {
  TStaffSystems systems;
  return SplitSystem(run, kCount.Value(run.OptionValues), systems, true);
}

}  // namespace

ToolOptionRows SplitSystemOptionRows() { return {kUtilitySplitStaffSystem, kOptionRows}; }

ToolSeat SplitSystemSeat() { return {.utility = kUtilitySplitStaffSystem, .noMassEdit = true, .run = RunSplitSystem}; }

bool SplitSystem(TMiscKernel& run, int count, TStaffSystems& systems, bool redistribute) {
  const EREGION* region = Host.PSelRegion;
  const int S = region != nullptr ? systems.GetSystemOfMeasure(region->start.measure) : 0;
  const int S2 = region != nullptr ? systems.GetSystemOfMeasure(region->end.measure) : 0;
  if (S == 0 || S != S2) {
    _AlertMessage(0, AnsiString("Please select a measure or measures from exactly one system"),
                  AnsiString("Bitte markieren Sie einen Takt oder Takte aus genau einer Zeile"), 0, 0);
    return false;
  }
  auto& list = systems.Systems;
  // endMeasure is the measure after the last one, so k is the number of measures: 1 and 9 give 8.
  const int f = list[static_cast<size_t>(S - 1)].startMeasure;
  const int e = list[static_cast<size_t>(S - 1)].endMeasure;
  const int k = e - f;
  if (k < 2) {
    _AlertMessage(0, AnsiString("Cannot split this system"), AnsiString("Diese Zeile kann nicht aufgeteilt werden"),
                  0, 0);
    return false;
  }
  if (k < count) {
    _AlertMessage(0, AnsiString("Number of systems specified is too high"), AnsiString("Angabe zu hoch"), 0, 0);
    return false;
  }

  const auto at = static_cast<size_t>(S - 1);
  // Pieces are cut off from the back, so the front piece stays at index `at`. With f = 1, k = 12
  // and count = 3 the cuts fall at 9 and then 5, giving 1-4, 5-8 and 9-12.
  for (int pass = 1; pass <= count - 1; ++pass) {
    int m = f + k * (count - pass) / count;
    // Two pieces are cut right after the selection, or in the middle when the selection reaches
    // the last measure. For measures 1 to 8, a selection ending at 3 cuts at 4, one ending at 8
    // cuts at 5.
    if (count == 2) m = region->end.measure + 1 < e ? region->end.measure + 1 : (f + e) / 2;
    list.insert(list.begin() + static_cast<long>(at), list[at]);
    list[at].endMeasure = static_cast<int16_t>(m);
    list[at + 1].startMeasure = static_cast<int16_t>(m);
    if (at + 2 < list.size()) {
      // The new piece takes the margins of the system that followed.
      const EDTStaffSystemSpec2005& next = list[at + 2];
      list[at + 1].top = next.top;
      list[at + 1].left = next.left;
      list[at + 1].right = next.right;
      list[at + 1].bottom = next.bottom;
    }
    systems.AdjustFitMeasures(S, true);
    systems.AdjustFitMeasures(S + 1, true);
    run.TitleMsg(("Splitting, Pass " + std::to_string(pass) + " of " + std::to_string(count - 1)).c_str());
    // The insertion raised the number of every later system by one, so all from S on are written
    // again.
    for (int x = S; x <= systems.Count(); ++x) systems.SaveSystem(x);
  }

  run.TitleMsg("Shifting Optimizations");
  {
    StepBar bar(systems.Count() - S + 1);
    // Runs downwards so that each list is read before it is overwritten. With S = 2 and count = 3,
    // system 5 takes the list of system 3 last.
    for (int x = systems.Count(); x >= S + count; --x) {
      if (!bar.Step(x)) return Canceled(run);
      TInstruments(x - (count - 1)).SaveSystem(x);
    }
  }
  run.TitleMsg("Initializing New Systems");
  {
    TInstruments original(S);
    StepBar bar(count - 1);
    for (int x = S + 1; x <= S + count - 1; ++x) {
      if (!bar.Step(x)) return Canceled(run);
      original.SaveSystem(x);
    }
  }
  if (redistribute) {
    run.TitleMsg("Redistributing Measures");
    TMeasures measures(&systems);
    measures.RedistributeMeasures(S, S + count - 1, true, true);
    run.TitleMsg("Updating Layout");
    FX_UpdateLayout(1, 0, kVersionCurrent);
  }
  run.TitleMsg("Done.");
  return true;
}
