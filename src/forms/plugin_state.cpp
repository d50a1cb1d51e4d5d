/*
 * Holds the shared Plugin object; Reset overwrites its pointers without freeing anything.
 */
#include "forms/plugin_state.h"

PluginState Plugin;

void PluginState::Reset() { *this = PluginState{}; }
