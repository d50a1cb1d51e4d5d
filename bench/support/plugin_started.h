// The state the plug-in has once Finale has loaded it and the benchmark's
// score is open, set without the menus, the hook and the timer a real start
// installs.
#pragma once

namespace qdbench {

// Finale's main window, the seat table registered, English, the current host
// version (Finale 2014), and the whole document as the region and selection.
void PluginStartedOnTheDocument();

}  // namespace qdbench
