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
  bool SaveBeatChart(int measure, bool dropMarked);
  // The logical positions of the points (LogicalPositions), setting each
  // counted point's end position to the next counted point's position.
  void logBC(bool skipDropped);
  // The chart's minimum positions carry no information.
  bool isManualPositioning() const;
  // Duration (EDU), span and logical span of point i (0 = before point 1).
  int EDUlen(int i) const;
  int Posilen(int i) const;
  int Efflen(int i) const;
  // Moves the points from `from` on, the total width and the measure's width
  // by `amount`, then places the chart again.
  void add2BCH(int from, int amount);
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
  void ForgetStoredChart() { StoredMeasure = 0; }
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
  EDTMeasureSpec2014& MeasureSpec;
  // The records Finale holds of StoredMeasure's chart (header and points
  // 1..StoredCount) while StoredMeasure is not 0.
  int32_t StoredMeasure = 0;
  int32_t StoredCount = 0;
  EDTBeatChartHeader StoredHeader{};
  std::array<EDTBeatChartPoint, kBeatChartMaxPoints + 1> StoredChart{};
};
