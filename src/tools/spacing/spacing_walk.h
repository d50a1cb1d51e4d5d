// What the beat-chart spacing tools share: a measure walk whose measure step
// is the beat-chart step with the tool's edit of the loaded chart, and the
// time range of the selection within the measure the walk is at.
#pragma once

#include <cstdint>

#include "engine/misc_kernel.h"
#include "engine/tool_seat.h"

// The seat of a spacing tool: the measure walk, `beginRun` reading its
// options, `step` running the beat-chart step with its edit.
ToolSeat SpacingSeat(int utility, BeginRunFunction beginRun, MeasureStep step);

// The measure step of a spacing tool whose edit is `Edit`.
template <BeatChartEdit Edit>
void SpacingMeasureStep(TMiscKernel& run, WalkStep&, bool& skip) {
  run.DoMeasureStuff(skip, 0, Edit);
}

// The walk of a spacing tool: false when the user cancelled or a chart could
// not be written (the run then fails and its mass edit ends as failed).
bool RunSpacingWalk(TMiscKernel& run, int arg);

// The part of the current measure the run's region covers, in EDU: from the
// region's start position when the measure is its first measure (else 0) to
// its end position when it is its last (else, and for a region that runs to
// the end of the measure, `wholeMeasure`).
struct SelectedTimes {
  int32_t start = 0;
  int32_t end = 0;
  bool endsHere = false;  // the region ends in this measure
};
SelectedTimes SelectedTimesOfMeasure(const TMiscKernel& run, int32_t wholeMeasure);
