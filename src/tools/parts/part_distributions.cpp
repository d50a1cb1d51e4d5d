/*
 * Builds the tool seats of two utilities that share their checks and the run DistributeParts, so
 * that here the utility number alone tells them apart.
 */
#include "tools/parts/part_distributions.h"

#include "engine/misc_kernel.h"
#include "engine/run_checks.h"
#include "forms/utility_ids.h"
#include "tools/parts/part_distribution.h"

namespace {

// The hook is asked for first; when that fails, the selection tool is not checked.
bool CheckBeforeRegion(TMiscKernel& run) {
  return RequireKeyboardHook() && RequireSelectionTool(run.SelectionToolActive);
}

// Incomplete measures end the check before the staves are looked at.
bool CheckRegion(TMiscKernel&, const EREGION& region) {
  return RequireCompleteMeasures(region) && RequireAllStavesInScrollView(region);
}

constexpr ToolSeat PartDistributionSeat(int utility) {
  return {.utility = utility,
          .kind = RunKind::OwnRun,
          .noMassEdit = true,
          .precondition = CheckBeforeRegion,
          .regionCheck = CheckRegion,
          .run = DistributeParts,
          .continuesAtNextInvocation = true,
          .dialogStaysOpenWhileContinuing = true};
}

}  // namespace

ToolSeat SmartDistributionSeat() { return PartDistributionSeat(kUtilitySmartDistribution); }
ToolSeat SmartExplosionSeat() { return PartDistributionSeat(kUtilitySmartExplosion); }
