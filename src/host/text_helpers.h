// Small text helpers shared across subsystems: walking separated lists,
// converting eu16string to the class library's strings, copies of
// zero-terminated 16-bit texts, and the width of a character in a host font.
#pragma once

#include <windows.h>
#include <vcl.h>

#include <string>

#include "host/eu16string.h"
#include "host/host_globals.h"

// Takes the characters before the first separator off text, together with
// that separator; a text without the separator is taken whole.
AnsiString FirstWord(AnsiString& text, char separator);

// Units up to the first zero unit, converted through the ANSI code page
// (characters it lacks become '?').
AnsiString eu16stringToAnsiString(const eu16string& text);
// The same units up to the first zero unit, as the class library's text.
UnicodeString ToUnicodeStringIfWindows(const eu16string& text);

// Copies at most n - 1 units and always terminates inside the n units of
// destination (n >= 1).
void strcpyu16(unsigned short* destination, const unsigned short* source, int n);
// Copies up to source's terminator and terminates; a null source gives "".
// destination must hold the whole source.
void cpyeUniChar16towchar(WCHAR* destination, const unsigned short* source);

// Width of a character (its low 8 bits) of host font number `font` at
// `size`; see OldGetCharWidth.
int QDGetCharWidth(unsigned long character, int font, int size);
// The three accidentals '#', 'b', 'n' have fixed widths per music font
// family (Maestro, Petrucci, other), scaled from size 24; any other
// character is measured on the open options dialog's canvas, 10 without one.
int OldGetCharWidth(char character, int font, int size);

// OldGetCharWidth measures on Host.MeasuringCanvas (host_globals.h).

// The rule of OldGetCharWidth for a known font name (UTF-8) and canvas
// (null when no options dialog is open). Sets the canvas font.
int CharWidthInFont(const std::string& fontName, char character, int size, TCanvas* canvas);
