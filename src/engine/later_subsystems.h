// The calls that the score walks and their tools make into subsystems and
// tools that are not built yet: the parts tools and the playback tools. Each is a named seat, empty (null) until the
// subsystem or tool that owns it registers its function here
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
  // Fill's rhythm pages, run instead of the staff walk.
  bool (*FillWithPatterns)(TMiscKernel& run) = nullptr;

  // ---- playback tools ----
  // The playback of the entry's articulations (`staffWalk`: called by the
  // staff-major walk): clears `go` when a playback write fails, which stops
  // the walk.
  bool (*PlaybackArticulation)(TMiscKernel& run, int measure, int staff, int layer, EXENTRY& entry, bool& go,
                               uint16_t concertKey, bool staffWalk) = nullptr;


  // ---- playback of note marks ----
  // Hidden playback notes for `span` (an entry as long as the notes should
  // sound) into a free layer of the staff's measure, recorded in
  // run.PlaybackLayers; for a tremolo they alternate between the notes of
  // `first` and `second` every `hitLength` EDU. `values` are the playback
  // options as utility 67 reads them. False after its own message when no
  // layer is free.
  bool (*PlayGlissTrill)(TMiscKernel& run, const EXENTRY& entry, const EXENTRY& span, int measure, int staff,
                         const TOptionValues& values, int hitLength, const EXENTRY& first, const EXENTRY& second,
                         int layer) = nullptr;
};


// Installs the one set of seats: the subsystems register theirs when the
// plug-in starts (tests register doubles; the library's reset registers an
// empty set).
void RegisterLaterSubsystems(const LaterSubsystemCalls& calls);
// The set registered last; empty until the first registration.
const LaterSubsystemCalls& LaterSubsystems();
