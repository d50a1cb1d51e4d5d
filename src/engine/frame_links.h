// The frame's keyboard hook and timer, as the engine and the tools reach them:
// Runs.ReinstallKeyboardHook and Runs.FrameTimer (run_globals.h). The frame
// sits above them and registers both: the hook's installer when the plug-in
// starts, the timer when it creates it. Before that (and in tests that run
// tools without the frame) there is neither and nothing happens.
#pragma once

#include "engine/run_globals.h"

// The timer's interval when it starts and between two batch files.
constexpr unsigned kTimerStartMs = 500;
