// The offset of punctuation after word extensions, which New Spacing sets
// before Finale spaces the notes. It is a pass of Word Extensions (utility
// 62) and is defined with that tool (tools/lyrics/word_extensions.cpp);
// other tool groups reach it through this declaration.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

#include "forms/dialog_field.h"

// Word Extensions' first page ('W') over the region with these option
// values and "Do only the offset, nothing else" on: 1 when it changed
// something.
int16_t OffsetWordExtensionPunctuation(const EREGION& region, const TOptionValues& values);
