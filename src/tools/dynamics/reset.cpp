// Reset: hairpin opening widths and their behaviour over system breaks, and
// the walk that repairs measure and entry flags.
#include "tools/dynamics/reset.h"

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/smart_shapes.h"

namespace {

// Reset's options, read by field once a run.
struct ResetOptions {
  int hairpinWidth = 0;              // 0 "Set hairpin opening width to (0=don't):", EVPU
  bool hairpinsHorizontal = false;   // 1 "Select 'Make horizontal over system break' for hairpins"
  bool repairSmartShapeBits = false;     // 2 "Repair smart shape bits"
  bool repairExpressionBits = false;     // 3 "Repair measure expression bits"
  bool repairLyricsFlags = false;        // 4 "Repair lyrics flags"

  static ResetOptions Read(const TData (&values)[30]) {
    ResetOptions options;
    options.hairpinWidth = values[0].Value;
    options.hairpinsHorizontal = values[1].Value != 0;
    options.repairSmartShapeBits = values[2].Value != 0;
    options.repairExpressionBits = values[3].Value != 0;
    options.repairLyricsFlags = values[4].Value != 0;
    return options;
  }
};

struct ResetState : TToolState {
  ResetOptions options;
};

void BeginReset(TMiscKernel& run) { run.State<ResetState>().options = ResetOptions::Read(run.OptionValues); }

// An entry that carries a verse, else a section, else a chorus assignment
// but lacks the lyrics flag gets the flag.
bool RepairLyricsFlag(TMiscKernel& run, WalkStep& step) {
  if (!run.State<ResetState>().options.repairLyricsFlags) return false;
  EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasLyrics) != 0) return false;
  for (const EXTAG tag : {kTagVerseAssign, kTagSectionAssign, kTagChorusAssign}) {
    EDTLyricAssign assignment{};
    if (fx_loadentrydetail(tag, entry.entryNumber, 0, &assignment, static_cast<int>(sizeof assignment))) {
      entry.flags |= kEntryHasLyrics;
      return true;
    }
  }
  return false;
}

}  // namespace

bool RunReset(TMiscKernel& run, int arg) {
  const ResetOptions& options = run.State<ResetState>().options;
  if (options.hairpinWidth != 0 || options.hairpinsHorizontal) {
    const EREGION region = Host.PSelRegion != nullptr ? *Host.PSelRegion : *Host.DocRegion;
    SmS.LoadAll(region.start.measure, region.end.measure);
    SmS.SetHairpins(region, options.hairpinsHorizontal, options.hairpinWidth);
  }
  if (options.repairSmartShapeBits || options.repairExpressionBits || options.repairLyricsFlags)
    return run.MainLoop(arg);
  return true;
}

ToolSeat ResetSeat() {
  return {.utility = kUtilityReset,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginReset,
          .entryHook = RepairLyricsFlag,
          .run = RunReset};
}
