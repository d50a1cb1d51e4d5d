/*
 * Gives the spacing tools their common seat and walk, and works out which times of the current
 * measure are selected.
 */
#include "tools/spacing/spacing_walk.h"

#include <algorithm>

#include "host/host_globals.h"

ToolSeat SpacingSeat(int utility, BeginRunFunction beginRun, MeasureStep step) {
  return {.utility = utility,
          .kind = RunKind::MeasureWalk,
          .beginRun = beginRun,
          .measureStep = step,
          .run = RunSpacingWalk};
}

bool RunSpacingWalk(TMiscKernel& run, int arg) { return run.MainLoop(arg) && run.Chart.BeatChartSaveFailures == 0; }

SelectedTimes SelectedTimesOfMeasure(const TMiscKernel& run, int32_t wholeMeasure) {
  SelectedTimes times{0, wholeMeasure, false};
  // Without a region the whole measure counts, and endsHere stays false.
  if (Host.PSelRegion == nullptr) return times;
  const EREGION& region = *Host.PSelRegion;
  // Copies: the region's fields are packed.
  const int32_t start = region.start.position;
  const int32_t end = region.end.position;
  if (run.CurrentMeasure == region.start.measure) times.start = std::min(start, wholeMeasure);
  if (run.CurrentMeasure == region.end.measure) {
    times.endsHere = true;
    // The cap turns an end beyond the barline into the measure's duration: 5000 in a measure of
    // 4096 gives 4096.
    times.end = std::min(end, wholeMeasure);
  }
  return times;
}
