// Titles of the utilities: menu items and options dialog captions.
#pragma once

#include <windows.h>

#include "forms/utility_ids.h"  // kUtilityCount: utilities 0 to 88, entry 89 is null

// [language][variant - 1][utility]. Variant 1 has a title for every utility
// 0 to 88; variant 2 only where a variant 2 exists (empty texts for the other
// utilities 1 to 19, null from 21 on).
extern const WCHAR* const NamesUnicode[2][2][kUtilityCount];
