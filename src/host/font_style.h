// The window-system style set of a host font style.
#pragma once

#include <vcl.h>

#include <cstdint>

// Host font style bits (0x40, the absolute-size bit, has no window-system
// counterpart).
constexpr uint16_t kFontStyleBold = 0x01;
constexpr uint16_t kFontStyleItalic = 0x02;
constexpr uint16_t kFontStyleUnderline = 0x04;
constexpr uint16_t kFontStyleStrikeout = 0x20;

// Bold, italic, underline and strikeout as the host style sets them.
TFontStyles FontStyleToWin(uint16_t style);
