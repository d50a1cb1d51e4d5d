// The dispatch of one utility run: preconditions, region, mass edit, seat.
#include "engine/frame_links.h"
#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "engine/sel_region.h"
#include "engine/tool_seats.h"
#include "forms/plugin_state.h"
#include "forms/program_option_rows.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/text_expressions_2012.h"
#include "textexpr/text_expressions.h"

namespace {

// Runs the handler of a built tool's seat: true when it ran to its end. A
// walk seat that only asks its question so far says, after the question,
// that its tool is not available.
bool RunSeat(TMiscKernel& run, const ToolSeat& seat, int utility, int arg) {
  if (seat.beginRun != nullptr) seat.beginRun(run);
  if (seat.run != nullptr) return seat.run(run, arg);
  if (seat.kind == RunKind::MeasureWalk && HasWalkHooks(seat)) return run.MainLoop(arg);
  if (seat.kind == RunKind::StaffWalk && HasWalkHooks(seat)) return run.MainLoop2();
  ReportToolNotAvailable(utility);
  return false;
}

}  // namespace

void TMiscKernel::BeginCall() {
  RunAgain = false;
  ChangedFrom = 0;
  ChangedTo = 0;
  Chart.BeginRun();
  BeatChartsWritten = 0;
}

int TMiscKernel::CallUtility(int utility, int variant, int arg) {
  Utility = utility;
  Variant = variant;
  BeginCall();
  Host.CanAddNoteRecordToRests = true;

  const ToolSeat* seat = SeatOf(utility);
  // Before any question and before the mass edit opens.
  if (!ToolBuilt(seat)) {
    ReportToolNotAvailable(utility);
    return 0;
  }
  if (seat->precondition != nullptr && !seat->precondition(*this)) return 0;

  const bool keptCanAsk = Runs.selregioncanask;
  if (seat->regionNotAsked != nullptr && seat->regionNotAsked(OptionValues))
    Runs.selregioncanask = false;
  const bool mayAsk = seat->regionAsked == nullptr || seat->regionAsked(*this);
  EREGION* region = SelRegion(mayAsk, seat->regionQuestion);
  Runs.selregioncanask = keptCanAsk;
  if (region == nullptr) return 0;
  if (seat->regionCheck != nullptr && !seat->regionCheck(*this, *region)) return 0;

  BasicInit();
  if (seat->stepStart != nullptr && !seat->stepStart(*this, *region)) return 0;
  if (seat->loadsScoreLists) LoadLists();
  // The text expression definitions as the run's tools see them: the model
  // read afresh for the tools that rewrite or search it, else only when it no
  // longer matches the document; the definition cache always. A run that
  // reads neither leaves both as they are: every later reader brings them up
  // to date first, as it would have after this run.
  if (!seat->readsNoTextExpressions) {
    if (seat->fullTextExpressionReload)
      TE->Load();
    else
      TE->LazyLoad();
    TE2012->Load();
  }
  if (seat->needsSortKeys) {
    if (!TE->sortTables.loaded) TE->sortTables.Load("");
    if (TE->sortKeysPrepared == 0) TE->PrepareSortRecs();
  }
  PrepareData();

  RegionMeasures = region->end.measure - region->start.measure + 1;
  if (RegionMeasures <= 0) return 2;
  MassEdit = nullptr;
  // The staff walk opens its own mass edit.
  const bool massEdit = !seat->noMassEdit && seat->kind != RunKind::StaffWalk;
  if (massEdit) MassEdit = FX_StartMassEdit(region, RegionMeasures, kVersionCurrent);

  // The tool's question before it runs; a no fails the run.
  const bool confirmed = seat->confirmRun == nullptr || seat->confirmRun(*this);
  const bool ran = confirmed && RunSeat(*this, *seat, utility, arg);
  const bool failed = !confirmed || (!ran && !(seat->run != nullptr && seat->resultIgnored));

  if (seat->afterRun != nullptr) seat->afterRun(*this, *region);
  if (MassEdit != nullptr) {
    FX_EndMassEdit(MassEdit, failed ? 1 : 0, kVersionCurrent);
    MassEdit = nullptr;
  }
  // A failed run reports no points removed.
  if (failed) Chart.RemovedHandles = 0;
  if (seat->stepEnd != nullptr) seat->stepEnd(*this, failed);

  // With "Always re-hook keyboard" on, the invocation installs the hook again
  // at its end; without it, a run that leaves its own re-invocation pending
  // installs it here.
  if (Plugin.SelfInvoke != 0 && !program_option_rows::kAlwaysRehookKeyboard.Checked(Plugin.Options) &&
      Runs.ReinstallKeyboardHook != nullptr)
    Runs.ReinstallKeyboardHook();
  if (RunAgain) CallUtility(utility, variant, arg);
  return 1;
}
