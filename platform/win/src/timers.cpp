// The virtual clock and the timers on it. Time moves only through Advance;
// a timer fires once per interval of virtual time, never inside its own
// handler.
#include <win_standin.h>

#include <algorithm>
#include <vector>

#include "desktop_internal.h"

namespace {

constexpr UINT_PTR kFirstThreadTimer = 0x7F00;
constexpr size_t kAdvanceLimit = 1000000;

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  TIMERPROC proc;
  uint64_t due;
  uint64_t order;  // creation order breaks ties between timers due together
  bool running = false;
};

struct TimerState {
  uint64_t now = 0;
  std::vector<Timer> timers;
  uint64_t nextOrder = 0;
  UINT_PTR nextThreadTimer = kFirstThreadTimer;
};

TimerState& State() {
  static TimerState state;
  return state;
}

Timer* Find(HWND hwnd, UINT_PTR id) {
  for (auto& t : State().timers) {
    if (t.hwnd == hwnd && t.id == id) return &t;
  }
  return nullptr;
}

// The due timer to fire next, or null.
Timer* NextDue(uint64_t until) {
  Timer* best = nullptr;
  for (auto& t : State().timers) {
    if (t.running || t.due > until) continue;
    if (best == nullptr || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  }
  return best;
}

void Fire(Timer& timer) {
  auto& s = State();
  if (timer.due > s.now) s.now = timer.due;
  timer.due = s.now + timer.interval;
  timer.running = true;
  const HWND hwnd = timer.hwnd;
  const UINT_PTR id = timer.id;
  const TIMERPROC proc = timer.proc;
  struct RunningGuard {
    HWND hwnd;
    UINT_PTR id;
    ~RunningGuard() {
      if (Timer* t = Find(hwnd, id)) t->running = false;
    }
  } guard{hwnd, id};
  if (proc != nullptr) {
    proc(hwnd, WM_TIMER, id, static_cast<DWORD>(s.now));
  } else {
    win_standin::detail::CallWindowProcedure(hwnd, WM_TIMER, id, 0);
  }
}

}  // namespace

namespace win_standin {

void Advance(uint32_t ms) {
  auto& s = State();
  const uint64_t target = s.now + ms;
  Pump();
  // A handler that let time pass (a nested Advance) may leave its own timer
  // overdue; it fires once at the next Advance, at the time then current.
  size_t fired = 0;
  while (Timer* t = NextDue(target)) {
    Fire(*t);
    Pump();
    if (++fired > kAdvanceLimit) throw std::logic_error("stand-in: Advance fired more than a million timers");
  }
  if (s.now < target) s.now = target;
  Pump();
}

uint64_t ClockMs() { return State().now; }

}  // namespace win_standin

namespace win_standin::detail {

void ResetTimers() {
  const UINT_PTR next = State().nextThreadTimer;
  State() = TimerState{};
  State().nextThreadTimer = next;
}

uint64_t Now() { return State().now; }

void KillWindowTimers(HWND hwnd) {
  std::erase_if(State().timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace win_standin::detail

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  auto& s = State();
  if (hWnd != nullptr && !win_standin::detail::IsLiveWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const UINT interval = uElapse < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : uElapse;
  if (Timer* existing = Find(hWnd, nIDEvent)) {
    // Setting an existing timer restarts it with the new interval.
    existing->interval = interval;
    existing->proc = lpTimerFunc;
    existing->due = s.now + interval;
    return hWnd == nullptr ? existing->id : nIDEvent;
  }
  const UINT_PTR id = hWnd == nullptr ? s.nextThreadTimer++ : nIDEvent;
  s.timers.push_back(Timer{hWnd, id, interval, lpTimerFunc, s.now + interval, s.nextOrder++});
  return hWnd == nullptr ? id : nIDEvent == 0 ? 1 : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  auto& timers = State().timers;
  const size_t before = timers.size();
  std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  if (timers.size() == before) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

DWORD GetTickCount() { return static_cast<DWORD>(State().now); }
uint64_t GetTickCount64() { return State().now; }
