// The measure-major walk's pieces that stand on their own.
#pragma once

#include <finale_plugin.h>

#include <functional>
#include <string>

class TMiscKernel;

// The EDU limits lo..hi of `staff` in `measure` that the region selects:
// 0..kEndOfMeasure inside the region, scaled by the staff's own measure
// duration against `measureDuration` (0: the score's) in its first and last
// measure.
void HandlePartialMeasureSelection(int measure, int staff, const EREGION& region, int32_t& lo, int32_t& hi,
                                   int32_t measureDuration);

// Hands every entry of `frame` whose position lies in lo..hi to `hook`
// (true = the entry changed). A hook that sets run.DeleteEntry has the entry
// deleted from the frame (keeping the spelling of the notes that follow), and
// the entry that moves into its place is visited next. True when anything in
// the frame changed, so that the caller saves it.
bool VisitFrameEntries(TMiscKernel& run, EXTGF2005a& frame, int32_t lo, int32_t hi,
                       const std::function<bool(EXENTRY&)>& hook);

// Turns the measures that hold a result into lines "meas 3-5", "meas 9".
class ResultRanges {
 public:
  ResultRanges(int lastMeasure, std::function<void(const std::string&)> addLine)
      : lastMeasure_(lastMeasure), addLine_(std::move(addLine)) {}
  // After the last staff of `measure`: whether it held a result, and the
  // measure where a result went missing (0 when none).
  void EndMeasure(int measure, bool found, int missingMeasure);
  // Whether a run of result measures is open, and opening one at `measure`
  // when none is (a result that went missing there).
  bool IsOpen() const { return rangeStart_ != 0; }
  void OpenAt(int measure) {
    if (rangeStart_ == 0) rangeStart_ = measure;
  }

 private:
  int lastMeasure_;
  std::function<void(const std::string&)> addLine_;
  int rangeStart_ = 0;  // 0 = no open range
};
