// The calls that the score walks and their tools make into a subsystem no
// tool of the library provides: rotating music. Each is a named seat, empty
// (null) until the subsystem or tool that owns it registers its function here
// (RegisterLaterSubsystems); an empty seat does nothing and reports no
// change. The kernel's methods of the same names (misc_kernel.h) call them.
#pragma once

#include <finale_plugin.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "forms/dialog_field.h"

class TMiscKernel;

struct LaterSubsystemCalls {
  // ---- parts and arrangement tools ----
  // Shift's sixth page, run instead of the walk.
  bool (*RotateMusic)(TMiscKernel& run) = nullptr;
};


// Installs the one set of seats: the subsystems register theirs when the
// plug-in starts (tests register doubles; the library's reset registers an
// empty set).
void RegisterLaterSubsystems(const LaterSubsystemCalls& calls);
// The set registered last; empty until the first registration.
const LaterSubsystemCalls& LaterSubsystems();
