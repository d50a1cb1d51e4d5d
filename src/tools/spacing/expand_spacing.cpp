/*
 * Widens or narrows the selected part of a measure by a fixed amount, by moving the points of its
 * beat chart. A begin function reads the dialog options into the run's state, and the measure step
 * then hands them to ExpandSpacing. That function finds the points bounding the selection, spreads
 * the amount between them, shifts what follows and adjusts the widths to match.
 */
#include "tools/spacing/expand_spacing.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "tools/spacing/spacing_walk.h"

namespace {

using namespace expand_spacing_rows;
constexpr OptionRow kExpandRows[] = {kExpandBy, kIncludeBarlineSpace};
constexpr OptionRow kCompressRows[] = {kCompressBy, kIncludeBarlineSpace};

struct ExpandSpacingState : TToolState {
  // Signed: above zero expands, below zero compresses.
  int amount = 0;
  bool includeBarlineSpace = false;
};

void BeginExpand(TMiscKernel& run) {
  ExpandSpacingState& state = run.State<ExpandSpacingState>();
  state.amount = kExpandBy.Value(run.OptionValues);
  state.includeBarlineSpace = kIncludeBarlineSpace.Checked(run.OptionValues);
}

void BeginCompress(TMiscKernel& run) {
  ExpandSpacingState& state = run.State<ExpandSpacingState>();
  // Negated so that compressing shares the expanding code: an entered 24 arrives as -24.
  state.amount = -kCompressBy.Value(run.OptionValues);
  state.includeBarlineSpace = kIncludeBarlineSpace.Checked(run.OptionValues);
}

BeatChartEditResult Edit(TMiscKernel& run, int, bool& skipEntries) {
  skipEntries = true;
  const ExpandSpacingState& state = run.State<ExpandSpacingState>();
  return {.changed = ExpandSpacing(run, state.amount, state.includeBarlineSpace)};
}

// Saturates instead of wrapping, so 40000 is stored as 32767.
int16_t Stored16(int64_t value) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace

bool ExpandSpacing(TMiscKernel& run, int amount, bool includeBarlineSpace) {
  TBeatChart& chart = run.Chart;
  chart.EnsureBeatChartIsManual(false);
  const int n = chart.BeatChartCount;
  auto time = [&chart](int i) -> int64_t {
    return i == 0 ? chart.BeatChartHeader.totalDuration : chart.BeatChart[static_cast<size_t>(i)].time;
  };
  const SelectedTimes times = SelectedTimesOfMeasure(run, chart.BeatChartHeader.totalDuration);
  // Last point at or before the selection's start. With points 1 to 3 at times 0, 1024 and 2048, a
  // selection from 1024 to 2048 gives i = 2 and j = 3.
  int i = 0;
  while (i < n && chart.BeatChart[static_cast<size_t>(i) + 1].time <= times.start) ++i;
  // First point at or after the selection's end, or n + 1 when there is none, which stands for the
  // measure's right edge.
  int j = i;
  while (j <= n && time(j) < times.end) ++j;
  // Pulls the bounds in to the first and last points, so the gaps next to the barlines keep their
  // width.
  if (!includeBarlineSpace) {
    if (i == 0 && j > 1) i = 1;
    if (j == n + 1 && i < n) j = n;
  }
  // Copied before the loop, so each new position is computed from the old ones.
  const std::vector<int> logical = chart.LogicalPositions;
  const int64_t lj = logical[static_cast<size_t>(j)];
  const int64_t li = logical[static_cast<size_t>(i)];
  // An empty or zero-width stretch has nothing to share the amount over, and lj - li is a divisor
  // below.
  if (j == i || lj - li <= 0 || (amount < 0 && amount + lj < 0)) return false;
  for (int k = 1; k <= n; ++k) {
    const int64_t lk = logical[static_cast<size_t>(k)];
    int64_t moved = lk;
    // Points between the bounds move in proportion: with li = 100, lj = 200 and amount 24, a point
    // at 150 goes to 162. Points from j on move by the full 24.
    if (k >= j)
      moved = lk + amount;
    else if (k > i)
      moved = lk + amount * (lk - li) / (lj - li);
    EDTBeatChartPoint& point = chart.BeatChart[static_cast<size_t>(k)];
    point.position = Stored16(moved);
    // A point ends where the next one begins; the last one gets the total width after the loop.
    if (k > 1) chart.BeatChart[static_cast<size_t>(k) - 1].endPosition = point.position;
  }
  chart.BeatChartHeader.minimumWidth = 1;
  chart.BeatChartHeader.totalWidth = Stored16(int64_t{logical[static_cast<size_t>(n) + 1]} + amount);
  if (n > 0) chart.BeatChart[static_cast<size_t>(n)].endPosition = chart.BeatChartHeader.totalWidth;
  // The measure's width must change by the same amount as the chart's total.
  run.MeasureSpec.width = Stored16(int64_t{run.MeasureSpec.width} + amount);
  chart.logBC(false);
  return true;
}

ToolOptionRows ExpandSpacingOptionRows() { return {kUtilityExpandSpacing, kExpandRows}; }
ToolOptionRows CompressSpacingOptionRows() { return {kUtilityCompressSpacing, kCompressRows}; }

// Both seats run the same step; the begin function alone sets the direction.
ToolSeat ExpandSpacingSeat() { return SpacingSeat(kUtilityExpandSpacing, BeginExpand, SpacingMeasureStep<Edit>); }
ToolSeat CompressSpacingSeat() { return SpacingSeat(kUtilityCompressSpacing, BeginCompress, SpacingMeasureStep<Edit>); }
