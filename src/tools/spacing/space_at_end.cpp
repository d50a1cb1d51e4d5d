/*
 * Scales the positions of a chart's points after the first towards or away from zero. The
 * percentage is read once as the walk begins and kept in the run's state for each measure's edit.
 */
#include "tools/spacing/space_at_end.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "tools/spacing/spacing_walk.h"

namespace {

constexpr NumberRow kCompressBy{"compressBy", 0, u"To make free space, compress measure by %"};
constexpr OptionRow kOptionRows[] = {kCompressBy};
constexpr int kPercent = 100;

struct SpaceAtEndState : TToolState {
  int percent = 0;
};

void BeginSpaceAtEnd(TMiscKernel& run) { run.State<SpaceAtEndState>().percent = kCompressBy.Value(run.OptionValues); }

BeatChartEditResult Edit(TMiscKernel& run, int, bool& skipEntries) {
  skipEntries = true;
  return {.changed = CompressMeasure(run, run.State<SpaceAtEndState>().percent)};
}

}  // namespace

bool CompressMeasure(TMiscKernel& run, int percent) {
  TBeatChart& chart = run.Chart;
  chart.EnsureBeatChartIsManual(false);
  const int n = chart.BeatChartCount;
  for (int i = 2; i <= n; ++i) {
    EDTBeatChartPoint& point = chart.BeatChart[static_cast<size_t>(i)];
    // At 10 percent, position 200 becomes 90 x 200 / 100 = 180; at -10 percent it becomes 220. The
    // 64-bit product is clamped because positions are stored in 16 bits.
    const int64_t moved = int64_t{kPercent - percent} * point.position / kPercent;
    point.position = static_cast<int16_t>(
        std::clamp<int64_t>(moved, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    // The end of the point before must equal this point's new position.
    chart.BeatChart[static_cast<size_t>(i) - 1].endPosition = point.position;
  }
  return n >= 2;
}

ToolOptionRows SpaceAtEndOptionRows() { return {kUtilitySpaceAtEndOfMeasure, kOptionRows}; }

ToolSeat SpaceAtEndSeat() { return SpacingSeat(kUtilitySpaceAtEndOfMeasure, BeginSpaceAtEnd, SpacingMeasureStep<Edit>); }
