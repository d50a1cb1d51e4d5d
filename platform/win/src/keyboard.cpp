// The keyboard: keys typed with keybd_event (or by the user through the
// control interface) wait in the message queue; when delivered they update the
// key-state table, pass the WH_KEYBOARD hook chain and, unless swallowed,
// reach the focus window as WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/UP with Alt).
#include <win_standin.h>

#include <array>
#include <vector>

#include "desktop_internal.h"

namespace {

using win_standin::detail::KeyEvent;
using win_standin::detail::Unsupported;

// Keeps a key table and a hook list in one process-wide state and turns queued key events into
// messages. Typing functions only queue an event; the table changes when DeliverKeyEvent takes it,
// and the message is then built from the updated table and shown to the hooks before it goes to a
// window. SetKeyDown and SetKeyboardState write the table directly, with no event or hook. A hook
// removed while a procedure runs is only marked, so CallNextHookEx can still find its place, and
// is erased once none runs.
constexpr BYTE kDownBit = 0x80;
constexpr BYTE kToggleBit = 0x01;
// As a SHORT this is -128, so a test for a negative value succeeds too.
constexpr uint16_t kHeldState = 0xFF80;  // GetKeyState of a held key: 0x8000 and 0x80 both set
constexpr LPARAM kRepeatOne = 1;
constexpr int kScanShift = 16;
constexpr LPARAM kExtendedBit = LPARAM{1} << 24;
constexpr LPARAM kAltBit = LPARAM{1} << 29;
constexpr LPARAM kPreviousDownBit = LPARAM{1} << 30;
constexpr LPARAM kReleaseBit = LPARAM{1} << 31;
constexpr uintptr_t kFirstHook = 0x40000;
constexpr DWORD kSupportedKeyFlags = KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP;

struct Hook {
  HHOOK handle;
  HOOKPROC proc;
  bool removed = false;
};

struct KeyboardState {
  std::array<BYTE, 256> keys{};
  std::vector<Hook> hooks;          // newest first
  std::vector<HHOOK> running;       // hooks whose procedure is executing, innermost last
  DWORD hookFailure = ERROR_SUCCESS;
  ULONG_PTR extraInfo = 0;          // of the key delivered last
};

KeyboardState& State() {
  static KeyboardState state;
  return state;
}

uintptr_t& NextHook() {
  // Kept outside KeyboardState, so a reset does not rewind it and a handle from before the reset
  // does not match a later hook.
  static uintptr_t next = kFirstHook;
  return next;
}

bool IsDown(BYTE vk) { return (State().keys[vk] & kDownBit) != 0; }

void SetDown(BYTE vk, bool down) {
  auto& keys = State().keys;
  if (down) {
    // Each press flips the toggle bit, a repeated press too: 0x00 becomes 0x81, and a second press
    // without a release makes it 0x80.
    keys[vk] = static_cast<BYTE>((keys[vk] | kDownBit) ^ kToggleBit);
  } else {
    // The toggle bit outlives the release: 0x81 becomes 0x01.
    keys[vk] = static_cast<BYTE>(keys[vk] & ~kDownBit);
  }
}

// The generic modifier follows its left and right keys, and a generic press
// counts as the left key.
void ApplyKey(BYTE vk, bool down) {
  struct Sides {
    BYTE generic, left, right;
  };
  constexpr Sides kSides[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                              {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                              {VK_MENU, VK_LMENU, VK_RMENU}};
  auto& keys = State().keys;
  for (const auto& s : kSides) {
    if (vk == s.generic) {
      SetDown(s.generic, down);
      // The left key takes over only the down bit; its toggle bit changes only when it is pressed
      // by its own code.
      keys[s.left] = static_cast<BYTE>(down ? (keys[s.left] | kDownBit) : (keys[s.left] & ~kDownBit));
      return;
    }
    if (vk == s.left || vk == s.right) {
      SetDown(vk, down);
      // With both Shift keys held, releasing the left one leaves the generic key down until the
      // right one is released too.
      const bool any = IsDown(s.left) || IsDown(s.right);
      keys[s.generic] = static_cast<BYTE>(any ? (keys[s.generic] | kDownBit) : (keys[s.generic] & ~kDownBit));
      return;
    }
  }
  SetDown(vk, down);
}

// The keystroke message and its lParam, from the key-state table as it stands.
MSG MakeMessage(const KeyEvent& e, bool previousDown) {
  const bool alt = IsDown(VK_MENU);
  const bool ctrl = IsDown(VK_CONTROL);
  const bool isAltKey = e.vk == VK_MENU || e.vk == VK_LMENU || e.vk == VK_RMENU;
  // Releasing Alt has already cleared it in the table at delivery, so the last term is what still
  // makes that release a system key. Ctrl held turns all of these back into ordinary keys.
  const bool system = !ctrl && (alt || e.vk == VK_F10 || (isAltKey && e.up));
  LPARAM lParam = kRepeatOne | (static_cast<LPARAM>(e.scan) << kScanShift);
  if (e.extended) lParam |= kExtendedBit;
  if (alt) lParam |= kAltBit;
  // A release always reports the key as down before. For scan code 0x1E with no Alt, a first press
  // gives 0x001E0001 and the release 0xC01E0001.
  if (e.up || previousDown) lParam |= kPreviousDownBit;
  if (e.up) lParam |= kReleaseBit;
  UINT message = 0;
  if (system) {
    message = e.up ? WM_SYSKEYUP : WM_SYSKEYDOWN;
  } else {
    message = e.up ? WM_KEYUP : WM_KEYDOWN;
  }
  return MSG{win_standin::detail::KeyboardTarget(), message, e.vk, lParam,
             static_cast<DWORD>(win_standin::detail::Now()), POINT{}};
}

size_t PositionOf(HHOOK h) {
  const auto& hooks = State().hooks;
  for (size_t i = 0; i < hooks.size(); ++i) {
    if (hooks[i].handle == h) return i;
  }
  // The list size stands for "not found"; callers compare against it.
  return hooks.size();
}

// Calls the first live hook at or after `start`; 0 when the chain ends.
LRESULT CallChainFrom(size_t start, int code, WPARAM wParam, LPARAM lParam) {
  auto& s = State();
  for (size_t i = start; i < s.hooks.size(); ++i) {
    if (s.hooks[i].removed) continue;
    // A copy, because the procedure may install a hook, which can move the vector's elements while
    // it runs.
    const Hook hook = s.hooks[i];
    s.running.push_back(hook.handle);
    // Pops the handle even if the procedure throws; a handle left behind would stop
    // DropRemovedHooks from ever erasing.
    struct PopGuard {
      ~PopGuard() { State().running.pop_back(); }
    } guard;
    // Only this one hook is called here. Older ones run only if its procedure calls
    // CallNextHookEx.
    return hook.proc(code, wParam, lParam);
  }
  return 0;
}

void DropRemovedHooks() {
  auto& s = State();
  // Hooks can nest, so erasing waits until the outermost procedure has returned.
  if (!s.running.empty()) return;
  std::erase_if(s.hooks, [](const Hook& h) { return h.removed; });
}

}  // namespace

namespace win_standin {

void PressKey(BYTE vk) { detail::QueueKeyEvent(KeyEvent{vk, detail::ScanCodeOf(vk), false, detail::IsExtendedKey(vk)}); }
void ReleaseKey(BYTE vk) { detail::QueueKeyEvent(KeyEvent{vk, detail::ScanCodeOf(vk), true, detail::IsExtendedKey(vk)}); }

void TypeKey(BYTE vk) {
  PressKey(vk);
  ReleaseKey(vk);
}

// Goes through ApplyKey, so left, right and generic modifiers stay in step and a press flips the
// toggle bit.
void SetKeyDown(BYTE vk, bool down) { ApplyKey(vk, down); }
void SetHookFailure(DWORD error) { State().hookFailure = error; }

size_t InstalledHookCount() {
  size_t n = 0;
  for (const auto& h : State().hooks) n += h.removed ? 0 : 1;
  return n;
}

}  // namespace win_standin

namespace win_standin::detail {

void ResetKeyboard() { State() = KeyboardState{}; }

std::optional<MSG> DeliverKeyEvent(const KeyEvent& event) {
  // Set before the hooks run, so a hook procedure can already read it with GetMessageExtraInfo.
  State().extraInfo = event.extraInfo;
  // Must be read before ApplyKey marks the key as down, or every press would look like a repeat.
  const bool previousDown = IsDown(event.vk);
  ApplyKey(event.vk, !event.up);
  const MSG msg = MakeMessage(event, previousDown);
  // The hooks see the key even when no window has the focus; any nonzero answer swallows it.
  const LRESULT swallowed = CallChainFrom(0, HC_ACTION, event.vk, msg.lParam);
  DropRemovedHooks();
  if (swallowed != 0 || msg.hwnd == nullptr) return std::nullopt;
  MSG out = msg;
  out.hwnd = KeyboardTarget();  // a hook may have moved the focus
  if (out.hwnd == nullptr) return std::nullopt;
  return out;
}

// Reads the table without applying the event, and runs no hook.
MSG PreviewKeyEvent(const KeyEvent& event) { return MakeMessage(event, IsDown(event.vk)); }

std::optional<MSG> CharacterMessageOf(const MSG& keyMessage) {
  if (keyMessage.message != WM_KEYDOWN && keyMessage.message != WM_SYSKEYDOWN) return std::nullopt;
  const bool ctrl = IsDown(VK_CONTROL);
  const bool alt = IsDown(VK_MENU);
  if (ctrl && alt) return std::nullopt;  // the US layout has no AltGr characters
  // Caps Lock counts by its toggle bit, not by whether it is held.
  const auto ch = CharacterOfKey(static_cast<BYTE>(keyMessage.wParam), IsDown(VK_SHIFT), ctrl,
                                 (State().keys[VK_CAPITAL] & kToggleBit) != 0);
  if (!ch) return std::nullopt;
  MSG out = keyMessage;
  out.message = keyMessage.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  out.wParam = *ch;
  return out;
}

}  // namespace win_standin::detail

HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId) {
  if (idHook != WH_KEYBOARD) Unsupported("hook type " + std::to_string(idHook));
  auto& s = State();
  // Checked ahead of the arguments, so a failure set with SetHookFailure wins over any argument
  // error and lasts until it is set back or reset.
  if (s.hookFailure != ERROR_SUCCESS) {
    SetLastError(s.hookFailure);
    return nullptr;
  }
  if (lpfn == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (dwThreadId == 0 && hmod == nullptr) {
    SetLastError(ERROR_HOOK_NEEDS_HMOD);
    return nullptr;
  }
  if (dwThreadId != 0 && dwThreadId != GetCurrentThreadId()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const HHOOK h = reinterpret_cast<HHOOK>(NextHook());
  NextHook() += 4;
  // Inserted at the front, so the newest hook is called first.
  s.hooks.insert(s.hooks.begin(), Hook{h, lpfn});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
  auto& s = State();
  const size_t pos = PositionOf(hhk);
  // A marked hook may still be in the list, so removing it twice fails like an unknown handle.
  if (pos == s.hooks.size() || s.hooks[pos].removed) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  s.hooks[pos].removed = true;
  DropRemovedHooks();
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
  auto& s = State();
  // The chain continues after the hook that is running (the handle argument
  // is only a fallback, as on Windows where it is ignored).
  const HHOOK current = s.running.empty() ? hhk : s.running.back();
  const size_t pos = PositionOf(current);
  if (pos == s.hooks.size()) return 0;
  // With hooks C, B, A and B running, its position is 1 and the chain goes on at 2 with A. The
  // position is looked up by handle each time, so a hook installed meanwhile at the front does no
  // harm.
  return CallChainFrom(pos + 1, nCode, wParam, lParam);
}

void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo) {
  if ((dwFlags & ~kSupportedKeyFlags) != 0) Unsupported("keybd_event flags " + std::to_string(dwFlags));
  win_standin::detail::QueueKeyEvent(KeyEvent{bVk, bScan, (dwFlags & KEYEVENTF_KEYUP) != 0,
                                              (dwFlags & KEYEVENTF_EXTENDEDKEY) != 0, dwExtraInfo});
}

LPARAM GetMessageExtraInfo() { return static_cast<LPARAM>(State().extraInfo); }

SHORT GetKeyState(int nVirtKey) {
  if (nVirtKey < 0 || nVirtKey > 255) return 0;
  const BYTE k = State().keys[static_cast<size_t>(nVirtKey)];
  // A held key with its toggle on (0x81) gives 0xFF81; once released (0x01) it gives 1.
  const uint16_t held = (k & kDownBit) != 0 ? kHeldState : 0;
  return static_cast<SHORT>(held | (k & kToggleBit));
}

SHORT GetAsyncKeyState(int vKey) {
  if (vKey < 0 || vKey > 255) return 0;
  // Reports only whether the key is held; the toggle bit is left out.
  return static_cast<SHORT>((State().keys[static_cast<size_t>(vKey)] & kDownBit) != 0 ? kHeldState : 0);
}

BOOL GetKeyboardState(PBYTE lpKeyState) {
  if (lpKeyState == nullptr) return FALSE;
  // The caller's buffer must have room for all 256 entries.
  std::copy(State().keys.begin(), State().keys.end(), lpKeyState);
  return TRUE;
}

BOOL SetKeyboardState(PBYTE lpKeyState) {
  if (lpKeyState == nullptr) return FALSE;
  // Copies the bytes as given, without matching generic modifiers to their left and right keys.
  std::copy_n(lpKeyState, State().keys.size(), State().keys.begin());
  return TRUE;
}
