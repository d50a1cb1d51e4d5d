// The window-system style set of a host font style.
#pragma once

#include <finale_plugin.h>  // the host font style bits kFontStyle...
#include <vcl.h>

#include <cstdint>

// Bold, italic, underline and strikeout as the host style sets them.
TFontStyles FontStyleToWin(uint16_t style);
