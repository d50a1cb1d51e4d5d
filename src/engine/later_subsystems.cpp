// The kernel's calls into subsystems that are not built yet: each goes to its
// seat in LaterSubsystems, and does nothing while the seat is empty.
#include "engine/later_subsystems.h"

#include "engine/misc_kernel.h"

namespace {
LaterSubsystemCalls registered;
}

void RegisterLaterSubsystems(const LaterSubsystemCalls& calls) { registered = calls; }

const LaterSubsystemCalls& LaterSubsystems() { return registered; }

bool TMiscKernel::RotateMusic() { return LaterSubsystems().RotateMusic != nullptr && LaterSubsystems().RotateMusic(*this); }

bool TMiscKernel::FillWithPatterns() {
  return LaterSubsystems().FillWithPatterns != nullptr && LaterSubsystems().FillWithPatterns(*this);
}

bool TMiscKernel::PlaybackArticulation(int measure, int staff, int layer, EXENTRY& entry, bool& go,
                                       uint16_t concertKey, bool staffWalk) {
  return LaterSubsystems().PlaybackArticulation != nullptr &&
         LaterSubsystems().PlaybackArticulation(*this, measure, staff, layer, entry, go, concertKey, staffWalk);
}

// With its seat empty nothing is written and nothing failed.
bool TMiscKernel::PlayGlissTrill(const EXENTRY& entry, const EXENTRY& span, int measure, int staff,
                                 const TOptionValues& values, int hitLength, const EXENTRY& first,
                                 const EXENTRY& second, int layer) {
  return LaterSubsystems().PlayGlissTrill == nullptr ||
         LaterSubsystems().PlayGlissTrill(*this, entry, span, measure, staff, values, hitLength, first, second, layer);
}
