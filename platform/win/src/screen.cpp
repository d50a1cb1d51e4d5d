// The screen: monitors (one 1920 x 1080 monitor by default), pixels per inch
// (96 by default), system metrics, device contexts for GetDeviceCaps, and the
// mouse cursor position.
#include <win_standin.h>

#include <algorithm>
#include <map>

#include "desktop_internal.h"
#include "system_metrics_table.h"

namespace {

using win_standin::Monitor;
using win_standin::detail::Unsupported;

// Holds the simulated screen in one shared state and answers the Win32 questions about monitors,
// metrics, device contexts and the cursor from it. The setters in win_standin change that state,
// and later calls see the change at once. The first monitor in the list is the primary one, and a
// monitor handle is simply its place in the list. GetDeviceCaps goes through GetSystemMetrics for
// the screen size, so an overridden metric shows up there as well.
constexpr int kDefaultPpi = 96;
constexpr LONG kDefaultWidth = 1920;
constexpr LONG kDefaultHeight = 1080;
constexpr uintptr_t kFirstMonitor = 0x70000;
constexpr uintptr_t kDeviceContext = 0x71000;

struct ScreenState {
  int ppi = kDefaultPpi;
  // Bounds and work area are equal by default, so no room is set aside for a taskbar. The list
  // must not become empty, because front() is used without a check.
  std::vector<Monitor> monitors{Monitor{RECT{0, 0, kDefaultWidth, kDefaultHeight}, RECT{0, 0, kDefaultWidth, kDefaultHeight}}};
  std::map<int, int> overrides;
  POINT cursor{};
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

// The handle encodes the index: 0x70002 is the third monitor. After SetMonitors the same handle
// means whatever now stands at that place.
HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(kFirstMonitor + index); }

std::optional<size_t> IndexOf(HMONITOR h) {
  const auto v = reinterpret_cast<uintptr_t>(h);
  // The lower bound is tested first because the unsigned subtraction would wrap for smaller
  // values.
  if (v < kFirstMonitor || v - kFirstMonitor >= State().monitors.size()) return std::nullopt;
  return v - kFirstMonitor;
}

// The smallest rectangle around all monitors. With one at 0..1920 and another at -1280..0 across,
// left is -1280 and the width is 1920 + 1280 = 3200.
RECT VirtualScreen() {
  RECT r = State().monitors.front().bounds;
  for (const auto& m : State().monitors) {
    r.left = std::min(r.left, m.bounds.left);
    r.top = std::min(r.top, m.bounds.top);
    r.right = std::max(r.right, m.bounds.right);
    r.bottom = std::max(r.bottom, m.bounds.bottom);
  }
  return r;
}

int64_t DistanceSquared(const RECT& r, POINT p) {
  // Right and bottom edges lie outside the rectangle, hence the + 1: with right = 1920, x = 1919
  // gives 0 and x = 1920 gives 1. Zero therefore means that the point is inside.
  const int64_t dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  const int64_t dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

}  // namespace

namespace win_standin {

void SetPixelsPerInch(int ppi) {
  if (ppi <= 0) throw std::invalid_argument("SetPixelsPerInch: must be positive");
  State().ppi = ppi;
}

int PixelsPerInch() { return State().ppi; }

void SetMonitors(std::vector<Monitor> monitors) {
  if (monitors.empty()) throw std::invalid_argument("SetMonitors: at least one monitor");
  State().monitors = std::move(monitors);
}

void SetSystemMetric(int index, int value) { State().overrides[index] = value; }

}  // namespace win_standin

namespace win_standin::detail {
void ResetScreen() { State() = ScreenState{}; }
}  // namespace win_standin::detail

int GetSystemMetrics(int nIndex) {
  const auto& s = State();
  // An override wins over computed and table values alike, but changes only the number reported
  // here, not the monitors themselves.
  if (auto it = s.overrides.find(nIndex); it != s.overrides.end()) return it->second;
  const RECT primary = s.monitors.front().bounds;
  const RECT all = VirtualScreen();
  switch (nIndex) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return static_cast<int>(s.monitors.size());
    default: break;
  }
  for (const auto& row : win_standin::detail::SystemMetricRows()) {
    // Multiplies before dividing to keep precision: a value of 17 at 144 pixels per inch gives 17
    // * 144 / 96 = 25, rounded down.
    if (row.index == nIndex) return row.scales ? row.value * s.ppi / kDefaultPpi : row.value;
  }
  Unsupported("GetSystemMetrics index " + std::to_string(nIndex));
}

BOOL EnumDisplayMonitors(HDC hdc, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData) {
  if (hdc != nullptr) Unsupported("EnumDisplayMonitors with a device context");
  if (lpfnEnum == nullptr) return FALSE;
  // A copy, so the callback may call SetMonitors without disturbing the loop.
  const auto monitors = State().monitors;
  for (size_t i = 0; i < monitors.size(); ++i) {
    RECT r = monitors[i].bounds;
    if (lprcClip != nullptr) {
      // The callback receives the visible part, not the full bounds: a monitor at 0..1920 with a
      // clip of 1900..2000 gives 1900..1920. Monitors outside the clip are skipped, yet the others
      // keep their own handles.
      r = RECT{std::max(r.left, lprcClip->left), std::max(r.top, lprcClip->top), std::min(r.right, lprcClip->right),
               std::min(r.bottom, lprcClip->bottom)};
      if (r.left >= r.right || r.top >= r.bottom) continue;
    }
    if (!lpfnEnum(HandleOf(i), nullptr, &r, dwData)) break;
  }
  return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi) {
  const auto index = IndexOf(hMonitor);
  // A larger cbSize is accepted, so a caller may pass an extended structure; just the basic fields
  // are filled.
  if (!index || lpmi == nullptr || lpmi->cbSize < sizeof(MONITORINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Monitor& m = State().monitors[*index];
  lpmi->rcMonitor = m.bounds;
  lpmi->rcWork = m.work;
  lpmi->dwFlags = *index == 0 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags) {
  const auto& monitors = State().monitors;
  size_t nearest = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    // A monitor that holds the point is the answer whatever the flag says; the flag matters only
    // for points outside them all.
    if (DistanceSquared(monitors[i].bounds, pt) == 0) return HandleOf(i);
    // The strict comparison lets the earlier monitor win when two are equally near.
    if (DistanceSquared(monitors[i].bounds, pt) < DistanceSquared(monitors[nearest].bounds, pt)) nearest = i;
  }
  switch (dwFlags) {
    case MONITOR_DEFAULTTONULL: return nullptr;
    case MONITOR_DEFAULTTOPRIMARY: return HandleOf(0);
    case MONITOR_DEFAULTTONEAREST: return HandleOf(nearest);
    default: Unsupported("monitor flag " + std::to_string(dwFlags));
  }
}

// The monitor holding the window's centre stands for the window.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags) {
  RECT r{};
  // Without a window rectangle there is no point to measure from, so the nearest-monitor flag also
  // falls back to the primary monitor.
  if (!GetWindowRect(hwnd, &r)) return dwFlags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(0);
  return MonitorFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, dwFlags);
}

HDC GetDC(HWND hWnd) {
  if (hWnd != nullptr && !IsWindow(hWnd)) return nullptr;
  // Windows and the whole screen share one device context value, and nothing is counted or
  // allocated, so ReleaseDC has only to recognise the value.
  return reinterpret_cast<HDC>(kDeviceContext);
}

int ReleaseDC(HWND /*hWnd*/, HDC hDC) { return hDC == reinterpret_cast<HDC>(kDeviceContext) ? 1 : 0; }

int GetDeviceCaps(HDC hdc, int index) {
  if (hdc != reinterpret_cast<HDC>(kDeviceContext)) Unsupported("GetDeviceCaps on a device context not from GetDC");
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return State().ppi;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    default: Unsupported("GetDeviceCaps index " + std::to_string(index));
  }
}

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (lpPoint == nullptr) return FALSE;
  *lpPoint = State().cursor;
  return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
  State().cursor = POINT{X, Y};
  return TRUE;
}
