// The program's call layer for Finale's functions. Every FX_ function that
// <finale_plugin.h> declares is defined here: it resolves Finale's export of
// the same name on its first use (GetProcAddress on the main module), keeps
// the address in Host.ResolvedHostFunctions and passes the call on; a name
// Finale does not export counts as a failed call (0, null or nothing). Edit blocks are counted on the way through, so that the
// program can close every block it opened.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>

#include "host/host_globals.h"

// Host.FinaleEditDepth counts the edit blocks opened through
// FX_StartFinaleEdit(_UTF16) and not yet closed through FX_EndFinaleEdit.
// Both start functions raise it before they pass the call on, even when
// Finale lacks the function or refuses.

// Closes every edit block the program opened: FX_EndFinaleEdit until the
// depth is 0.
void FX_EndAllFinaleEdit();

// FX_LoadTGF for layers 0 to 3 of a staff list's slot and measure, loaded
// for editing (load option 1, the current version), Finale's function found
// once for the four: frames[layer] is the frame, or null for a layer whose
// bit (1 << layer) is set in `skipped`, one Finale does not give, or every
// layer when Finale lacks the function.
void LoadTGFLayers(int staffList, int slot, int measure, uint32_t skipped, std::array<EXTGF2005a*, 4>& frames);
// FX_FreeTGF (the current version) for every frame that is not null; each is
// set to null.
void FreeTGFLayers(std::array<EXTGF2005a*, 4>& frames);

// Before FX_SaveTGF, FX_InsertEXENTRY and FX_DeleteEXENTRY are passed on, the
// frame's entries are put in order: note ids unique within each entry (a
// repeated id becomes 0, a new note's, whose id Finale gives when it stores
// the frame), unused note slots zeroed, and,
// while Host.CanAddNoteRecordToRests (host_globals.h) is set, a rest with no note
// record given one (count 1, note flags 0x80000000) and the floating bit.

// Forgets every function resolved so far; each is resolved again at its next
// call. Finale's exports do not change while it runs, but a test that
// withdraws or replaces one needs the call layer to see it (the test and
// benchmark programs call this whenever the stand-in's export table changes).
void ForgetHostFunctions();

// The program accepts every host version.
bool FinaleVersionOK(int version);
