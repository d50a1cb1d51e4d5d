/*
 * Thins out beat charts by marking points the chart runs straight through. The start of the walk
 * stores the tolerance in the run's state, and each measure's edit hands it to the marking pass.
 * That pass sets flags in DropPoint and passes end positions on; it does not erase points itself.
 */
#include "tools/spacing/remove_extraneous.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "tools/spacing/spacing_walk.h"

namespace {

constexpr NumberRow kMaximumDeviation{"maximumDeviation", 0, u"Maximum deviation per thousand"};
constexpr OptionRow kOptionRows[] = {kMaximumDeviation};

struct RemoveExtraneousState : TToolState {
  int tolerance = 0;
};

void BeginRemoveExtraneous(TMiscKernel& run) {
  run.State<RemoveExtraneousState>().tolerance = kMaximumDeviation.Value(run.OptionValues);
}

// 1000 x part / whole, signed and wide: a point left of its reference gives
// a negative ratio, not a huge one. A zero whole gives the largest int.
int64_t Ratio(int64_t part, int64_t whole) {
  if (whole == 0) return std::numeric_limits<int>::max();
  return 1000 * part / whole;
}

// Asks for another round after marking, because dropping a point gives those around it new
// neighbours to be compared with. When nothing is marked, skipEntries stays as it came.
BeatChartEditResult Edit(TMiscKernel& run, int, bool& skipEntries) {
  if (!RemoveExtraneousBChandles(run, run.State<RemoveExtraneousState>().tolerance)) return {};
  skipEntries = true;
  return {.changed = true, .repeat = true};
}

}  // namespace

bool RemoveExtraneousBChandles(TMiscKernel& run, int tolerance) {
  TBeatChart& chart = run.Chart;
  const int n = chart.BeatChartCount;
  if (n < 2) return false;
  const bool manual = chart.isManualPositioning();
  auto point = [&chart](int i) -> EDTBeatChartPoint& { return chart.BeatChart[static_cast<size_t>(i)]; };
  int64_t refTime = point(1).time;
  int64_t refPosition = point(1).position;
  int64_t refMinimum = point(1).minimumPosition;
  int lastKept = 1;
  bool marked = false;
  for (int i = 2; i <= n; ++i) {
    const EDTBeatChartPoint& here = point(i);
    const bool last = i == n;
    const int64_t nextTime = last ? chart.BeatChartHeader.totalDuration : point(i + 1).time;
    const int64_t nextPosition = last ? chart.BeatChartHeader.totalWidth : point(i + 1).position;
    const int64_t nextMinimum = last ? chart.BeatChartHeader.minimumWidth : point(i + 1).minimumPosition;
    // Times 0, 512 and 1024 give r = 1000. Positions 0, 40 and 90 give p = 1000 x 40 / 50 = 800,
    // so the middle point goes only at a tolerance of 200 or more.
    const int64_t r = Ratio(here.time - refTime, nextTime - here.time);
    const int64_t p = Ratio(here.position - refPosition, nextPosition - here.position);
    const int64_t minimumStep = nextMinimum - here.minimumPosition;
    // A manual chart, or a zero step between minimum positions, takes r itself, so the minimum
    // test below passes.
    const int64_t m = manual || minimumStep == 0 ? r : Ratio(here.minimumPosition - refMinimum, minimumStep);
    if (std::llabs(p - r) <= tolerance && std::llabs(m - r) <= tolerance) {
      chart.DropPoint[static_cast<size_t>(i)] = true;
      // The last kept point takes over the end of the dropped one, so the span it now covers has
      // no gap.
      point(lastKept).endPosition = here.endPosition;
      marked = true;
    } else {
      lastKept = i;
    }
    refTime = here.time;
    refPosition = here.position;
    refMinimum = here.minimumPosition;
  }
  return marked;
}

ToolOptionRows RemoveExtraneousOptionRows() { return {kUtilityRemoveBeatChartElements, kOptionRows}; }

ToolSeat RemoveExtraneousSeat() {
  return SpacingSeat(kUtilityRemoveBeatChartElements, BeginRemoveExtraneous, SpacingMeasureStep<Edit>);
}
