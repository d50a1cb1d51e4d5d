// The recorder behind finale_run_recording.h. Finale's functions call it at
// their entry points when a recording is on (State::recording).
#pragma once

#include <finale_run_recording.h>

#include "record_key.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

namespace finale_standin::detail {

class RunRecorder {
 public:
  explicit RunRecorder(std::function<void(RunRecording)> atHandOver) : atHandOver_(std::move(atHandOver)) {}
  void FrameLoaded(const EXTGF2005a& frame);
  void CellSaved(const EXTGF2005a& frame);
  void RecordRead(EXTAG tag, const EDataID& key, EVERSION version, const void* buffer, const uint32_t* size,
                  bool missed);
  void RecordWritten(EXTAG tag, const EDataID& key);
  RunRecording Take() { return std::move(run_); }
  // The run hands the document to one of Finale's commands that change it:
  // with a receiver, what was recorded so far goes to it and recording starts
  // afresh. `self` is the state's recorder (this one), kept alive meanwhile.
  static void HandOver(std::shared_ptr<RunRecorder> self);
  // Finale invokes the plug-in from its message loop: a run that goes on in
  // this invocation kept nothing from the one before, so what was recorded
  // so far is handed over as at a hand-over. Nothing is cut when nothing was
  // recorded since the start or the last cut (the run begins here).
  static void Invoked(std::shared_ptr<RunRecorder> self);

 private:
  std::function<void(RunRecording)> atHandOver_;
  RunRecording run_;
  std::set<std::tuple<int16_t, int16_t, int16_t>> frames_;
  std::set<std::tuple<int16_t, int16_t, int16_t>> cells_;
  std::set<std::tuple<EXTAG, StoreKey, bool>> records_;
  std::set<std::pair<EXTAG, StoreKey>> written_;
};

}  // namespace finale_standin::detail
