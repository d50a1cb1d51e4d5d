// The highest number in use for an 'other' record kind.
#pragma once

#include <finale_plugin.h>

// Gallops from `first` in steps of `step` (loading each number, or stepping to
// the next existing record after it), then walks record by record from the
// last number reached. Returns that highest number as a signed 16-bit value,
// 0 when no record exists at `first`. `buffer` receives the records loaded
// and must hold `size` bytes. A step below 1 skips the gallop.
int FindLastItem(EXTAG tag, int size, int step, void* buffer, int first);
