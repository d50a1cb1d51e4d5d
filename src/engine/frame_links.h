// The frame's keyboard hook and timer, as the engine and the tools reach them.
// The frame sits above them and registers both: the hook's installer when the
// plug-in starts, the timer when it creates it. Before that (and in tests that
// run tools without the frame) there is neither and nothing happens.
#pragma once

class TTimer;

// Reinstalls the frame's keyboard hook; null until the frame registers it.
extern void (*ReinstallKeyboardHook)();
// The frame's timer, which takes the steps of a batch between files; null
// while it does not exist.
extern TTimer* FrameTimer;
// The timer's interval when it starts and between two batch files.
constexpr unsigned kTimerStartMs = 500;
