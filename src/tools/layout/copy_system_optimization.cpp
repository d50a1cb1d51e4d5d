/*
 * Writes the staff list of one system over the lists of a range of systems. CopyStaves refuses a
 * source that is out of range or has an empty list, cuts the range off at the last system, and
 * then saves the one source list under the number of each target that the two check options let
 * through. An empty range counts as done, while a refusal or a cancel gives false.
 */
#include "tools/layout/copy_system_optimization.h"

#include <algorithm>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "model/instruments.h"
#include "model/staff_systems.h"

namespace {

constexpr NumberRow kFrom{"from", 0, u"Copy system optimization FROM system no."};
constexpr NumberRow kFirst{"first", 1, u"TO system range, first"};
constexpr NumberRow kLast{"last", 2, u"last"};
constexpr CheckRow kSameStavesOnly{"sameStavesOnly", 3, u"Copy to systems containing the same set of staves only"};
constexpr CheckRow kUnoptimizedToo{"unoptimizedToo", 4, u"Copy to systems that have not been optimized (may hide notes)"};
constexpr OptionRow kOptionRows[] = {kFrom, kFirst, kLast, kSameStavesOnly, kUnoptimizedToo};

// Whether the target's list names the source's staves, no more and no fewer.
bool SameStaves(const TInstruments& target, const TInstruments& source) {
  // With equal counts and no staff listed twice, the one-way search below is enough, whatever the
  // order: target 1, 3 matches source 3, 1, but fails here against source 1, 2, 3.
  if (target.Count() != source.Count()) return false;
  return std::all_of(target.Items.begin(), target.Items.end(),
                     [&source](const TInstrRec& item) { return source.HasInst(item.Record.staff); });
}

bool RunCopyStaves(TMiscKernel& run, int) { return CopyStaves(run, run.OptionValues); }

}  // namespace

ToolOptionRows CopySystemOptimizationOptionRows() { return {kUtilityCopySystemOptimization, kOptionRows}; }

ToolSeat CopySystemOptimizationSeat() {
  return {.utility = kUtilityCopySystemOptimization, .kind = RunKind::EngineRun, .run = RunCopyStaves};
}

bool CopyStaves(TMiscKernel&, const TOptionValues& options) {
  TStaffSystems systems;
  if (systems.Count() == 0) return false;
  const int from = kFrom.Value(options);
  const int first = kFirst.Value(options);
  const int last = std::min(kLast.Value(options), systems.Count());
  if (systems.Count() < from || from < 0) {
    _AlertMessage(0, AnsiString("Invalid FROM system specified."), AnsiString("Ung\xFCltiges Quellsystem angegeben"), 0,
                  0);
    return false;
  }
  TInstruments source(from);
  if (source.Count() == 0) {
    _AlertMessage(0, AnsiString("FROM system doesn't seem to be optimized."),
                  AnsiString("Quellsystem scheint nicht optimiert zu sein"), 0, 0);
    return false;
  }
  // With 5 systems, a range of 7 to 9 has been cut to 7 to 5, which gives -1 here. Leaving now
  // also keeps a progress bar from being opened with no steps.
  if (last - first + 1 <= 0) return true;
  // The progress bar is the host's to give: without one the copy runs on,
  // only without progress and cancel.
  const EREGION* region = Host.PSelRegion != nullptr ? Host.PSelRegion : Host.DocRegion;
  FXMASSEDIT bar = FX_StartMassEdit(region, last - first + 1, kVersionCurrent);
  bool cancelled = false;
  for (int x = std::max(first, 1); x <= last; ++x) {
    // A result of 0 is the cancel. It is asked for before target x is read or written, so the loop
    // stops between two systems.
    if (bar != nullptr && FX_MassEditProgress(bar, 1, 1, 1, 0, kVersionCurrent) == 0) {
      cancelled = true;
      break;
    }
    const TInstruments target(x);
    bool copy = true;
    // An empty list marks a system that is not optimized, and kUnoptimizedToo alone decides about
    // it. The staff comparison applies only to targets that have a list; with neither box ticked,
    // those are overwritten whatever staves they name.
    if (target.Count() == 0)
      copy = kUnoptimizedToo.Checked(options);
    else if (kSameStavesOnly.Checked(options))
      copy = SameStaves(target, source);
    if (copy) source.SaveSystem(x);
  }
  // The bar has to be closed after a cancel too, and its second argument tells the host which way
  // the loop ended.
  if (bar != nullptr) FX_EndMassEdit(bar, cancelled ? 1 : 0, kVersionCurrent);
  return !cancelled;
}
