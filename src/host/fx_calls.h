// The program's call layer for Finale's functions. Every FX_ function that
// <finale_plugin.h> declares is defined here: it resolves Finale's export of
// the same name on each call (GetProcAddress on the main module) and passes
// the call on; a name Finale does not export counts as a failed call (0, null
// or nothing). Edit blocks are counted on the way through, so that the
// program can close every block it opened.
#pragma once

#include <finale_plugin.h>

#include "host/host_globals.h"

// Host.FinaleEditDepth counts the edit blocks opened through
// FX_StartFinaleEdit(_UTF16) and not yet closed through FX_EndFinaleEdit.
// Both start functions raise it before they pass the call on, even when
// Finale lacks the function or refuses.

// Closes every edit block the program opened: FX_EndFinaleEdit until the
// depth is 0.
void FX_EndAllFinaleEdit();

// The program accepts every host version.
bool FinaleVersionOK(int version);
