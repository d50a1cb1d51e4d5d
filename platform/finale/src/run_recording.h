// The recorder behind finale_run_recording.h. Finale's functions call it at
// their entry points when a recording is on (State::recording).
#pragma once

#include <finale_run_recording.h>

#include "record_key.h"

#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace finale_standin::detail {

class RunRecorder {
 public:
  void FrameLoaded(const EXTGF2005a& frame);
  void CellSaved(const EXTGF2005a& frame);
  void RecordRead(EXTAG tag, const EDataID& key, EVERSION version, const void* buffer, const uint32_t* size,
                  bool missed);
  void RecordWritten(EXTAG tag, const EDataID& key);
  RunRecording Take() { return std::move(run_); }

 private:
  RunRecording run_;
  std::set<std::tuple<int16_t, int16_t, int16_t>> frames_;
  std::set<std::tuple<int16_t, int16_t, int16_t>> cells_;
  std::set<std::tuple<EXTAG, StoreKey, bool>> records_;
  std::set<std::pair<EXTAG, StoreKey>> written_;
};

}  // namespace finale_standin::detail
