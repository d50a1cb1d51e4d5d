/*
 * Splits durations into a plain value with dots, reads the modifier keys, collapses and restores
 * windows, and hands out constant settings. The collapse keeps its state in the caller's
 * FTX_TOGGLEINFOSTORAGE, so the restore must be given the same storage as the collapse before it.
 */
#include "host/support_keys_windows.h"

namespace {

constexpr long kLongestSplitDuration = 0x3FFF;
constexpr int32_t kLargestPlainValue = 8192;
constexpr int32_t kSmallestPlainValue = 32;
constexpr SHORT kKeyHeld = 0x80;

// The library's settings: all off for the whole run.
constexpr FTX_VARNOLIXGLOBALS kSettings{};

bool Held(int vk) { return (GetKeyState(vk) & kKeyHeld) != 0; }

int16_t Collapse(HWND window, FTX_TOGGLEINFOSTORAGE& storage) {
  if (!IsWindow(window)) {
    storage.hCollapsed = nullptr;
    return kFtxWindowMismatch;
  }
  // Collapsing twice must not measure again: the caption-bar height would replace the saved
  // height, and the full size would be lost.
  if (storage.hCollapsed == window && storage.collapsed == 1) return kFtxOk;
  RECT rect{};
  GetWindowRect(window, &rect);
  storage.hCollapsed = window;
  storage.savedWidth = rect.right - rect.left;
  storage.savedHeight = rect.bottom - rect.top;
  storage.collapsed = 1;
  const int captionHeight = 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYSIZE);
  SetWindowPos(window, nullptr, 0, 0, storage.savedWidth, captionHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOOWNERZORDER);
  // With wParam 0 the caption is drawn as inactive; the activation itself does not change.
  SendMessageW(window, WM_NCACTIVATE, 0, 0);
  return kFtxOk;
}

int16_t Restore(HWND window, FTX_TOGGLEINFOSTORAGE& storage) {
  if (storage.hCollapsed == nullptr || storage.hCollapsed != window || !IsWindow(window)) return kFtxWindowMismatch;
  if (storage.collapsed == 0) return kFtxOk;
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_LAYERED));
  SetWindowPos(window, nullptr, 0, 0, storage.savedWidth, storage.savedHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOCOPYBITS | SWP_NOOWNERZORDER);
  // hCollapsed stays set, so a second restore of this window ends at the collapsed test with
  // kFtxOk.
  storage.collapsed = 0;
  return kFtxOk;
}

}  // namespace

int16_t pFTX_SplitEDU(long duration, FTX_EDUDESCRIPTION* description, long size) {
  if (duration < 0 || duration > kLongestSplitDuration) return kFtxOutOfRange;
  if (description == nullptr) return kFtxNullArgument;
  if (size != static_cast<long>(sizeof(FTX_EDUDESCRIPTION))) return kFtxWrongSize;
  *description = FTX_EDUDESCRIPTION{};
  int32_t rest = static_cast<int32_t>(duration);
  int16_t baseClass = 1;
  // The largest plain value that fits wins. 1600 passes over 8192, 4096 and 2048 and takes 1024 as
  // class 4, leaving 576. A duration below 32 matches nothing and becomes the remainder whole.
  for (int32_t value = kLargestPlainValue; value >= kSmallestPlainValue; value /= 2, ++baseClass) {
    if (value > rest) continue;
    description->baseValue = value;
    description->baseClass = baseClass;
    rest -= value;
    // Each dot adds half of the one before, so the loop stops at the first half that does not fit.
    // After 1024, the 576 left takes 512 as one dot; 256 exceeds the last 64, which becomes the
    // remainder.
    for (int32_t half = value / 2; half > 0 && rest >= half; half /= 2) {
      ++description->dotCount;
      rest -= half;
    }
    break;
  }
  description->remainder = rest;
  return kFtxOk;
}

int32_t pFTX_KeyPressed() {
  const bool shift = Held(VK_SHIFT);
  const bool ctrl = Held(VK_CONTROL);
  const bool alt = Held(VK_MENU);
  // Alt together with Shift or Ctrl matches none of the cases and leaves the modifier bits at 0.
  // Esc is added to whatever the modifiers gave.
  int32_t bits = 0;
  if (shift && !ctrl && !alt) bits = kFtxShiftAlone;
  if (ctrl && !shift && !alt) bits = kFtxCtrlAlone;
  if (alt && !shift && !ctrl) bits = kFtxAltAlone;
  if (ctrl && shift && !alt) bits = kFtxCtrlShift;
  if (Held(VK_ESCAPE)) bits |= kFtxEscape;
  return bits;
}

int16_t pFTX_ToggleWindowSize(HWND window, short restore, FTX_TOGGLEINFOSTORAGE* storage, short act) {
  if (window == nullptr || storage == nullptr) return kFtxNullArgument;
  if (act == 0 && kSettings.collapseUnfocused == 0) return kFtxOk;
  return restore != 0 ? Restore(window, *storage) : Collapse(window, *storage);
}

int16_t pFTX_ReturnFocusToFinale() { return kSettings.returnFocusToFinale; }

int16_t pFTX_NonFocusCollapse() { return kSettings.collapseUnfocused; }

int16_t pVARNOLIX_GetGlobals(FTX_VARNOLIXGLOBALS* globals) {
  if (globals == nullptr) return kFtxNullArgument;
  // recordSize says how much of the struct the caller owns, so fields beyond it are not written: 8
  // ends after userLanguage, 12 after collapseUnfocused.
  const int16_t size = globals->recordSize;
  if (size != 8 && size != 12 && size != 16) return kFtxWrongSize;
  globals->allowSecondMonitor = kSettings.allowSecondMonitor;
  globals->ulWhenNeeded = kSettings.ulWhenNeeded;
  globals->userLanguage = kSettings.userLanguage;
  if (size >= 12) {
    globals->returnFocusToFinale = kSettings.returnFocusToFinale;
    globals->collapseUnfocused = kSettings.collapseUnfocused;
  }
  if (size == 16) {
    globals->translucency = kSettings.translucency;
    globals->translucencyPercent = kSettings.translucencyPercent;
  }
  return kFtxOk;
}

int16_t pFTX_GetFANSlotInfo(short, unsigned long, FTX_FANRECORD*, short) { return kFtxUnknownSelector; }
