// The one process and its one GUI thread: ids, the last-error code, process
// handles from OpenProcess.
#include <win_standin.h>

#include <set>

#include "desktop_internal.h"

namespace {

// Plays a process with one thread, both with fixed ids, and holds the last-error code that the
// other files set and read. OpenProcess succeeds only for that process id and records each handle
// it gives out, and CloseHandle accepts a handle only while it is recorded. A reset forgets open
// handles, the last error and any forced failure.
constexpr DWORD kThreadId = 1000;
constexpr DWORD kProcessId = 2000;
constexpr uintptr_t kFirstProcessHandle = 0x5000;

struct ProcessState {
  DWORD lastError = ERROR_SUCCESS;
  // ERROR_SUCCESS means no forced failure. Any other value makes every OpenProcess call fail with
  // it until it is set back or the process is reset.
  DWORD openFailure = ERROR_SUCCESS;
  std::set<HANDLE> processHandles;
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

// Handle values are never reused, so a stale handle stays invalid.
uintptr_t& NextHandle() {
  static uintptr_t next = kFirstProcessHandle;
  return next;
}

}  // namespace

namespace win_standin {
void SetOpenProcessFailure(DWORD error) { State().openFailure = error; }
}  // namespace win_standin

namespace win_standin::detail {
void ResetProcess() { State() = ProcessState{}; }
}  // namespace win_standin::detail

DWORD GetLastError() { return State().lastError; }
void SetLastError(DWORD error) { State().lastError = error; }
DWORD GetCurrentThreadId() { return kThreadId; }
DWORD GetCurrentProcessId() { return kProcessId; }

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  if (!win_standin::detail::IsLiveWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (lpdwProcessId != nullptr) *lpdwProcessId = kProcessId;
  return kThreadId;
}

HANDLE OpenProcess(DWORD /*dwDesiredAccess*/, BOOL /*bInheritHandle*/, DWORD dwProcessId) {
  auto& s = State();
  // Comes before the id check, so a forced error wins even for an unknown process id.
  if (s.openFailure != ERROR_SUCCESS) {
    SetLastError(s.openFailure);
    return nullptr;
  }
  if (dwProcessId != kProcessId) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE h = reinterpret_cast<HANDLE>(NextHandle());
  NextHandle() += 4;
  s.processHandles.insert(h);
  return h;
}

BOOL CloseHandle(HANDLE hObject) {
  // File handles come through the same call, so they are tried first; only a handle refused there
  // is looked up among the process handles.
  if (win_standin::detail::CloseFileHandle(hObject)) return TRUE;
  // erase returns the number removed, so closing a process handle a second time gives 0 and fails.
  if (State().processHandles.erase(hObject) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
