#include "support/plugin_started.h"

#include <finale_standin.h>

#include "engine/tool_seats.h"
#include "frame/globals.h"
#include "tools/seat_table.h"

namespace qdbench {

void PluginStartedOnTheDocument() {
  hMainWindow = finale_standin::MainWindow();
  RegisterToolSeats(ToolSeatTable());
  language = 0;
  FinVersion = finale_standin::kDefaultHostVersion;
  FinaleVersion = 2014;
  _DocRegion = finale_standin::DocumentRegion();
  finale_standin::SetSelection(finale_standin::DocumentRegion());
}

}  // namespace qdbench
