#include "engine/run_globals.h"

#include <finale_plugin.h>

#include "forms/plugin_state.h"
#include "host/host_globals.h"

bool transposed = false;
bool inscore = true;
bool inpart = false;
int16_t CurrentPartID = 0;
bool CanAddNoteRecordToRests = true;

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
