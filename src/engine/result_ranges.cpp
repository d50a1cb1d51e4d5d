/*
 * Joins neighbouring measures with a finding into one result line: found in 3 to 5 and not in 6
 * gives "meas 3-5", and a range still open at lastMeasure_ ends there.
 */
#include "engine/measure_walk.h"

void ResultRanges::EndMeasure(int measure, bool found, int missingMeasure) {
  int end = 0;
  if (rangeStart_ != 0 && !found) end = missingMeasure != 0 ? missingMeasure : measure - 1;
  if (found && measure == lastMeasure_) end = measure;
  if (end != 0) {
    const int start = rangeStart_ != 0 ? rangeStart_ : end;
    if (rangeStart_ != 0 && start != end)
      addLine_("meas " + std::to_string(start) + "-" + std::to_string(end));
    else
      addLine_("meas " + std::to_string(end));
    rangeStart_ = 0;
  } else if (found && rangeStart_ == 0) {
    rangeStart_ = measure;
  }
}
