#include "engine/run_globals.h"

#include <finale_plugin.h>

#include "forms/plugin_state.h"
#include "host/host_globals.h"

bool transposed = false;
bool inscore = true;
bool inpart = false;
int16_t CurrentPartID = 0;

namespace {
constexpr uint32_t kFirstVersionWithParts = 0x0C010000;
}

void DetectScoreOrPart() {
  if (FinVersion >= kFirstVersionWithParts) {
    CurrentPartID = FX_GetCurrentPartID(kVersionCurrent);
    inscore = CurrentPartID == 0;
    inpart = CurrentPartID != 0;
  } else {
    inscore = true;
    inpart = false;
    CurrentPartID = 0;
  }
}
