// The vocabulary of settings names: utility u keeps its options dialog values
// under "QD2" + CodeNames[u] (+ the variant digit above variant 1).
#pragma once

#include "forms/names_unicode.h"

extern const char* const CodeNames[kUtilityCount];
