// Life of the tool-run object: construction defaults live in the class; the
// destructor releases what the run loaded.
#include "engine/misc_kernel.h"

#include "engine/tool_seats.h"

TMiscKernel::~TMiscKernel() = default;

bool TMiscKernel::BatchKeepsDialogsOpen() const {
  for (int utility = 0; utility < kUtilityCount; ++utility) {
    if (RunningBatch(utility) == nullptr) continue;
    const ToolSeat* seat = SeatOf(utility);
    if (seat != nullptr && seat->keepsOptionsDialogsOpen) return true;
  }
  return false;
}

void TMiscKernel::EndRunningBatch() {
  for (TMiscKernel*& running : Runs.Batches)
    if (running == this) running = nullptr;
}

TFMisc::TFMisc() = default;
TFMisc::~TFMisc() = default;
