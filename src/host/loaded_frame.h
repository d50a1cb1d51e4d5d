// Owns one entry frame loaded from Finale and frees it when it goes out of
// scope; a frame that did not load (null) is neither used nor freed.
#pragma once

#include <finale_plugin.h>

#include "host/fx_calls.h"

class LoadedFrame {
 public:
  explicit LoadedFrame(EXTGF2005a* frame) : frame_(frame) {}
  // Loads the frame of one staff-list slot, measure and 0-based layer.
  LoadedFrame(int list, int slot, int measure, int layer, int16_t loadOption)
      : frame_(FX_LoadTGF(static_cast<uint16_t>(list), static_cast<int16_t>(slot), static_cast<int16_t>(measure),
                          static_cast<int16_t>(layer), loadOption, kVersionCurrent)) {}
  LoadedFrame(const LoadedFrame&) = delete;
  LoadedFrame& operator=(const LoadedFrame&) = delete;
  ~LoadedFrame() {
    if (frame_ != nullptr) FX_FreeTGF(frame_, kVersionCurrent);
  }
  EXTGF2005a* get() const { return frame_; }
  // Frees the frame held (when any) and holds `frame` instead.
  void Reset(EXTGF2005a* frame) {
    if (frame == frame_) return;
    if (frame_ != nullptr) FX_FreeTGF(frame_, kVersionCurrent);
    frame_ = frame;
  }
  EXTGF2005a* operator->() const { return frame_; }
  // Gives the frame held (null when none) to the caller, who frees it.
  EXTGF2005a* Release() {
    EXTGF2005a* frame = frame_;
    frame_ = nullptr;
    return frame;
  }

 private:
  EXTGF2005a* frame_;
};
