/*
 * Moves a measure's whole beat chart so that its first point stands at a chosen distance, then
 * optionally nearer by a fixed amount. The begin step copies the option values into the run's
 * state, and the edit step hands them from there to the function that changes the chart.
 */
#include "tools/spacing/leading_white_space.h"

#include <algorithm>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "tools/spacing/spacing_walk.h"

namespace {

constexpr NumberRow kLimit{"limit", 0, u"Limit a measure's initial white-space to"};
constexpr CheckRow kAlways{"always", 1, u"Always set to this value?"};
constexpr NumberRow kSubtract{"subtract", 2, u"Subtract from inital white-space"};
constexpr OptionRow kOptionRows[] = {kLimit, kAlways, kSubtract};

struct LeadingWhiteSpaceState : TToolState {
  LeadingWhiteSpaceOptions options;
};

void BeginLeadingWhiteSpace(TMiscKernel& run) {
  LeadingWhiteSpaceOptions& options = run.State<LeadingWhiteSpaceState>().options;
  options.limit = kLimit.Value(run.OptionValues);
  options.always = kAlways.Checked(run.OptionValues);
  options.subtract = kSubtract.Value(run.OptionValues);
}

BeatChartEditResult Edit(TMiscKernel& run, int, bool& skipEntries) {
  skipEntries = true;
  return {.changed = ModifyLeadingWhiteSpace(run, run.State<LeadingWhiteSpaceState>().options)};
}

}  // namespace

bool ModifyLeadingWhiteSpace(TMiscKernel& run, const LeadingWhiteSpaceOptions& options) {
  TBeatChart& chart = run.Chart;
  chart.EnsureBeatChartIsManual(false);
  const int first = chart.BeatChart[1].position;
  // With limit 12, a first point at 20 moves by -8; one at 5 stays, unless always is set, when it
  // moves by +7.
  if (options.always || options.limit < first) chart.add2BCH(1, options.limit - first);
  if (options.subtract != 0) {
    // The position is read again because the line above may have moved it. At 12, a subtract of 20
    // is cut to 12, so the point stops at 0.
    const int subtract = std::min(options.subtract, static_cast<int>(chart.BeatChart[1].position));
    if (subtract != 0) chart.add2BCH(1, -subtract);
  }
  return true;
}

ToolOptionRows LeadingWhiteSpaceOptionRows() { return {kUtilityLeadingWhiteSpace, kOptionRows}; }

ToolSeat LeadingWhiteSpaceSeat() {
  return SpacingSeat(kUtilityLeadingWhiteSpace, BeginLeadingWhiteSpace, SpacingMeasureStep<Edit>);
}
