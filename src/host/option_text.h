// Option and menu texts: the hexadecimal text of byte-block settings, menu
// texts cleaned of accelerator marks and shortcuts, and the Mac characters
// of the message tables.
#pragma once

#include <cstddef>
#include <string>

#include "host/eu16string.h"

// Two upper-case hexadecimal digits per byte, most significant first, no
// separators: n bytes give exactly 2n characters.
std::string DataToHex(const void* bytes, int n);
// Fills n bytes of out from pairs of hexadecimal digits (either case); a
// pair that is no number, or is missing because the text is short, gives 0;
// a single remaining digit is read alone.
void HexToData(const std::string& text, void* out, int n);

// Menu text without "&" marks and without what follows a backspace
// (code 8, up to 99 characters); with cutTab, also without the tab and the
// shortcut behind it (up to 255 characters).
std::string clean(std::string text, bool cutTab);
eu16string clean(eu16string text, bool cutTab);

// Replaces, in place, the Mac Roman umlauts and sharp s that the message
// tables carry by their Windows-1252 characters; returns text.
char* toWin(char* text);
