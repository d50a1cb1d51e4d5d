/*
 * Defines the frame's shared state and returns it to its load-time values.
 */
#include "frame/globals.h"

#include <algorithm>
#include <iterator>

#include "frame/now_timer.h"

FrameState Frame;

FrameState::FrameState() { std::copy(std::begin(kToolTable), std::end(kToolTable), std::begin(extensions)); }

void FrameState::Reset() {
  // The assignment below overwrites NowEvent, so the timer must go while its pointer is known.
  DestroyNowEvent();
  *this = FrameState{};
}
