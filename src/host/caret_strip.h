// Caret stripping: removes the inline formatting commands of a host text
// ('^' name '(' argument ')') and keeps the few facts tools need from them.
//
// A text is rewritten in place and never grows. Line feeds and carriage
// returns become one blank each; ^flat(..) becomes 'b' and ^sharp(..) '#';
// every other command vanishes. While no plain character has been copied
// yet, the argument of a font, size or effects command is captured into the
// program-wide buffers of Host (each truncated to its capacity, terminator
// included). The size and font buffers change only when such a leading
// command is met, so callers may put a default there before stripping.
#pragma once

#include <cstdint>

#include "host/eu16string.h"
#include "host/host_globals.h"

// Style bits of icaretefx.
constexpr int32_t kCaretEffectBold = 1;
constexpr int32_t kCaretEffectItalic = 2;
constexpr int32_t kCaretEffectUnderline = 4;

// The buffers are Host's (host_globals.h): ucaretsize, caretfont, caretsize,
// caretefx and icaretefx.

// Strips a zero-terminated 16-bit text in place; captures into ucaretsize.
void txt_strip_carets(unsigned short* text);
// Strips a zero-terminated 8-bit text in place; empties caretefx and
// icaretefx first, then captures into caretfont, caretsize and caretefx.
void txt_strip_carets(char* text);
// Strips s with the 16-bit stripper (s ends at its first zero unit after).
void txt_strip_carets(eu16string& s);
