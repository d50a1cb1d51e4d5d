// Typed keys, region selection and the few Finale commands that are reached
// through its user interface rather than through a function of its own.
#include "engine/keystrokes.h"

#include <windows.h>

#include "engine/misc_kernel.h"
#include "forms/dact_opt.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "host/window_state.h"

namespace {

// Shift-state bits in the high byte of VkKeyScanW's answer.
constexpr int kShiftStateShift = 1;
constexpr int kShiftStateControl = 2;
constexpr int kShiftStateAlt = 4;
constexpr SHORT kNoKeyForCharacter = -1;

// Finale's menu commands that show the page view and the scroll view.
constexpr int32_t kMenuPageView = 10601;
constexpr int32_t kMenuScrollView = 10602;
constexpr int kFirstYearWithViewCommands = 2004;

BYTE ScanCodeOf(WORD character) { return LOBYTE(LOWORD(OemKeyScan(character))); }

void Press(uint8_t vk, BYTE scan) { keybd_event(vk, scan, 0, 0); }
void Release(uint8_t vk, BYTE scan) { keybd_event(vk, scan, KEYEVENTF_KEYUP, 0); }

// The modifier keys in the order they are pressed and released.
struct Modifier {
  int bit;
  uint8_t vk;
};
constexpr Modifier kModifiers[] = {
    {kShiftStateShift, kVkShift}, {kShiftStateControl, kVkControl}, {kShiftStateAlt, kVkAlt}};

void SelectAndRedraw(const EREGION& region) {
  FX_SetCurERegion(&region, kVersionCurrent);
  FX_RedrawMusic(&region, kVersionCurrent);
}

bool IsSet(const EMUSICPOINT& point) { return point.slot >= 1; }

}  // namespace

void key(char ch) {
  const auto code = static_cast<unsigned char>(ch);
  const SHORT found = VkKeyScanW(static_cast<WCHAR>(code));
  // A character the layout cannot type has no shift state: it is sent as the
  // bare key the system answered, without holding every modifier at once.
  const int shiftState = found == kNoKeyForCharacter ? 0 : HIBYTE(static_cast<WORD>(found));
  const auto vk = LOBYTE(static_cast<WORD>(found));
  const BYTE scan = ScanCodeOf(code);

  const auto held = [&](const Modifier& m) {
    if ((shiftState & m.bit) == 0) return false;
    return !(m.vk == kVkShift && ch == 'A');  // Finale receives the key of a lowercase a
  };
  for (const Modifier& m : kModifiers)
    if (held(m)) down(m.vk);
  Press(vk, scan);
  Release(vk, scan);
  for (const Modifier& m : kModifiers)
    if (held(m)) up(m.vk);
}

void down(uint8_t vk) { Press(vk, ScanCodeOf(vk)); }
void up(uint8_t vk) { Release(vk, ScanCodeOf(vk)); }

void vkey(uint8_t vk) {
  Press(vk, vk);
  Release(vk, vk);
}

void menukey(char ch) {
  down(kVkAlt);
  key(ch);
  up(kVkAlt);
}

void ctrlkey(char ch) {
  down(kVkControl);
  key(ch);
  up(kVkControl);
}

void keystring(const AnsiString& text) {
  for (char ch : text.str()) key(ch);
}

void FX_SelectRegionSetTo(int slot, const EREGION& region) {
  if (slot > 0) SelectAndRedraw(region);
}

void HardRedraw() {
  if (Host.FinaleVersion >= kFirstYearWithViewCommands) {
    const bool pageView = _FX_IsPageView(Host.hMainWindow) != 0;
    FX_ExecuteMenuItem(pageView ? kMenuScrollView : kMenuPageView, kVersionCurrent);
    FX_ExecuteMenuItem(pageView ? kMenuPageView : kMenuScrollView, kVersionCurrent);
  } else {
    ctrlkey('e');
    ctrlkey('e');
  }
}

void TMiscKernel::FX_SelectRegion(const EMUSICPOINT& point, int16_t endMeasure, bool /*flag*/, int16_t endSlot) {
  if (!IsSet(point)) return;
  EREGION region{};
  region.start = point;
  region.start.position = 0;
  region.end = point;
  region.end.measure = endMeasure;
  region.end.position = kEndOfMeasure;
  if (endSlot != 0) region.end.slot = endSlot;
  SelectAndRedraw(region);
}

void TMiscKernel::FX_Copy(const EMUSICPOINT& source, int16_t endMeasure, const EMUSICPOINT& /*destination*/, bool,
                          int, bool, bool) {
  if (!IsSet(source)) return;
  SetFocus(Host.hMainWindow);
  FX_SelectRegion(source, endMeasure, false, 0);
  ctrlkey('c');
}

void TMiscKernel::FX_Clear(const EMUSICPOINT& /*source*/, int16_t endMeasure, const EMUSICPOINT& destination, bool,
                           int, bool, bool) {
  if (!IsSet(destination)) return;
  SetFocus(Host.hMainWindow);
  FX_SelectRegion(destination, endMeasure, false, 0);
  vkey(kVkBackspace);
}

void TMiscKernel::FX_Paste(const EMUSICPOINT& /*source*/, int16_t endMeasure, const EMUSICPOINT& destination, bool,
                           int, bool, bool) {
  if (!IsSet(destination)) return;
  SetFocus(Host.hMainWindow);
  FX_SelectRegion(destination, endMeasure, false, 0);
  ctrlkey('v');
}

void TMiscKernel::SetOKButtonLabel(AnsiString label, bool enabled) {
  if (OptionsDialog == nullptr) return;
  OptionsDialog->OKBtn->SetCaption(UnicodeString(label));
  OptionsDialog->OKBtn->SetEnabled(enabled);
}
