/*
 * Holds the one Tools object; resetting assigns it a default-constructed value.
 */
#include "tools/tools_state.h"

ToolsState Tools;

void ToolsState::Reset() { *this = ToolsState{}; }
