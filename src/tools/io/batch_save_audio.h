// The batch save as audio (utility 89, menu "QD Save Multiple Files As
// Audio..."): the engine's step opens the next chosen file (or starts
// Finale's import of an XML file); the frame's timer then has Finale save it
// as audio and closes it; then the engine's step runs again.
#pragma once

#include <cstdint>

#include "engine/tool_seat.h"
#include "tools/tools_state.h"

class TMiscKernel;

// Opens the next chosen file of the kernel's save dialog, or ends the batch.
void RunBatchSaveStep(TMiscKernel& kernel);
// Tools.stepwaited counts the consecutive ticks of the batch save that found
// a window titled "Finale" in front while waiting for Finale's main window.
// The seat of utility 89.
ToolSeat SaveAudioFilesSeat();
