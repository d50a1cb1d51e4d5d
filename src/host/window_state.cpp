/*
 * Answers questions about what Finale shows by asking the host or by reading the main window's
 * title and menu bar. Nothing is cached here, so each answer reflects the moment of the call. The
 * three document window queries go through CurrentWindowInfo and turn a failed query into null or
 * 0.
 */
#include "host/window_state.h"

#include <finale_plugin.h>

#include <array>
#include <string_view>

#include "host/fx_records.h"
#include "host/host_globals.h"

namespace {

constexpr int kTitleCapacity = 256;      // main window title, terminator included
constexpr int kMenuTextCapacity = 100;   // top-level menu title, terminator included
constexpr int kShowTransposedSetting = -2;  // cmper of the 'ot12' record
constexpr int kSettingSize = 12;

// Titles of the mass-editing tool's menu in Finale's languages; the last is
// the Japanese host's title in code page 932.
constexpr std::array<std::string_view, 6> kMassMoverMenuMarks = {
    "Mass", "Mover", "wegen", "ltre", "ssa", "\x83\x75\x83\x8D\x83\x62\x83\x4E"};

// Finale's description of the current document window, if it gives one.
bool CurrentWindowInfo(EXDocWindow25& info) {
  // Cleared first, because callers pass an uninitialised structure.
  info = EXDocWindow25{};
  return FX_GetCurrentWindowInfo(&info, kVersionCurrent) != 0;
}

}  // namespace

bool FinaleFileChanged(std::string& remembered) {
  // The zeroed buffer makes a failed title read count as an empty title.
  std::array<char, kTitleCapacity> title{};
  GetWindowTextA(Host.hMainWindow, title.data(), kTitleCapacity);
  title.back() = '\0';
  std::string current(title.data());
  // Compared before remembered is overwritten. An empty remembered text therefore reports a change
  // on the first call, unless the title is empty too.
  const bool changed = current != remembered;
  remembered = std::move(current);
  return changed;
}

bool FX_GetShowTransposed() {
  EDTOther12 setting{};
  if (!fx_loadother(kTagShowTransposed, kShowTransposedSetting, 0, &setting, kSettingSize)) return false;
  // The setting is on when either of the first two bytes is set, whichever of them carries the
  // value.
  return setting.bytes[0] != 0 || setting.bytes[1] != 0;
}

bool QD_GetShowLayer(int layer) { return FX_GetShowLayer(static_cast<int16_t>(layer), kVersionCurrent) != 0; }

HWND _FX_GetDocumentWindow(HWND /*window*/) {
  EXDocWindow25 info;
  return CurrentWindowInfo(info) ? info.window : nullptr;
}

int16_t _FX_IsPageView(HWND /*window*/) {
  EXDocWindow25 info;
  return CurrentWindowInfo(info) ? info.pageView : int16_t{0};
}

int16_t _FX_GetCurrentPage(HWND /*window*/) {
  EXDocWindow25 info;
  // The page number is used only in page view; in scroll view the field is ignored and the answer
  // is 0.
  if (!CurrentWindowInfo(info) || info.pageView == 0) return 0;
  return info.currentPage;
}

bool DetectIfSelectionExists() {
  EREGION selection{};
  EREGION document{};
  // Only the selection is used; the second region is there because the call fills both.
  FX_GetCurERegions(&selection, &document, kVersionCurrent);
  return selection.start.measure > 0;
}

bool DetectIfMassMoverToolSelected() {
  HMENU menuBar = GetMenu(Host.hMainWindow);
  if (menuBar == nullptr) return false;
  const int count = GetMenuItemCount(menuBar);
  // Starts at 1 to pass over the first menu, whose title is not compared.
  for (int position = 1; position < count; ++position) {
    std::array<char, kMenuTextCapacity> text{};
    GetMenuStringA(menuBar, static_cast<UINT>(position), text.data(), kMenuTextCapacity, MF_BYPOSITION);
    text.back() = '\0';
    const std::string_view title(text.data());
    for (std::string_view mark : kMassMoverMenuMarks) {
      // A mark may stand anywhere in the title, but its case must match, so a title containing
      // "Mass" is found and one with "mass" is not.
      if (title.find(mark) != std::string_view::npos) return true;
    }
  }
  return false;
}

// The two flags make Windows ignore the zero position and size, so only the z-order changes.
void ShowFinale(HWND window) { SetWindowPos(Host.hMainWindow, window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
