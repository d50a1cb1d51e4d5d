// What Finale does with the keys that reach its main window: Ctrl+P prints,
// Ctrl+W closes the document, F10 walks the menus with the arrow keys. Keys it
// does not react to go back to the main window's own handling.
#include "host_window.h"
#include "standin_state.h"

#include <algorithm>

namespace finale_standin {
namespace detail {
namespace {

// The host's year from the version word the plug-in was started with: its
// high byte counts years from 2025 (0x19), wrapping at 256. Before any start
// (a plug-in driven directly by a test) the host is taken for an old one.
constexpr uint32_t kYearOffset = 0xE7000000;
constexpr int kFirstYear = 2025;
constexpr int kYearWithoutStart = 1998;
constexpr int kYearOfLongerFileMenu = 2008;  // one more item above Import in the File menu

constexpr size_t kImportDownsBefore2008 = 14;
constexpr size_t kImportDownsFrom2008 = 15;
constexpr size_t kAudioDowns = 10;

int HostYear() {
  if (!S().hostVersion) return kYearWithoutStart;
  return kFirstYear + static_cast<int>(((*S().hostVersion + kYearOffset) >> 24) & 0xFFu);
}

bool Held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The Down arrows of a walk "[Right] Down x n Right Enter", if it is one.
std::optional<size_t> FileSubmenuDowns(const std::vector<uint8_t>& keys) {
  auto it = keys.begin();
  if (it != keys.end() && *it == VK_RIGHT) ++it;  // past the document window's menu
  const auto downsEnd = std::find_if(it, keys.end(), [](uint8_t k) { return k != VK_DOWN; });
  const auto downs = static_cast<size_t>(downsEnd - it);
  const std::vector<uint8_t> tail(downsEnd, keys.end());
  if (downs == 0 || tail != std::vector<uint8_t>{VK_RIGHT, VK_RETURN}) return std::nullopt;
  return downs;
}

void FinishWalk(std::vector<uint8_t> keys) {
  const auto downs = FileSubmenuDowns(keys);
  const size_t importDowns = HostYear() >= kYearOfLongerFileMenu ? kImportDownsFrom2008 : kImportDownsBefore2008;
  if (downs == importDowns) {
    ShowImportDialog();
  } else if (downs == kAudioDowns && CurrentOrNull()) {
    ShowAudioDialog();
  } else {
    S().menuWalks.push_back(std::move(keys));
  }
}

// A key while a menu walk is open: arrows move, Enter chooses, Escape or F10
// leaves the menus, any other key ends the walk where it is.
void WalkKey(uint32_t vk) {
  std::vector<uint8_t>& keys = *S().menuWalk;
  if (vk == VK_ESCAPE || vk == VK_F10) {
    S().menuWalk.reset();
    return;
  }
  keys.push_back(static_cast<uint8_t>(vk));
  if (vk == VK_RIGHT || vk == VK_DOWN || vk == VK_LEFT || vk == VK_UP) return;
  std::vector<uint8_t> finished = std::move(keys);
  S().menuWalk.reset();
  FinishWalk(std::move(finished));
}

bool IsModifier(uint32_t vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU; }

}  // namespace

bool ReactToMainWindowKey(UINT message, uint32_t vk) {
  if (IsModifier(vk)) return false;
  if (S().menuWalk) {
    WalkKey(vk);
    return true;
  }
  if (message == WM_SYSKEYDOWN) {
    if (vk != VK_F10 || Held(VK_CONTROL) || Held(VK_MENU) || Held(VK_SHIFT)) return false;
    S().menuWalk.emplace();
    return true;
  }
  if (!Held(VK_CONTROL) || Held(VK_MENU) || !CurrentOrNull()) return false;
  if (vk == 'P') {
    ShowPrintDialog();
    return true;
  }
  if (vk == 'W') {
    CloseCurrentDocumentAsked();
    return true;
  }
  return false;
}

}  // namespace detail

const std::vector<std::vector<uint8_t>>& MenuWalks() { return detail::S().menuWalks; }

}  // namespace finale_standin
