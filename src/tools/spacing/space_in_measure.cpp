/*
 * Adds or removes a fixed amount of space at one place in each measure. The start of the walk
 * settles amount, place and refresh in the run's state, from the variant or from the options. The
 * edit then turns the place into a point number and lets add2BCH shift the chart from there.
 */
#include "tools/spacing/space_in_measure.h"

#include <algorithm>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "tools/spacing/spacing_walk.h"

namespace {

using namespace space_in_measure_rows;
constexpr OptionRow kOptionRows[] = {kSpaceToAdd, kAddAfter};
constexpr int kVariantRefreshAdd = 2;
constexpr int kVariantRefreshRemove = 3;

struct SpaceInMeasureState : TToolState {
  int amount = 0;
  SpacePlace place = SpacePlace::End;
  bool refresh = false;
};

void BeginSpaceInMeasure(TMiscKernel& run) {
  SpaceInMeasureState& state = run.State<SpaceInMeasureState>();
  // The refresh variants ignore the options: they use one unit, plus or minus, at the end.
  state.refresh = run.Variant == kVariantRefreshAdd || run.Variant == kVariantRefreshRemove;
  if (state.refresh) {
    state.amount = run.Variant == kVariantRefreshAdd ? 1 : -1;
    state.place = SpacePlace::End;
    return;
  }
  state.amount = kSpaceToAdd.Value(run.OptionValues);
  // The clamp keeps an out-of-range option within the three places before the cast.
  state.place = static_cast<SpacePlace>(std::clamp(kAddAfter.Value(run.OptionValues), 0, 2));
}

BeatChartEditResult Edit(TMiscKernel& run, int, bool& skipEntries) {
  skipEntries = true;
  const SpaceInMeasureState& state = run.State<SpaceInMeasureState>();
  return {.changed = AddSpaceInMeasure(run, state.amount, state.place, state.refresh)};
}

}  // namespace

bool AddSpaceInMeasure(TMiscKernel& run, int amount, SpacePlace place, bool refresh) {
  TBeatChart& chart = run.Chart;
  chart.EnsureBeatChartIsManual(false);
  const int n = chart.BeatChartCount;
  if (refresh || place == SpacePlace::End) {
    // add2BCH from behind the last point: only the total width (with the
    // last point's end) and the measure's width move.
    chart.add2BCH(n + 1, amount);
    return true;
  }
  // Point 1 also serves a selection that does not end in this measure. If it does end here but no
  // point lies at or after its end, n + 1 puts the space behind the last point.
  int first = 1;
  if (place == SpacePlace::Selection) {
    const SelectedTimes times = SelectedTimesOfMeasure(run, chart.BeatChartHeader.totalDuration);
    if (times.endsHere) {
      first = n + 1;
      for (int i = 1; i <= n; ++i)
        if (chart.BeatChart[static_cast<size_t>(i)].time >= times.end) {
          first = i;
          break;
        }
    }
  }
  if (amount < 0) {
    const std::vector<int>& logical = chart.LogicalPositions;
    const int before = first == 1 ? logical[1] : logical[static_cast<size_t>(first)] - logical[static_cast<size_t>(first) - 1];
    // A removal of 50 before a point with 30 in front of it becomes -30; a negative gap counts as
    // 0, so nothing is removed.
    amount = std::max(amount, -std::max(before, 0));
  }
  chart.add2BCH(first, amount);
  return true;
}

ToolOptionRows SpaceInMeasureOptionRows() { return {kUtilitySpaceInMeasure, kOptionRows}; }

ToolSeat SpaceInMeasureSeat() {
  ToolSeat seat = SpacingSeat(kUtilitySpaceInMeasure, BeginSpaceInMeasure, SpacingMeasureStep<Edit>);
  seat.redrawsBeatChart = true;
  return seat;
}
