// Create Slurs in the staff walk: every note entry but the frame's last.
#include "tools/notation/create_slurs.h"

#include "engine/later_subsystems.h"
#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/utility_ids.h"
#include "host/entry_lookup.h"

namespace {

// The slur direction follows the layers' stem settings.
bool PrepareSlurs(TMiscKernel&, WalkStep&) {
  LoadLayerPrefs();
  return true;
}

bool SlurFromEntry(TMiscKernel& run, WalkStep& step) {
  if ((step.Entry().flags & kEntryHasNotes) == 0 || step.Next() == nullptr) return false;
  return run.CreateSlurs(*step.frame, step.index);
}

bool RunCreateSlurs(TMiscKernel& run, int) {
  if (LaterSubsystems.CreateSlurs == nullptr) {
    ReportToolNotAvailable(kUtilityCreateSlurs);
    return false;
  }
  return run.MainLoop2();
}

}  // namespace

ToolSeat CreateSlursSeat() {
  return {.utility = kUtilityCreateSlurs,
          .kind = RunKind::StaffWalk,
          .prepareWalk = PrepareSlurs,
          .entryHook = SlurFromEntry,
          .run = RunCreateSlurs};
}
