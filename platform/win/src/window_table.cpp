// Windows: the handle table (title, class, id, parent, owner, rectangle,
// styles, procedure), window classes, z-order, and the active, foreground and
// focus windows.
#include <win_standin.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "desktop_internal.h"

namespace {

using win_standin::WindowHandler;
using win_standin::detail::Length16;
using win_standin::detail::Unsupported;
using win_standin::detail::UpperText;

// Keeps simulated windows in a map keyed by handle and applies the Win32 window calls to it.
// Creation adds a record, links it to its parent or the top-level list and sends WM_CREATE;
// destruction sends the closing messages before unlinking and erasing it. Activation and focus
// changes go through Activate and SetFocusInternal, which update shared state and notify the
// windows concerned. Since a message can run a handler that destroys windows, code looks a handle
// up again after sending before it relies on the record.
constexpr uintptr_t kFirstWindow = 0x20000;
// Handles run 0x20000, 0x20004, 0x20008 and so on, all above the desktop's 0x10010, so a created
// window cannot be mistaken for the desktop.
constexpr uintptr_t kWindowStep = 4;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
const HWND kDesktopWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));

// One window's record. The parent link, not the WS_CHILD bit, decides which z-order list holds the
// window and whether its rectangle is relative. Parent and owner are separate relations: a parent
// contains the window, while an owner is destroyed after it and takes over activation from it.
struct Window {
  std::u16string className;
  std::u16string title;
  LONG_PTR id = 0;
  HWND parent = nullptr;  // set for WS_CHILD windows only
  HWND owner = nullptr;   // top-level windows only
  RECT rect{};            // relative to the parent for child windows
  DWORD style = 0;
  DWORD exStyle = 0;
  WNDPROC proc = nullptr;
  WindowHandler handler;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  std::vector<HWND> children;  // z-order, front first
  int menuBarDraws = 0;
  // Set when destruction starts, so a nested DestroyWindow from a handler does not run the
  // sequence twice and activation is not handed to a dying owner.
  bool destroying = false;
};

struct WindowClass {
  std::u16string name;
  WNDPROC proc = nullptr;
};

// The map's nodes do not move, so a Window pointer stays valid while other windows are created,
// and dangles only once its own entry is erased. The vectors give no such promise for their
// iterators.
struct WindowState {
  std::map<HWND, Window> windows;
  std::vector<HWND> topLevel;  // z-order, front first
  std::map<std::u16string, WindowClass> classes;  // by upper-cased name
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND foreground = nullptr;
};

WindowState& State() {
  static WindowState state;
  return state;
}

// Kept outside WindowState so that ResetWindows does not rewind it. A handle saved before a reset
// therefore does not name a window created afterwards.
uintptr_t& NextHandle() {
  static uintptr_t next = kFirstWindow;
  return next;
}

Window* Find(HWND h) {
  auto& windows = State().windows;
  auto it = windows.find(h);
  return it == windows.end() ? nullptr : &it->second;
}

// For API entry points that must report a bad handle through the last error. Internal checks use
// Find, which leaves the last error alone.
Window* FindOrFail(HWND h) {
  Window* w = Find(h);
  if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool IsChildStyle(DWORD style) { return (style & WS_CHILD) != 0; }

// Returns the live list that holds the window, so callers can edit it in place. The answer depends
// on the current parent link; an unknown handle or one without a live parent gets the top-level
// list.
std::vector<HWND>& SiblingsOf(HWND h) {
  Window* w = Find(h);
  if (w != nullptr && w->parent != nullptr) {
    if (Window* p = Find(w->parent)) return p->children;
  }
  return State().topLevel;
}

// Follows parent links only, never owners. A top-level or unknown handle comes back unchanged, so
// callers check validity themselves.
HWND RootOf(HWND h) {
  Window* w = Find(h);
  while (w != nullptr && w->parent != nullptr) {
    h = w->parent;
    w = Find(h);
  }
  return h;
}

// The test is strict: a window is not its own descendant, and owned windows do not count. A null
// or unknown handle gives false, which lets callers pass an empty focus.
bool IsDescendantOf(HWND h, HWND ancestor) {
  for (Window* w = Find(h); w != nullptr && w->parent != nullptr; w = Find(w->parent)) {
    if (w->parent == ancestor) return true;
  }
  return false;
}

// Takes the window out before looking for its new place, so the list never holds it twice. With
// front-to-back order A, B, C, placing A after C first leaves B, C and then gives B, C, A. The
// topmost and non-topmost markers both mean the front here, since no separate topmost band is
// kept.
void PlaceInZOrder(HWND h, HWND insertAfter) {
  auto& siblings = SiblingsOf(h);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
    siblings.insert(siblings.begin(), h);
    return;
  }
  if (insertAfter == HWND_BOTTOM) {
    siblings.push_back(h);
    return;
  }
  auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
  // The reference window is not a sibling, so the front is used as the fallback.
  if (it == siblings.end()) {
    siblings.insert(siblings.begin(), h);
  } else {
    siblings.insert(it + 1, h);
  }
}

// Bridges the plain function pointer that Win32 expects to the handler stored in the record.
// Because it is an ordinary WNDPROC, code that subclasses the window can save it and chain to it
// with CallWindowProcW.
LRESULT HandlerTrampoline(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(h);
  if (w == nullptr || !w->handler) return DefWindowProcW(h, msg, wParam, lParam);
  WindowHandler handler = w->handler;  // the window may die inside the call
  return handler(h, msg, wParam, lParam);
}

void SetFocusInternal(HWND h);

// Makes `h` (a top-level window or null) the active and foreground window,
// with WM_NCACTIVATE and WM_ACTIVATE to the old and the new one.
void Activate(HWND h) {
  auto& s = State();
  const HWND old = s.active;
  // Activating the window that is already active sends no messages, but still brings the
  // foreground into line, since SetForeground can have moved it separately.
  if (old == h) {
    s.foreground = h;
    return;
  }
  // State changes before any message goes out, so a handler asking for the active or foreground
  // window already sees the new one.
  s.active = h;
  s.foreground = h;
  if (h != nullptr) PlaceInZOrder(h, HWND_TOP);
  if (old != nullptr && Find(old) != nullptr) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
  }
  // Looked up again because the handlers of the outgoing window may have destroyed this one.
  if (h != nullptr && Find(h) != nullptr) {
    SendMessageW(h, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  // Focus moves to the window itself only if it is still active after the messages and focus is
  // not already inside it. This keeps a focus that a WM_ACTIVATE handler has just given to a child
  // control.
  if (h != nullptr && s.active == h && s.focus != h && !IsDescendantOf(s.focus, h)) {
    SetFocusInternal(h);
  }
  if (h == nullptr && s.focus != nullptr) SetFocusInternal(nullptr);
}

// The old window hears WM_KILLFOCUS while GetFocus still reports it; the new one hears WM_SETFOCUS
// after the change. Setting the same focus again returns early and sends nothing.
void SetFocusInternal(HWND h) {
  auto& s = State();
  const HWND old = s.focus;
  if (old == h) return;
  if (old != nullptr && Find(old) != nullptr) {
    SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  }
  s.focus = h;
  if (h != nullptr && Find(h) != nullptr) {
    SendMessageW(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
}

// When the active window goes away (hidden or destroyed), its owner takes over.
void HandOnActivation(HWND leaving) {
  auto& s = State();
  // The window was not active, so nobody needs activating. Foreground falls back to the active
  // window, and a focus on or below the leaving window is dropped without messages.
  if (s.active != leaving) {
    if (s.foreground == leaving) s.foreground = s.active;
    if (s.focus == leaving || IsDescendantOf(s.focus, leaving)) s.focus = nullptr;
    return;
  }
  Window* w = Find(leaving);
  HWND next = w != nullptr ? w->owner : nullptr;
  // An owner that is itself being destroyed must not be activated, because it would soon leave a
  // dead handle behind; nothing is activated then.
  if (next != nullptr) {
    Window* o = Find(next);
    if (o == nullptr || o->destroying) next = nullptr;
  }
  Activate(next);
  // Handlers run by Activate may have put focus back into the leaving window, so it is cleared
  // once more.
  if (s.focus == leaving || IsDescendantOf(s.focus, leaving)) s.focus = nullptr;
}

bool TextMatches(LPCWSTR wanted, const std::u16string& actual) {
  return wanted == nullptr || actual == wanted;
}

// Class names compare without regard to case, unlike titles, which TextMatches compares exactly. A
// null name accepts any class. A pointer with no bits above the low 16 is an atom, not text, and
// must not be read as a string.
bool ClassMatches(LPCWSTR wanted, const std::u16string& actual) {
  if (wanted == nullptr) return true;
  if (reinterpret_cast<uintptr_t>(wanted) >> 16 == 0) Unsupported("window class atoms");
  return UpperText(wanted) == UpperText(actual);
}

void DestroyTree(HWND h);

}  // namespace

// ---- Control interface ---------------------------------------------------------

namespace win_standin {

// Replaces the procedure the window had from its class and does not keep it. An empty handler
// leaves the trampoline in place, which then passes messages to DefWindowProcW.
void SetWindowHandler(HWND hwnd, WindowHandler handler) {
  Window* w = Find(hwnd);
  if (w == nullptr) throw std::invalid_argument("SetWindowHandler: not a window");
  w->handler = std::move(handler);
  w->proc = HandlerTrampoline;
}

// Changes the foreground alone: no messages, no z-order change, and the active window stays as it
// was. Null means that no window is in the foreground.
void SetForeground(HWND hwnd) {
  if (hwnd != nullptr && Find(hwnd) == nullptr) throw std::invalid_argument("SetForeground: not a window");
  State().foreground = hwnd;
}

std::vector<HWND> TopLevelWindows() { return State().topLevel; }

int MenuBarDrawCount(HWND hwnd) {
  Window* w = Find(hwnd);
  return w == nullptr ? 0 : w->menuBarDraws;
}

}  // namespace win_standin

namespace win_standin::detail {

void ResetWindows() { State() = WindowState{}; }

bool IsLiveWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return 0;
  // A window with no procedure, such as one whose class was not registered, still gets the default
  // handling.
  WNDPROC proc = w->proc;
  if (proc == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

// Keyboard input goes to the focus window, or to the active window when there is no live focus.
// Both handles are checked against the table, so a stale one is never returned.
HWND KeyboardTarget() {
  auto& s = State();
  if (s.focus != nullptr && Find(s.focus) != nullptr) return s.focus;
  if (s.active != nullptr && Find(s.active) != nullptr) return s.active;
  return nullptr;
}

}  // namespace win_standin::detail

// ---- Classes ----------------------------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* lpWndClass) {
  if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (lpWndClass->cbClsExtra != 0 || lpWndClass->cbWndExtra != 0) Unsupported("class or window extra bytes");
  auto& classes = State().classes;
  // The upper-cased key makes names differing only in case collide, while the record keeps the
  // spelling given at registration for GetClassNameW.
  const std::u16string key = UpperText(lpWndClass->lpszClassName);
  if (classes.count(key) != 0) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  classes[key] = WindowClass{lpWndClass->lpszClassName, lpWndClass->lpfnWndProc};
  return static_cast<ATOM>(0xC000 + classes.size());
}

// Existing windows are unaffected, because creation copied the class name and procedure into each
// record.
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE /*hInstance*/) {
  if (lpClassName == nullptr || State().classes.erase(UpperText(lpClassName)) == 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  return TRUE;
}

// ---- Creation and destruction ------------------------------------------------------

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                     int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam) {
  if (lpClassName == nullptr) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (reinterpret_cast<uintptr_t>(lpClassName) >> 16 == 0) Unsupported("window class atoms");
  auto& s = State();
  Window w;
  w.className = lpClassName;
  if (lpWindowName != nullptr) w.title = lpWindowName;
  w.style = dwStyle;
  w.exStyle = dwExStyle;
  w.instance = hInstance;
  // An unregistered class is not an error: the window is created with the name as given and no
  // procedure. A registered one supplies its own spelling, so creating "button" after registering
  // "Button" reports "Button".
  auto cls = s.classes.find(UpperText(lpClassName));
  if (cls != s.classes.end()) {
    w.className = cls->second.name;
    w.proc = cls->second.proc;
  }
  // The desktop has no record in the table, so it is turned into null, which leaves a top-level
  // window without an owner.
  if (hWndParent == kDesktopWindow) hWndParent = nullptr;
  if (IsChildStyle(dwStyle)) {
    if (Find(hWndParent) == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    w.parent = hWndParent;
    // For a child window the menu argument carries the control id, so it is not checked as a menu.
    w.id = static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(hMenu));
  } else {
    if (hWndParent != nullptr) {
      if (Find(hWndParent) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      // Owners are top-level windows, so when a child control is passed its root becomes the
      // owner.
      w.owner = RootOf(hWndParent);
    }
    if (hMenu != nullptr && !IsMenu(hMenu)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return nullptr;
    }
    w.menu = hMenu;
  }
  // X alone decides whether the position defaults, and nWidth alone decides the size. With X as
  // CW_USEDEFAULT and Y as 50 the window sits at 0, 0; with both defaulted the rectangle is 0, 0,
  // 640, 480.
  const int x = X == CW_USEDEFAULT ? 0 : X;
  const int y = X == CW_USEDEFAULT ? 0 : Y;
  const int cx = nWidth == CW_USEDEFAULT ? kDefaultWidth : nWidth;
  const int cy = nWidth == CW_USEDEFAULT ? kDefaultHeight : nHeight;
  w.rect = RECT{x, y, x + cx, y + cy};

  const HWND h = reinterpret_cast<HWND>(NextHandle());
  NextHandle() += kWindowStep;
  const HWND parent = w.parent;
  // The record must be in the table and linked before WM_CREATE, because the procedure may already
  // call window functions on its own handle.
  s.windows.emplace(h, std::move(w));
  if (parent != nullptr) {
    Find(parent)->children.insert(Find(parent)->children.begin(), h);
  } else {
    s.topLevel.insert(s.topLevel.begin(), h);
  }

  // CREATESTRUCTW lists height before width and y before x, so the order of these values matters.
  CREATESTRUCTW cs{lpParam,  hInstance, hMenu, hWndParent, cy, cx, y, x, static_cast<LONG>(dwStyle),
                   lpWindowName, lpClassName, dwExStyle};
  // A result of -1 is the procedure's veto. The half-built window goes through normal destruction,
  // and the error is set afterwards so that handlers run by the teardown cannot overwrite it.
  if (SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return h;
}

namespace {

// The order is owned windows, activation handover, WM_DESTROY, children, WM_NCDESTROY, then
// removal. A parent thus hears WM_DESTROY while its children still exist and WM_NCDESTROY once
// they are gone.
void DestroyTree(HWND h) {
  Window* w = Find(h);
  if (w == nullptr || w->destroying) return;
  w->destroying = true;
  auto& s = State();
  // Owned windows go first, as on Windows.
  std::vector<HWND> owned;
  // Handles are collected first because destroying a window erases from the map being walked.
  for (const auto& [other, ow] : s.windows) {
    if (ow.owner == h && !ow.destroying) owned.push_back(other);
  }
  for (HWND o : owned) DestroyTree(o);
  if (s.active == h || s.focus == h || IsDescendantOf(s.focus, h) || s.foreground == h) HandOnActivation(h);
  SendMessageW(h, WM_DESTROY, 0, 0);
  w = Find(h);
  if (w == nullptr) return;
  // A copy is needed, since each destroyed child removes itself from the parent's list.
  const std::vector<HWND> children = w->children;
  for (HWND c : children) DestroyTree(c);
  SendMessageW(h, WM_NCDESTROY, 0, 0);
  w = Find(h);
  if (w == nullptr) return;
  // The window takes its attached menu with it; a menu replaced earlier through SetMenu is not
  // touched.
  if (w->menu != nullptr) win_standin::detail::DestroyMenuTree(w->menu);
  auto& siblings = SiblingsOf(h);
  // Must run before the erase, because SiblingsOf needs the record to find the right list. Other
  // code relies on child lists holding live handles only.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
  win_standin::detail::KillWindowTimers(h);
  // The last messages may have activated or focused this window again, so remaining references are
  // cleared before the handle dies.
  if (s.focus == h) s.focus = nullptr;
  if (s.active == h) s.active = nullptr;
  if (s.foreground == h) s.foreground = nullptr;
  s.windows.erase(h);
}

}  // namespace

BOOL DestroyWindow(HWND hWnd) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return FALSE;
  // A call from inside the window's own teardown succeeds at once and leaves the work to the outer
  // call.
  if (w->destroying) return TRUE;
  DestroyTree(hWnd);
  return TRUE;
}

BOOL IsWindow(HWND hWnd) { return Find(hWnd) != nullptr ? TRUE : FALSE; }

// ---- Procedures --------------------------------------------------------------------

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hWnd);
  if (w == nullptr) return 0;
  switch (Msg) {
    case WM_SETTEXT:
      w->title = lParam == 0 ? std::u16string() : std::u16string(reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return win_standin::detail::CopyOut16(w->title, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->title.size());
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (lpPrevWndFunc == nullptr) return DefWindowProcW(hWnd, Msg, wParam, lParam);
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

// ---- Texts and classes -------------------------------------------------------------

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return FALSE;
  // The title is written straight into the record without WM_SETTEXT, so the window's procedure
  // does not see the change.
  w->title = lpString == nullptr ? std::u16string() : std::u16string(lpString);
  return TRUE;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
  const std::u16string text = lpString == nullptr ? std::u16string() : win_standin::Widen(lpString);
  return SetWindowTextW(hWnd, text.c_str());
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) {
    if (lpString != nullptr && nMaxCount > 0) lpString[0] = 0;
    return 0;
  }
  return win_standin::detail::CopyOut16(w->title, lpString, nMaxCount);
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) {
    if (lpString != nullptr && nMaxCount > 0) lpString[0] = 0;
    return 0;
  }
  return win_standin::detail::CopyOut8(win_standin::Narrow(w->title), lpString, nMaxCount);
}

int GetWindowTextLengthW(HWND hWnd) {
  Window* w = FindOrFail(hWnd);
  return w == nullptr ? 0 : static_cast<int>(w->title.size());
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  Window* w = FindOrFail(hWnd);
  return w == nullptr ? 0 : win_standin::detail::CopyOut16(w->className, lpClassName, nMaxCount);
}

int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  Window* w = FindOrFail(hWnd);
  return w == nullptr ? 0 : win_standin::detail::CopyOut8(win_standin::Narrow(w->className), lpClassName, nMaxCount);
}

// ---- Window longs --------------------------------------------------------------------

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return 0;
  switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    // One index serves both relations: the parent for a contained window, otherwise the owner, or
    // null if there is neither.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent != nullptr ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    // The 32-bit value is sign-extended, so a style with the top bit set, such as WS_POPUP, reads
    // back as a negative number in a 64-bit build.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: Unsupported("window long index " + std::to_string(nIndex));
  }
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return 0;
  // Read before the switch changes the field, since the previous value is the result.
  const LONG_PTR old = GetWindowLongPtrW(hWnd, nIndex);
  switch (nIndex) {
    case GWLP_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      break;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
      break;
    case GWLP_HWNDPARENT: {
      if (w->parent != nullptr) Unsupported("GWLP_HWNDPARENT on a child window");
      HWND owner = reinterpret_cast<HWND>(dwNewLong);
      if (owner != nullptr && Find(owner) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      w->owner = owner == nullptr ? nullptr : RootOf(owner);
      break;
    }
    case GWLP_ID:
      w->id = dwNewLong;
      break;
    case GWL_STYLE:
      // Only the stored bits change. Toggling WS_CHILD or WS_VISIBLE here neither relinks the
      // window nor sends messages or moves activation.
      w->style = static_cast<DWORD>(dwNewLong);
      break;
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(dwNewLong);
      break;
    case GWLP_USERDATA:
      w->userData = dwNewLong;
      break;
    default:
      Unsupported("window long index " + std::to_string(nIndex));
  }
  // Zero can be a genuine previous value, so the last error is cleared to let callers tell it from
  // a failure.
  SetLastError(ERROR_SUCCESS);
  return old;
}

LONG GetWindowLongW(HWND hWnd, int nIndex) {
  if (nIndex == GWLP_WNDPROC || nIndex == GWLP_HINSTANCE || nIndex == GWLP_HWNDPARENT) {
    Unsupported("GetWindowLongW of a pointer-sized value");
  }
  // Only the low 32 bits survive, which matters for user data that holds a pointer.
  return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
}

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  if (nIndex == GWLP_WNDPROC || nIndex == GWLP_HINSTANCE || nIndex == GWLP_HWNDPARENT) {
    Unsupported("SetWindowLongW of a pointer-sized value");
  }
  return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

// ---- Geometry, visibility --------------------------------------------------------------

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr || lpRect == nullptr) return FALSE;
  RECT r = w->rect;
  // Each ancestor adds its own origin, turning parent-relative into screen coordinates. A child at
  // 10, 20 inside a top-level window at 100, 100 starts at 110, 120.
  for (Window* p = Find(w->parent); p != nullptr; p = Find(p->parent)) {
    r.left += p->rect.left;
    r.right += p->rect.left;
    r.top += p->rect.top;
    r.bottom += p->rect.top;
  }
  *lpRect = r;
  return TRUE;
}

// No frame or caption is subtracted, so the client area has the full window size, moved to the
// origin.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr || lpRect == nullptr) return FALSE;
  *lpRect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return FALSE;
  // The move comes first and keeps the size; resizing then measures from the new corner. From 0,
  // 0, 640, 480, a call with 10, 20, 100, 50 gives 10, 20, 650, 500 and then 10, 20, 110, 70.
  if ((uFlags & SWP_NOMOVE) == 0) {
    const LONG width = w->rect.right - w->rect.left;
    const LONG height = w->rect.bottom - w->rect.top;
    w->rect = RECT{X, Y, X + width, Y + height};
  }
  if ((uFlags & SWP_NOSIZE) == 0) {
    w->rect.right = w->rect.left + cx;
    w->rect.bottom = w->rect.top + cy;
  }
  if ((uFlags & SWP_NOZORDER) == 0) PlaceInZOrder(hWnd, hWndInsertAfter);
  if ((uFlags & SWP_SHOWWINDOW) != 0) w->style |= WS_VISIBLE;
  if ((uFlags & SWP_HIDEWINDOW) != 0) {
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    HandOnActivation(hWnd);
  }
  if ((uFlags & SWP_NOACTIVATE) == 0 && w->parent == nullptr && (w->style & WS_VISIBLE) != 0) Activate(hWnd);
  // Activation sends messages, so the window may be gone; the position message then has no
  // recipient, and the call still succeeds.
  w = Find(hWnd);
  if (w == nullptr) return TRUE;
  WINDOWPOS pos{hWnd, hWndInsertAfter, static_cast<int>(w->rect.left), static_cast<int>(w->rect.top),
                static_cast<int>(w->rect.right - w->rect.left), static_cast<int>(w->rect.bottom - w->rect.top),
                uFlags};
  SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL /*bRepaint*/) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL BringWindowToTop(HWND hWnd) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return FALSE;
  // A visible top-level window is brought up by activating it. Children and hidden windows only
  // change place among their siblings.
  if (w->parent == nullptr && (w->style & WS_VISIBLE) != 0) {
    Activate(hWnd);
  } else {
    PlaceInZOrder(hWnd, HWND_TOP);
  }
  return TRUE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return FALSE;
  // Taken before any change, because the result is the earlier visibility rather than success, and
  // WM_SHOWWINDOW is sent only when visibility really changes.
  const BOOL wasVisible = (w->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
  switch (nCmdShow) {
    case SW_HIDE:
      w->style &= ~static_cast<DWORD>(WS_VISIBLE);
      if (wasVisible) SendMessageW(hWnd, WM_SHOWWINDOW, FALSE, 0);
      HandOnActivation(hWnd);
      break;
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_SHOW:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      w->style |= WS_VISIBLE;
      if (!wasVisible) SendMessageW(hWnd, WM_SHOWWINDOW, TRUE, 0);
      // The WM_SHOWWINDOW handler may have destroyed or reparented the window, so it is looked up
      // again. Child windows are shown without activation.
      if (Window* again = Find(hWnd); again != nullptr && again->parent == nullptr) Activate(hWnd);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      // Minimizing commands only make the window visible here; its rectangle and the activation
      // stay as they are.
      w->style |= WS_VISIBLE;
      if (!wasVisible) SendMessageW(hWnd, WM_SHOWWINDOW, TRUE, 0);
      break;
    default:
      Unsupported("ShowWindow command " + std::to_string(nCmdShow));
  }
  return wasVisible;
}

// A window counts as visible only if it and every ancestor have WS_VISIBLE, so a shown child in a
// hidden parent gives FALSE.
BOOL IsWindowVisible(HWND hWnd) {
  for (Window* w = Find(hWnd); w != nullptr; w = Find(w->parent)) {
    if ((w->style & WS_VISIBLE) == 0) return FALSE;
    if (w->parent == nullptr) return TRUE;
  }
  return FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return FALSE;
  const BOOL wasDisabled = (w->style & WS_DISABLED) != 0 ? TRUE : FALSE;
  if (bEnable) {
    w->style &= ~static_cast<DWORD>(WS_DISABLED);
  } else {
    w->style |= WS_DISABLED;
  }
  // WM_ENABLE is sent only on a real change: enabling a disabled window compares TRUE with FALSE
  // and sends it, while enabling an enabled one compares FALSE with FALSE and does not.
  if (wasDisabled != (bEnable ? FALSE : TRUE)) SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
  Window* w = Find(hWnd);
  return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* /*lpRect*/, BOOL /*bErase*/) {
  return hWnd == nullptr || Find(hWnd) != nullptr ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) { return Find(hWnd) != nullptr ? TRUE : FALSE; }

// ---- Relations -----------------------------------------------------------------------

HWND GetParent(HWND hWnd) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return nullptr;
  if (w->parent != nullptr) return w->parent;
  // An owner is reported only for WS_POPUP windows; another owned top-level window gets null here,
  // though GetWindow with GW_OWNER still returns its owner.
  return (w->style & WS_POPUP) != 0 ? w->owner : nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  Window* w = FindOrFail(hWndChild);
  if (w == nullptr) return nullptr;
  if (hWndNewParent == kDesktopWindow) hWndNewParent = nullptr;
  // Refusing the window itself and its descendants keeps the parent chain free of loops, which the
  // upward walks need in order to end.
  if (hWndNewParent != nullptr && (Find(hWndNewParent) == nullptr || hWndNewParent == hWndChild ||
                                   IsDescendantOf(hWndNewParent, hWndChild))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const HWND old = w->parent;
  // The old list must be fetched before the parent link changes, because SiblingsOf follows that
  // link.
  auto& oldSiblings = SiblingsOf(hWndChild);
  oldSiblings.erase(std::remove(oldSiblings.begin(), oldSiblings.end(), hWndChild), oldSiblings.end());
  w->parent = hWndNewParent;
  if (hWndNewParent != nullptr) {
    w->owner = nullptr;
    Find(hWndNewParent)->children.insert(Find(hWndNewParent)->children.begin(), hWndChild);
  } else {
    State().topLevel.insert(State().topLevel.begin(), hWndChild);
  }
  // A former top-level window reports the desktop as its old parent, so null is left to mean
  // failure.
  return old != nullptr ? old : kDesktopWindow;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  Window* w = FindOrFail(hwnd);
  if (w == nullptr) return nullptr;
  switch (gaFlags) {
    case GA_PARENT: return w->parent != nullptr ? w->parent : kDesktopWindow;
    case GA_ROOT: return RootOf(hwnd);
    case GA_ROOTOWNER: {
      HWND h = RootOf(hwnd);
      // Alternates between climbing to the root and stepping to its owner, so a control in an
      // owned dialog leads to the main window behind it.
      for (Window* r = Find(h); r != nullptr && r->owner != nullptr; r = Find(h)) h = RootOf(r->owner);
      return h;
    }
    default: Unsupported("GetAncestor flag " + std::to_string(gaFlags));
  }
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return nullptr;
  if (uCmd == GW_OWNER) return w->owner;
  if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  const auto& siblings = SiblingsOf(hWnd);
  if (siblings.empty()) return nullptr;
  auto it = std::find(siblings.begin(), siblings.end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() || it == siblings.end() ? nullptr : *(it - 1);
    default: Unsupported("GetWindow command " + std::to_string(uCmd));
  }
}

HWND GetDesktopWindow() { return kDesktopWindow; }

BOOL IsChild(HWND hWndParent, HWND hWnd) { return IsDescendantOf(hWnd, hWndParent) ? TRUE : FALSE; }

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
  std::vector<HWND> candidates;
  if (hWndParent == nullptr || hWndParent == kDesktopWindow) {
    candidates = State().topLevel;
  } else {
    Window* p = FindOrFail(hWndParent);
    if (p == nullptr) return nullptr;
    candidates = p->children;
  }
  auto it = candidates.begin();
  // The search resumes just behind the given window, which lets a caller step through all matches
  // by passing back the last result. A handle missing from the list ends the search with null.
  if (hWndChildAfter != nullptr) {
    it = std::find(candidates.begin(), candidates.end(), hWndChildAfter);
    if (it == candidates.end()) return nullptr;
    ++it;
  }
  for (; it != candidates.end(); ++it) {
    const Window* w = Find(*it);
    if (w != nullptr && ClassMatches(lpszClass, w->className) && TextMatches(lpszWindow, w->title)) return *it;
  }
  // Finding nothing is not an error, so any earlier error code is cleared.
  SetLastError(ERROR_SUCCESS);
  return nullptr;
}

HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow) {
  const std::u16string cls = lpszClass == nullptr ? std::u16string() : win_standin::Widen(lpszClass);
  const std::u16string title = lpszWindow == nullptr ? std::u16string() : win_standin::Widen(lpszWindow);
  // Null must stay null because it means any name, whereas an empty title would match only windows
  // without a title.
  return FindWindowExW(hWndParent, hWndChildAfter, lpszClass == nullptr ? nullptr : cls.c_str(),
                       lpszWindow == nullptr ? nullptr : title.c_str());
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  Window* p = FindOrFail(hDlg);
  if (p == nullptr) return nullptr;
  // Looks at direct children only, front first, so with duplicate ids the frontmost one wins.
  for (HWND c : p->children) {
    if (Find(c)->id == nIDDlgItem) return c;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  Window* w = FindOrFail(hWnd);
  return w == nullptr || w->parent == nullptr ? 0 : static_cast<int>(w->id);
}

// ---- Foreground, activation, focus --------------------------------------------------------

HWND GetForegroundWindow() { return State().foreground; }

BOOL SetForegroundWindow(HWND hWnd) {
  if (FindOrFail(hWnd) == nullptr) return FALSE;
  // A child handle activates the top-level window that contains it.
  Activate(RootOf(hWnd));
  return TRUE;
}

HWND GetActiveWindow() { return State().active; }

HWND SetActiveWindow(HWND hWnd) {
  if (hWnd != nullptr && FindOrFail(hWnd) == nullptr) return nullptr;
  const HWND old = State().active;
  Activate(hWnd == nullptr ? nullptr : RootOf(hWnd));
  return old;
}

HWND GetFocus() { return State().focus; }

HWND SetFocus(HWND hWnd) {
  auto& s = State();
  // Saved before activation, which can itself move the focus to the new root.
  const HWND old = s.focus;
  if (hWnd == nullptr) {
    SetFocusInternal(nullptr);
    return old;
  }
  if (FindOrFail(hWnd) == nullptr) return nullptr;
  const HWND root = RootOf(hWnd);
  // Activation comes first because it may give focus to the root; the requested window then
  // receives it last and keeps it.
  if (s.active != root) Activate(root);
  SetFocusInternal(hWnd);
  return old;
}

// ---- Menu bar link (the menus live in menus.cpp) --------------------------------------------

HMENU GetMenu(HWND hWnd) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr || w->parent != nullptr) return nullptr;
  // The menu may have been destroyed separately, so a dead handle is dropped here instead of being
  // returned.
  if (w->menu != nullptr && !IsMenu(w->menu)) w->menu = nullptr;
  return w->menu;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return FALSE;
  if (w->parent != nullptr) Unsupported("SetMenu on a child window");
  if (hMenu != nullptr && !IsMenu(hMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The previous menu is detached but not destroyed, so it remains the caller's to free.
  w->menu = hMenu;
  return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) {
  Window* w = FindOrFail(hWnd);
  if (w == nullptr) return FALSE;
  // Nothing is painted; the count is what MenuBarDrawCount reports.
  ++w->menuBarDraws;
  return TRUE;
}
