// Reset: hairpin opening widths and their behaviour over system breaks, and
// the walk that repairs measure and entry flags.
#include "tools/dynamics/reset.h"

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/smart_shapes.h"

namespace {

// The rows of its options dialog that it reads, by name.
constexpr NumberRow kHairpinWidth{"hairpinWidth", 0, u"Set hairpin opening width to (0=don't):"};
constexpr CheckRow kHairpinsHorizontal{"hairpinsHorizontal", 1, u"Select 'Make horizontal over system break' for hairpins"};
constexpr CheckRow kRepairSmartShapeBits{"repairSmartShapeBits", 2, u"Repair smart shape bits"};
constexpr CheckRow kRepairExpressionBits{"repairExpressionBits", 3, u"Repair measure expression bits"};
constexpr CheckRow kRepairLyricsFlags{"repairLyricsFlags", 4, u"Repair lyrics flags"};
constexpr OptionRow kOptionRows[] = {kHairpinWidth, kHairpinsHorizontal, kRepairSmartShapeBits, kRepairExpressionBits,
                                     kRepairLyricsFlags};

// Reset's options, read by field once a run.
struct ResetOptions {
  // 0 leaves the widths as they are.
  int hairpinWidth = 0;              // EVPU
  bool hairpinsHorizontal = false;
  bool repairSmartShapeBits = false;
  bool repairExpressionBits = false;
  bool repairLyricsFlags = false;

  static ResetOptions Read(const TOptionValues& values) {
    ResetOptions options;
    options.hairpinWidth = kHairpinWidth.Value(values);
    options.hairpinsHorizontal = kHairpinsHorizontal.Checked(values);
    options.repairSmartShapeBits = kRepairSmartShapeBits.Checked(values);
    options.repairExpressionBits = kRepairExpressionBits.Checked(values);
    options.repairLyricsFlags = kRepairLyricsFlags.Checked(values);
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
  // The walk also runs when only the other repairs are chosen, so the hook has to test its own
  // option.
  if (!run.State<ResetState>().options.repairLyricsFlags) return false;
  EXENTRY& entry = step.Entry();
  // The repair only ever adds the flag; an entry that has it is left alone, even if it carries no
  // lyrics.
  if ((entry.flags & kEntryHasLyrics) != 0) return false;
  // One assignment of one kind is enough, so only index 0 is tried and the first hit ends the
  // search.
  for (const EXTAG tag : {kTagVerseAssign, kTagSectionAssign, kTagChorusAssign}) {
    EDTLyricAssign assignment{};
    if (fx_loadentrydetail(tag, entry.entryNumber, 0, &assignment, static_cast<int>(sizeof assignment))) {
      // `entry` is a reference, so this changes the step's own entry; true is returned only when
      // the flag was added.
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
    // Without a selection the hairpins of the whole document region are set.
    const EREGION region = Host.PSelRegion != nullptr ? *Host.PSelRegion : *Host.DocRegion;
    // The shapes of these measures must be in the cache before SetHairpins works on it.
    SmS.LoadAll(region.start.measure, region.end.measure);
    // Either option alone leads here, so the width may be 0 or the horizontal choice false.
    SmS.SetHairpins(region, options.hairpinsHorizontal, options.hairpinWidth);
  }
  // The walk starts only if a repair is chosen, and its result becomes that of the run; with
  // hairpin options alone, or none, the run ends as a success.
  if (options.repairSmartShapeBits || options.repairExpressionBits || options.repairLyricsFlags)
    return run.MainLoop(arg);
  return true;
}

// Although the kind is a measure walk, the seat has a run function of its own: RunReset sets the
// hairpins first and then starts the walk itself, which is where the entry hook comes in.
ToolSeat ResetSeat() {
  return {.utility = kUtilityReset,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginReset,
          .entryHook = RepairLyricsFlag,
          .run = RunReset};
}

ToolOptionRows ResetOptionRows() { return {kUtilityReset, kOptionRows}; }
