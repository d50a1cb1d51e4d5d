/*
 * Holds the one shared run state; after DetectScoreOrPart, inscore and inpart are opposites and
 * CurrentPartID is 0 exactly when inscore is true.
 */
#include "engine/run_globals.h"

#include <finale_plugin.h>

#include "host/host_globals.h"

RunsState Runs;

// Also drops the Continuation, the batches and the registered hook and timer.
void RunsState::Reset() { *this = RunsState{}; }

TMiscKernel*& RunningBatch(int utility) { return Runs.Batches.at(static_cast<size_t>(utility)); }

namespace {
constexpr uint32_t kFirstVersionWithParts = 0x0C010000;
}

void DetectScoreOrPart() {
  if (Host.FinVersion >= kFirstVersionWithParts) {
    Runs.CurrentPartID = FX_GetCurrentPartID(kVersionCurrent);
    Runs.inscore = Runs.CurrentPartID == 0;
    Runs.inpart = Runs.CurrentPartID != 0;
  } else {
    Runs.inscore = true;
    Runs.inpart = false;
    Runs.CurrentPartID = 0;
  }
}
