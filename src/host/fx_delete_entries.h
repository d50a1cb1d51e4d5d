// Deleting entries from a loaded frame without letting Finale respell the
// notes that remain.
#pragma once

#include <finale_plugin.h>

// Deletes `count` entries from index `first` with Finale's FX_DeleteEXENTRY,
// then gives every remaining note whose level Finale changed its level and
// alteration from before the deletion back (a note whose level Finale left
// alone keeps Finale's alteration). Returns whether FX_DeleteEXENTRY succeeded.
bool FX_DeleteEXENTRY_PreservingEnharmonics(EXTGF2005a* frame, int first, int count);
