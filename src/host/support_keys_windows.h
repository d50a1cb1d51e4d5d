// The support library's second half (prefix pFTX_): the split of a duration
// into a plain value, dots and a remainder; the modifier keys and Esc as a bit
// set; the collapse of a dialog to its caption bar and its restore; the
// library's settings and its font annotations (never loaded). Result codes are
// the kFtx... values of support_layout.h.
#pragma once

#include <windows.h>

#include <cstdint>

#include "host/support_layout.h"

struct FTX_EDUDESCRIPTION {
  int32_t baseValue = 0;  // largest plain value that fits, in EDU (8192 .. 32), 0 when none
  int16_t baseClass = 0;  // 1 for 8192 ... 9 for 32; 0 when none
  int16_t dotCount = 0;
  int32_t remainder = 0;  // EDU left after the value and its dots
};

// The memory of one collapsible window (zero when its dialog is created).
struct FTX_TOGGLEINFOSTORAGE {
  HWND hCollapsed = nullptr;  // the window the stored size belongs to
  int16_t collapsed = 0;      // 1 while that window is collapsed
  int32_t savedWidth = 0;
  int32_t savedHeight = 0;
};

// The library's settings as pVARNOLIX_GetGlobals hands them out.
struct FTX_VARNOLIXGLOBALS {
  int16_t recordSize = 0;  // 8, 12 or 16, set by the caller
  int16_t allowSecondMonitor = 0;
  int16_t ulWhenNeeded = 0;
  int16_t userLanguage = 0;
  int16_t returnFocusToFinale = 0;
  int16_t collapseUnfocused = 0;
  int16_t translucency = 0;
  int16_t translucencyPercent = 0;
};

struct FTX_FANRECORD {
  uint8_t bytes[28] = {};
};
static_assert(sizeof(FTX_FANRECORD) == 28);

// Bits of pFTX_KeyPressed.
constexpr int32_t kFtxCtrlAlone = 0x01;
constexpr int32_t kFtxShiftAlone = 0x12;
constexpr int32_t kFtxAltAlone = 0x04;
constexpr int32_t kFtxCtrlShift = 0x08;
constexpr int32_t kFtxEscape = 0x20;

// 4 for a duration below 0 or above 16383, 2 for a null record, 13 when size
// is not sizeof(FTX_EDUDESCRIPTION) (nothing written), else 0 and filled.
int16_t pFTX_SplitEDU(long duration, FTX_EDUDESCRIPTION* description, long size);
// Shift, Ctrl, Alt and Esc from GetKeyState (bit 0x80 = held).
int32_t pFTX_KeyPressed();
// Collapses (restore 0) or restores a window; acts only when act is non-zero
// (the library's own collapse setting is always off).
int16_t pFTX_ToggleWindowSize(HWND window, short restore, FTX_TOGGLEINFOSTORAGE* storage, short act);
int16_t pFTX_ReturnFocusToFinale();
int16_t pFTX_NonFocusCollapse();
int16_t pVARNOLIX_GetGlobals(FTX_VARNOLIXGLOBALS* globals);
// Font annotations are never loaded: always 3, the record untouched.
int16_t pFTX_GetFANSlotInfo(short font, unsigned long slot, FTX_FANRECORD* record, short size);
