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
    Chart.logBC(false);
    const EDTMeasureSpec2014 unedited = MeasureSpec;
    const BeatChartEditResult result = edit != nullptr ? edit(*this, depth, skipEntries) : BeatChartEditResult{};
    const bool saved = result.changed && Chart.SaveBeatChart(CurrentMeasure, true);
    // A chart Finale would not take leaves the measure's width as it was.
    if (result.changed && !saved) MeasureSpec = unedited;
    if (saved) {
      if (Chart.RemovedHandles > 0) Chart.ClearMovedBCH();
      if (result.repeat && depth < kMaxRepetitions) DoMeasureStuff(skipEntries, depth + 1, edit);
      if (depth == 0) ++BeatChartsWritten;
      Chart.BeatChartMeasure = CurrentMeasure;
    }
  }
  if (depth == 0) fx_savemeasurespec(static_cast<short>(CurrentMeasure), MeasureSpec);
}
