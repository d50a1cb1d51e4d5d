// The default from and to lists of the character-set conversion (utility 30).
#pragma once

#include <windows.h>

extern const WCHAR kConversionFromList[];
extern const WCHAR kConversionToList[];
constexpr int kConversionListLength = 102;
