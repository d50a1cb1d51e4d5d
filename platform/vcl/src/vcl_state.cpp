/*
 * Holds the process-wide state and the bookkeeping around it: the map from window handles to
 * controls, forms waiting to be destroyed, and form watchers. A scheduled form is destroyed in the
 * message pump, where a hook installed on demand runs the list.
 */
#include "vcl_state.h"

#include <win_standin.h>

#include <algorithm>

namespace vcl_detail {

VclState& State() {
  // Built on first use, so static initialisers may call this in any order.
  static VclState state;
  return state;
}

void RegisterWindow(HWND hwnd, TWinControl* control) { State().windows[hwnd] = control; }
void UnregisterWindow(HWND hwnd) { State().windows.erase(hwnd); }

namespace {

void RunReleases() {
  auto& s = State();
  while (!s.releaseList.empty()) {
    TForm* form = s.releaseList.front();
    s.releaseList.erase(s.releaseList.begin());
    form->Free();  // its destructor leaves the list (already left)
  }
  // The hook goes only once the list is empty, so a release scheduled while a form is being freed
  // is still handled in this run.
  if (s.pumpHook >= 0) {
    win_standin::RemovePumpHook(s.pumpHook);
    s.pumpHook = -1;
  }
}

}  // namespace

void ScheduleRelease(TForm* form) {
  auto& s = State();
  if (std::find(s.releaseList.begin(), s.releaseList.end(), form) != s.releaseList.end()) return;
  s.releaseList.push_back(form);
  // One hook serves all waiting forms; -1 means none is installed.
  if (s.pumpHook < 0) s.pumpHook = win_standin::OnPump(RunReleases);
}

void CancelRelease(TForm* form) {
  auto& s = State();
  s.releaseList.erase(std::remove(s.releaseList.begin(), s.releaseList.end(), form), s.releaseList.end());
}

void AddModalFailure(const std::string& text) { State().modalFailures.push_back(text); }

void NotifyFormWatchers(TForm& form, vcl_standin::FormChange change) {
  // Watchers may register or stop others while they run, which would upset a walk over the map
  // itself, so the ids are copied first.
  std::vector<int> ids;
  for (const auto& [id, watcher] : State().formWatchers) ids.push_back(id);
  for (int id : ids) {
    auto& watchers = State().formWatchers;
    const auto it = watchers.find(id);
    if (it == watchers.end()) continue;
    const vcl_standin::FormWatcher watcher = it->second;  // the watcher may stop watching while it runs
    watcher(form, change);
  }
}

TShiftState CurrentShiftState() {
  TShiftState shift;
  // GetKeyState sets the high bit of its signed result while the key is down, which makes it
  // negative.
  if (GetKeyState(VK_SHIFT) < 0) shift << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift << ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift << ssAlt;
  return shift;
}

}  // namespace vcl_detail

TWinControl* FindControl(HWND hWnd) {
  auto& w = vcl_detail::State().windows;
  const auto it = w.find(hWnd);
  return it == w.end() ? nullptr : it->second;
}
