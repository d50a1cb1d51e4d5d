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
