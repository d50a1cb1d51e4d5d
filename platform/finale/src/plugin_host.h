// The plug-in host's side that Finale's main window calls.
#pragma once

#include <windows.h>

#include <optional>

namespace finale_standin::detail {

// The enumeration index of a plug-in item's command id.
std::optional<int16_t> PluginIndexOfCommand(UINT commandId);
// Runs FinaleExtensionInvoke for an item with the current selection and document region.
void InvokePluginItem(int16_t index);

}  // namespace finale_standin::detail
