// Font names and numbers through Finale's UTF-16 font calls, and whether the
// document's music font follows the SMuFL layout.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "host/eu16string.h"

constexpr int kFontNameBufferSize = 256;  // bytes of an 8-bit font name buffer

// Font names travel as 8-bit text in the ANSI code page both ways, so that a
// name read from Finale finds the same font again.
//
// Finale's number of the font with that 8-bit name (up to 255 characters);
// 0 when Finale does not answer.
int16_t FX_FontNameToNum(const char* name);

// The name of Finale's font number into `out` (kFontNameBufferSize bytes).
// False with the empty name when Finale knows no such font (or gives no name
// of up to 511 characters); false with `out` untouched when the name with its
// terminator does not fit.
bool FX_FontNumToName(int16_t number, char* out);

// Whether the music font follows the SMuFL layout; hosts before the version
// word 0x1B000000 have no such fonts.
bool UsingStandardMusicFontLayout();

// Whether font 0 is a SMuFL font: Finale answers from the version word
// 0x1B100000 on; before that its metadata file is looked for under the
// folders named by LOCALAPPDATA, then COMMONPROGRAMFILES.
bool IsSMuFL();

// Whether folder + "/SMuFL/Fonts/" + name + "/" + name + ".json" opens for
// reading (the content is not read). name: up to 512 UTF-16 units.
bool doesJsonExist(const eu16string& folder, const WCHAR* name);

// Finale's name of the MIDI note, with octave ("C4").
std::string NoteString(int note);
