// Finale's own top-level windows: creation in front, key delivery to the
// window's object, closing, and the log of the keys they did not act on.
#include "host_window.h"

#include "standin_state.h"

#include <win_standin.h>

#include <algorithm>
#include <stdexcept>

namespace finale_standin {
namespace detail {
namespace {

// These bits lie above the virtual key codes, so one number holds key and modifiers: Ctrl+S is
// logged as 0x10053.
constexpr uint32_t kControlHeldFlag = 0x10000;
constexpr uint32_t kAltHeldFlag = 0x20000;

// The high bit means the key is down; the low bit is only the toggle state and is masked out.
bool Held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool IsModifier(uint32_t vk) {
  return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LSHIFT || vk == VK_RSHIFT ||
         vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_LMENU || vk == VK_RMENU;
}

// The key log is left in place, so HostWindowKeys still answers for a window that has closed.
void Forget(HWND hwnd) {
  S().hostWindows.erase(hwnd);
  std::erase(S().hostWindowOrder, hwnd);
}

LRESULT HandleHostWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto found = S().hostWindows.find(hwnd);
  if (found == S().hostWindows.end()) return DefWindowProcW(hwnd, message, wParam, lParam);
  const std::shared_ptr<HostWindow> window = found->second;  // lives on while it closes itself
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const auto vk = static_cast<uint32_t>(wParam);
      if (IsModifier(vk)) return 0;
      const bool ctrl = Held(VK_CONTROL);
      const bool alt = Held(VK_MENU);
      // OnKey may destroy the window, which runs WM_DESTROY and Forget before it returns; nothing
      // after it may rely on the map entry found above.
      if (!window->OnKey(vk, ctrl, alt))
        S().hostWindowKeys[hwnd].push_back((ctrl ? kControlHeldFlag : 0) | (alt ? kAltHeldFlag : 0) | vk);
      return 0;
    }
    case WM_CHAR:
      window->OnCharacter(static_cast<char16_t>(wParam));
      return 0;
    case WM_DESTROY:
      Forget(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void HostWindow::Close() {
  // The IsWindow check makes a second Close do nothing.
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
}

HWND ShowHostWindowObject(const std::u16string& title, std::shared_ptr<HostWindow> window) {
  HWND owner = MainWindow();
  HWND hwnd = CreateWindowExW(0, u"FinaleDialog", title.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 150, 600,
                              400, owner, nullptr, nullptr, nullptr);
  // Must come before the move below, which leaves `window` empty.
  window->handle_ = hwnd;
  S().hostWindows[hwnd] = std::move(window);
  S().hostWindowOrder.push_back(hwnd);
  S().hostWindowKeys[hwnd];  // an empty log from the start
  // Installed after the maps are filled, so the handler finds the window's object from its first
  // message on.
  win_standin::SetWindowHandler(hwnd, HandleHostWindow);
  SetForegroundWindow(hwnd);
  return hwnd;
}

// Any key but Enter and Escape returns false, which gets it logged.
bool MessageWindow::OnKey(uint32_t vk, bool, bool) {
  if (vk != VK_RETURN && vk != VK_ESCAPE) return false;
  Close();
  return true;
}

}  // namespace detail

HWND ShowHostWindow(const std::u16string& title) {
  return detail::ShowHostWindowObject(title, std::make_shared<detail::MessageWindow>());
}

void CloseHostWindow(HWND window) {
  // A handle that is not one of the open host windows is ignored, so no other window can be
  // destroyed here.
  if (detail::S().hostWindows.count(window) != 0 && IsWindow(window)) DestroyWindow(window);
}

std::vector<uint32_t> HostWindowKeys(HWND window) {
  const auto found = detail::S().hostWindowKeys.find(window);
  if (found == detail::S().hostWindowKeys.end())
    throw std::logic_error("stand-in: HostWindowKeys of a window that is not Finale's");
  return found->second;
}

// In order of creation; closed windows drop out.
std::vector<HWND> HostWindows() { return detail::S().hostWindowOrder; }

}  // namespace finale_standin
