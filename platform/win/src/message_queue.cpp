// The thread's message queue: posted messages and typed keys in arrival
// order. SendMessageW calls the receiver at once; everything else waits for
// Pump (or PeekMessageW).
#include <win_standin.h>

#include <deque>
#include <map>
#include <variant>

#include "desktop_internal.h"

namespace {

using win_standin::detail::KeyEvent;

// A pump that keeps finding new work after this many items is a loop that
// feeds itself; failing beats hanging the test run.
constexpr size_t kPumpLimit = 100000;

using QueueItem = std::variant<MSG, KeyEvent>;

// Quit is a flag beside the queue, not an item in it, so PeekMessageW can report WM_QUIT after
// everything else that matches.
struct QueueState {
  std::deque<QueueItem> queue;
  bool quitPosted = false;
  int quitCode = 0;
};

QueueState& State() {
  static QueueState state;
  return state;
}

// Pump hooks belong to the other stand-ins and outlive Reset.
struct PumpHooks {
  std::map<int, std::function<void()>> hooks;
  int nextId = 1;
};

PumpHooks& Hooks() {
  static PumpHooks hooks;
  return hooks;
}

// Runs a copy of the hooks in order of id, so a hook may add or remove hooks without disturbing
// the loop. A hook added during a round waits for the next round, and one removed during it still
// runs this time.
void RunPumpHooks() {
  std::vector<std::function<void()>> hooks;
  for (const auto& [id, fn] : Hooks().hooks) hooks.push_back(fn);
  for (auto& fn : hooks) fn();
}

// A range of 0 to 0 means no filter; otherwise both ends are included.
bool InRange(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

// A null hWnd accepts messages for every window, and also those posted to no window.
bool Matches(const MSG& msg, HWND hWnd, UINT min, UINT max) {
  if (hWnd != nullptr && msg.hwnd != hWnd) return false;
  return InRange(msg.message, min, max);
}

void Deliver(const QueueItem& item) {
  if (const MSG* msg = std::get_if<MSG>(&item)) {
    // A message posted to no window has no receiver, so Pump drops it.
    if (msg->hwnd != nullptr) DispatchMessageW(msg);
    return;
  }
  // The standard loop: translate (the character comes next), then dispatch.
  const auto delivered = win_standin::detail::DeliverKeyEvent(std::get<KeyEvent>(item));
  // Empty when the key was swallowed: there is then nothing to translate or dispatch.
  if (!delivered) return;
  TranslateMessage(&*delivered);
  DispatchMessageW(&*delivered);
}

}  // namespace

namespace win_standin {

// The hooks run before every item and once more before the queue is found empty, so work posted by
// a hook keeps the pump going. The quit flag is not looked at here.
void Pump() {
  size_t delivered = 0;
  for (;;) {
    RunPumpHooks();
    auto& queue = State().queue;
    if (queue.empty()) break;
    const QueueItem item = queue.front();
    // Must come before Deliver: translating a key puts its character at the front of the queue,
    // and a later pop would remove that character in place of the key.
    queue.pop_front();
    Deliver(item);
    // The throw comes after item 100001 has been delivered.
    if (++delivered > kPumpLimit) throw std::logic_error("stand-in: Pump never ran dry (a message loop feeds itself)");
  }
}

int OnPump(std::function<void()> hook) {
  auto& h = Hooks();
  // Ids start at 1 and are not reused, so removing the same id twice can't hit a newer hook.
  const int id = h.nextId++;
  h.hooks[id] = std::move(hook);
  return id;
}

void RemovePumpHook(int id) { Hooks().hooks.erase(id); }

size_t PendingQueueItems() { return State().queue.size(); }

}  // namespace win_standin

namespace win_standin::detail {

void ResetMessageQueue() { State() = QueueState{}; }

void QueueKeyEvent(const KeyEvent& event) { State().queue.emplace_back(event); }

// Goes to the front, so the character of a key comes ahead of everything already waiting.
void QueueNext(const MSG& msg) { State().queue.emplace_front(msg); }

}  // namespace win_standin::detail

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return win_standin::detail::CallWindowProcedure(hWnd, Msg, wParam, lParam);
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed and makes a message for the thread itself; any other handle must be a
  // live window when the message is posted.
  if (hWnd != nullptr && !win_standin::detail::IsLiveWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const POINT pt{};
  // The time is that of posting, not of delivery, and the cursor position is always zero.
  State().queue.emplace_back(MSG{hWnd, Msg, wParam, lParam, static_cast<DWORD>(win_standin::detail::Now()), pt});
  return TRUE;
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (lpMsg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((wRemoveMsg & ~static_cast<UINT>(PM_REMOVE)) != 0) {
    win_standin::detail::Unsupported("PeekMessageW flags " + std::to_string(wRemoveMsg));
  }
  auto& queue = State().queue;
  // i moves on only past an item that does not match. After an erase the next item has slid into
  // the same slot.
  for (size_t i = 0; i < queue.size();) {
    if (const MSG* msg = std::get_if<MSG>(&queue[i])) {
      if (!Matches(*msg, hWnd, wMsgFilterMin, wMsgFilterMax)) {
        ++i;
        continue;
      }
      *lpMsg = *msg;
      if (wRemoveMsg == PM_REMOVE) queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
      return TRUE;
    }
    const KeyEvent key = std::get<KeyEvent>(queue[i]);
    // The preview lets the filter be tested without delivering the key, so a key that does not
    // match stays in the queue untouched.
    const MSG preview = win_standin::detail::PreviewKeyEvent(key);
    if (!Matches(preview, hWnd, wMsgFilterMin, wMsgFilterMax)) {
      ++i;
      continue;
    }
    if (wRemoveMsg != PM_REMOVE) {
      *lpMsg = preview;
      return TRUE;
    }
    // Removing a key runs it through the hooks; a swallowed key is gone.
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
    const auto delivered = win_standin::detail::DeliverKeyEvent(key);
    // The delivered message is tested against the filter again. A key that was swallowed or no
    // longer matches has already left the queue, and the scan goes on.
    if (delivered && Matches(*delivered, hWnd, wMsgFilterMin, wMsgFilterMax)) {
      *lpMsg = *delivered;
      return TRUE;
    }
  }
  // Reached only when no queued item matched. The flag is cleared only with PM_REMOVE, so a plain
  // peek reports the same quit again.
  if (State().quitPosted && InRange(WM_QUIT, wMsgFilterMin, wMsgFilterMax)) {
    *lpMsg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(State().quitCode), 0, 0, POINT{}};
    if (wRemoveMsg == PM_REMOVE) State().quitPosted = false;
    return TRUE;
  }
  return FALSE;
}

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!PeekMessageW(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE)) {
    // A null lpMsg ends up here as well, since PeekMessageW refuses it with FALSE.
    win_standin::detail::Unsupported("GetMessageW on an empty queue (it would wait forever)");
  }
  // Tests the message and not the flag, so a WM_QUIT sent through PostMessageW also ends the
  // caller's loop.
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr) return FALSE;
  const auto character = win_standin::detail::CharacterMessageOf(*lpMsg);
  if (!character) return FALSE;
  // Queued rather than sent, so the caller's DispatchMessageW handles the key message before the
  // character is fetched.
  win_standin::detail::QueueNext(*character);
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
  if (lpMsg == nullptr || lpMsg->hwnd == nullptr) return 0;
  // A timer message with a nonzero lParam carries the address of its callback, which is called in
  // place of the window procedure. That value must therefore be a real TIMERPROC.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, static_cast<DWORD>(win_standin::detail::Now()));
    return 0;
  }
  return win_standin::detail::CallWindowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// A second call before the quit has been read replaces the exit code; it does not queue another
// quit.
void PostQuitMessage(int nExitCode) {
  State().quitPosted = true;
  State().quitCode = nExitCode;
}
