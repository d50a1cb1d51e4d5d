/*
 * Fills the host globals and the selection the tools work from; the score must be built first,
 * since its region is read at this call.
 */
#include "support/plugin_started.h"

#include <finale_standin.h>

#include "engine/tool_seats.h"
#include "frame/globals.h"
#include "tools/seat_table.h"

namespace qdbench {

void PluginStartedOnTheDocument() {
  Host.hMainWindow = finale_standin::MainWindow();
  RegisterToolSeats(ToolSeatTable());
  Host.language = 0;
  Host.FinVersion = finale_standin::kDefaultHostVersion;
  Host.FinaleVersion = 2014;
  Host._DocRegion = finale_standin::DocumentRegion();
  finale_standin::SetSelection(finale_standin::DocumentRegion());
}

}  // namespace qdbench
