/*
 * Holds the single function table the frame calls through. Services() returns a reference to it,
 * so a later registration also shows through references taken earlier.
 */
#include "frame/frame_services.h"

#include "engine/misc_kernel.h"
#include "forms/action_options.h"
#include "forms/dact_opt.h"
#include "tools/seat_table.h"

FrameServices LibraryServices() {
  return {.runUtilityCommand = &RunUtilityCommand,
          .actionOptions = &ActionOptions,
          .pressOptionsDialogGo = &PressOptionsDialogGo,
          .dialogSeatOf = &DialogSeatOf};
}

namespace {
FrameServices registered = LibraryServices();
}

void RegisterFrameServices(const FrameServices& services) { registered = services; }

const FrameServices& Services() { return registered; }
