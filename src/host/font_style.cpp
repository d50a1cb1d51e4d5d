/*
 * Tests each style bit independently, so combined styles add up.
 */
#include "host/font_style.h"

TFontStyles FontStyleToWin(uint16_t style) {
  // Starts empty, so style 0 yields no styles.
  TFontStyles styles;
  if (style & kFontStyleBold) styles << fsBold;
  if (style & kFontStyleItalic) styles << fsItalic;
  if (style & kFontStyleUnderline) styles << fsUnderline;
  if (style & kFontStyleStrikeout) styles << fsStrikeOut;
  return styles;
}
