// The beat chart of one measure as a run holds it: the header and points as
// Finale keeps them, their logical positions, what the spacing edits added to
// each span, the points marked to go, and what the run's saves counted. The
// run owns one (TMiscKernel::Chart); the measure-major walk's beat-chart step
// (TMiscKernel::DoMeasureStuff) loads and saves it around a spacing tool's
// edit, and the tools that read positions in a measure place times on it.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <vector>

class TBeatChart {
 public:
  static constexpr int kBeatChartMaxPoints = 1999;

  // `spec` is the run's spec of the measure the chart belongs to: loading
  // reads its positioning mode, the edits that move the barline change its
  // width, and CalcBCpos reads its length. It outlives the chart.
  explicit TBeatChart(EDTMeasureSpec2014& spec) : MeasureSpec(spec) {}
  TBeatChart(const TBeatChart&) = delete;
  TBeatChart& operator=(const TBeatChart&) = delete;

  // What a run counts of its saves starts at zero with every run.
  void BeginRun();

  // Loads the chart of `measure` only when the measure is spaced by it
  // (positioning mode 2 or 6 in the spec, which the caller loaded) and its
  // header loads: then BeatChartLoaded.
  void LoadBeatChart(int measure);
  // Writes the header and the points, leaving out the marked ones with
  // dropMarked (their records deleted from the end, counted in
  // RemovedHandles); the chart then holds what was written, the kept points
  // in order. False when a write failed: the chart then counts as not saved.
  // With holdWrites, a chart with no point marked and whose records Finale
  // holds as the step knows them (RememberStoredChart) is saved as far as the
  // run is concerned, but its records are written only by the next save
  // without holdWrites or by WriteHeldBeatChart: the per-measure step holds
  // them back while it repeats an edit, so that the chart goes to Finale
  // once, as the last repetition leaves it.
  bool SaveBeatChart(int measure, bool dropMarked, bool holdWrites = false);
  // Writes what the saves of `measure` held back; false when a write failed
  // (then, or in the save that was to write it), which counts as a failed
  // save: Finale holds the chart as loaded, as far as it took the writes.
  bool WriteHeldBeatChart(int measure);
  // The logical positions of the points (LogicalPositions), setting each
  // counted point's end position to the next counted point's position.
  void logBC(bool skipDropped);
  // The last placing counted every point (logBC with no point marked to go)
  // and no save has since dropped a point: the logical positions are those
  // logBC(false) gives, unless someone wrote the points themselves since.
  bool PlacedEveryPoint() const { return PlacedAll; }
  // The chart's minimum positions carry no information.
  bool isManualPositioning() const;
  // Duration (EDU), span and logical span of point i (0 = before point 1).
  int EDUlen(int i) const {
    const int n = BeatChartCount;
    if (i <= 0) return 0;
    if (i < n) return BeatChart[static_cast<size_t>(i) + 1].time - BeatChart[static_cast<size_t>(i)].time;
    if (i == n) return BeatChartHeader.totalDuration - BeatChart[static_cast<size_t>(n)].time;
    return 1024;
  }
  int Posilen(int i) const {
    if (i <= 0) return BeatChart[1].position;
    if (i >= static_cast<int>(BeatChart.size())) return 0;
    const EDTBeatChartPoint& point = BeatChart[static_cast<size_t>(i)];
    return point.endPosition - point.position;
  }
  int Efflen(int i) const {
    const int count = static_cast<int>(LogicalPositions.size());
    if (i <= 0) return count > 1 ? LogicalPositions[1] : 0;
    if (i + 1 >= count) return 0;
    return LogicalPositions[static_cast<size_t>(i) + 1] - LogicalPositions[static_cast<size_t>(i)];
  }
  // Moves the points from `from` on, the total width and the measure's width
  // by `amount`, then places the chart again. True when every position, end
  // position and the total width moved by the whole amount (none stopped at
  // the 16-bit limit): then no span but the one before `from` (and the
  // last point's, were its end not the total width) changed.
  bool add2BCH(int from, int amount);
  // add2BCH on a chart placed by logBC(false) and not written to since (by
  // anything but add2PlacedBCH): the spans from `from` on keep their logical
  // lengths, so only the span before `from` is placed again and the logical
  // positions after it move by what that span changed. The chart ends as
  // add2BCH leaves it.
  bool add2PlacedBCH(int from, int amount);
  // Turns a chart with minimum positions into plain positions (the tightest
  // ones with `tightest`, which also sets the measure's width to them + 22).
  void EnsureBeatChartIsManual(bool tightest);
  // Every AddedSpace 0 and every SpaceFactors 1000, for n + 2 entries.
  void ClearMovedBCH();
  // The logical position of a time (EDU) in the measure.
  int CalcBCpos(int time) const;

  // What the beat-chart step knows Finale holds of its measure's chart: the
  // records as loaded, then as last written. Saving leaves alone a record
  // Finale already holds as it is. Known only inside one measure's step.
  void RememberStoredChart(int measure);
  void ForgetStoredChart() {
    StoredMeasure = 0;
    HeldMeasure = 0;
    HeldWriteFailed = false;
  }
  // The measure whose records are known (0: none).
  int32_t StoredChartMeasure() const { return StoredMeasure; }

  EDTBeatChartHeader BeatChartHeader{};
  // Points 1..BeatChartCount (index 0 unused); the two entries past the last
  // point are cleared at every load, so that reading beyond the chart finds
  // zeros rather than what a longer chart left.
  std::array<EDTBeatChartPoint, kBeatChartMaxPoints + 3> BeatChart{};
  std::array<bool, kBeatChartMaxPoints + 3> DropPoint{};  // remove the point when saving
  int32_t BeatChartCount = 0;            // points loaded, 0..1999
  bool BeatChartLoaded = false;          // the measure is spaced by its chart and the header loaded
  int32_t BeatChartMeasure = 0;          // the measure last loaded, then the last one the step wrote
  std::vector<int> LogicalPositions;     // 0..n+1, by logBC
  std::vector<int> AddedSpace;           // per point: space added to its span in this measure
  std::vector<int> SpaceFactors;         // per point: cumulative widening in per mille

  // ---- the run's saves (BeginRun) ----
  bool BeatChartSaved = false;           // SaveBeatChart wrote BeatChartSavedMeasure
  int32_t BeatChartSavedMeasure = 0;
  int32_t BeatChartSaveFailures = 0;     // saves whose writes failed
  int32_t BeatChartSaves = 0;            // SaveBeatChart calls, whatever they had to write
  int32_t RemovedHandles = 0;            // points dropped by SaveBeatChart; Engine reports them

 private:
  // Writes the header and the points as SaveBeatChart does, after the chart
  // was placed; false when a write failed.
  bool WriteChart(int measure, bool dropMarked);

  EDTMeasureSpec2014& MeasureSpec;
  bool PlacedAll = false;  // see PlacedEveryPoint
  // The measure whose saves held their writes back (0: none), and whether the
  // save that was to write them failed.
  int32_t HeldMeasure = 0;
  bool HeldWriteFailed = false;
  // The records Finale holds of StoredMeasure's chart (header and points
  // 1..StoredCount) while StoredMeasure is not 0.
  int32_t StoredMeasure = 0;
  int32_t StoredCount = 0;
  EDTBeatChartHeader StoredHeader{};
  std::array<EDTBeatChartPoint, kBeatChartMaxPoints + 1> StoredChart{};
};
