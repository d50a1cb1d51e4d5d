// Proportionality (utility 6, from the Spacing and the Lyrics menus): widens
// beat chart spans that are too narrow for their duration compared with the
// typical spacing of nearby notes of the same duration, so that a measure's
// horizontal space follows its rhythm more closely. The beat-chart step runs
// it again on the saved chart while it keeps widening, ten times at most.
#pragma once

#include <vector>

#include "engine/misc_kernel.h"
#include "engine/tool_seat.h"
#include "forms/option_rows.h"

struct ProportionalityOptions {
  int minimumPercent = 70;      // of the typical space per duration
  bool tightest = false;        // start from the host's tightest positions
  int maximumAdded = 500;       // EVPU per span within a measure
  int maximumIncrease = 400;    // percent per span within a measure, cumulative
  int lastNotePercent = 60;     // the backward check of a measure's last point
  int reducedFromLogStep = 2;   // duration difference (log2) from which the target shrinks
  int reductionPerStep = 10;    // percent per log2 step
};

// What a run of Proportionality keeps: its options, and its figures of the
// chart the beat-chart step loaded, points 1..n.
struct ProportionalityState : TToolState {
  ProportionalityOptions options;
  std::vector<int> Ratios;        // space per duration, per mille EVPU per EDU
  std::vector<int> DurationLogs;  // log2 of the duration
  std::vector<int> MeanRatios;    // the typical space per duration of its run of equal durations
  // Working room of the figures, kept to be reused from measure to measure.
  std::vector<int> run;      // the spans of one point's run of equal durations
  std::vector<int> counted;  // those of them that count, sorted
  // Per point: its duration and its nearest point of a normal duration after
  // and before it (IgnoreRatiosWithSmallDenominator, after every widening).
  std::vector<int> durations;
  std::vector<int> following;
  std::vector<int> preceding;
  // What the figures above were worked out from, so that a widening, which
  // changes one span, only refigures the points that span counts for: each
  // point's effective span, its run of equal durations (first and last
  // point), and its ratios before a short point borrows a neighbour's.
  int figuredCount = -1;  // the points the figures hold (-1: none)
  std::vector<int> efflens;
  std::vector<int> runFirst;
  std::vector<int> runLast;
  std::vector<int> rawRatios;
  std::vector<int> rawMeanRatios;
  std::vector<int> refigured;  // per point: the refiguring that last reached it
  int refiguring = 0;
  std::vector<int> touched;    // the points whose figures one refiguring changed
};

// One pass over the loaded chart; true when it widened (or tried to widen) a
// span. At depth 0 the chart is made manual first.
bool ReduceDistMain(TMiscKernel& run, const ProportionalityOptions& options, int depth);
// The space per duration of each point (Ratios), its duration's log2
// (DurationLogs) and the typical space of its neighbours of the same
// duration (MeanRatios), in the run's ProportionalityState; false after
// message 8 (a point out of order).
bool CalcRatios(TMiscKernel& run);
// A point shorter than a 32nd takes the smaller ratio of its nearest normal
// neighbour, the following one first.
void IgnoreRatiosWithSmallDenominator(TMiscKernel& run, std::vector<int>& ratios);
bool CanAdjust(const TMiscKernel& run, int k);
// Widens the span before point `index` by `factor` per mille, within the
// options' limits.
void moveBCHright(TMiscKernel& run, const ProportionalityOptions& options, int index, int64_t factor);

ToolOptionRows ProportionalityOptionRows();
ToolSeat ProportionalitySeat();
