// The per-measure step of the measure-major walk: the measure's beat chart
// loaded into the run's chart, a spacing tool's edit run on it, the chart
// saved and the edit repeated on the saved one as the edit asks, and the
// measure's spec written back.
#include "engine/misc_kernel.h"
#include "host/fx_records.h"
#include "host/scope_guard.h"

namespace {

constexpr int kMaxRepetitions = 10;

}  // namespace

void TMiscKernel::DoMeasureStuff(bool& skipEntries, int depth, BeatChartEdit edit) {
  // What the step knows of Finale's chart holds only inside the step.
  const ScopeGuard forget([this, depth] {
    if (depth == 0) Chart.ForgetStoredChart();
  });
  // A repetition goes on with the chart as it was just saved.
  if (depth == 0) {
    Chart.ForgetStoredChart();
    Chart.LoadBeatChart(CurrentMeasure);
    // A chart cut at the most points may have more records behind them.
    if (Chart.BeatChartLoaded && Chart.BeatChartCount < TBeatChart::kBeatChartMaxPoints)
      Chart.RememberStoredChart(CurrentMeasure);
  }
  if (Chart.BeatChartLoaded) {
    if (depth == 0) {
      const size_t size = static_cast<size_t>(Chart.BeatChartCount) + 2;
      Chart.AddedSpace.reserve(size);
      Chart.SpaceFactors.reserve(size);
      Chart.ClearMovedBCH();
    }
    // A repetition finds the chart as the save placed it, every point
    // counted unless the save dropped some.
    if (depth == 0 || !Chart.PlacedEveryPoint()) Chart.logBC(false);
    const EDTMeasureSpec2014 unedited = MeasureSpec;
    const bool savedBefore = Chart.BeatChartSaved;
    const int32_t savedMeasureBefore = Chart.BeatChartSavedMeasure;
    const BeatChartEditResult result = edit != nullptr ? edit(*this, depth, skipEntries) : BeatChartEditResult{};
    const bool repeats = result.repeat && depth < kMaxRepetitions;
    // A save the step repeats after holds its writes back: the repetition
    // goes on from the chart in memory, and the chart goes to Finale once,
    // as the last repetition leaves it (an edit that reports no change
    // leaves the chart as it found it).
    bool saved = result.changed && Chart.SaveBeatChart(CurrentMeasure, true, repeats);
    // A chart Finale would not take leaves the measure's width as it was.
    if (result.changed && !saved) MeasureSpec = unedited;
    if (saved) {
      if (Chart.RemovedHandles > 0) Chart.ClearMovedBCH();
      if (repeats) DoMeasureStuff(skipEntries, depth + 1, edit);
      if (depth == 0 && !Chart.WriteHeldBeatChart(CurrentMeasure)) {
        // Finale did not take the chart the repetitions held back: the
        // measure keeps the chart and the width it was loaded with.
        MeasureSpec = unedited;
        Chart.BeatChartSaved = savedBefore;
        Chart.BeatChartSavedMeasure = savedMeasureBefore;
        saved = false;
      }
      if (depth == 0 && saved) ++BeatChartsWritten;
      Chart.BeatChartMeasure = CurrentMeasure;
    }
  }
  if (depth == 0) fx_savemeasurespec(static_cast<short>(CurrentMeasure), MeasureSpec);
}
