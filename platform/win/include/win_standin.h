// Control interface of the Windows stand-in: what tests, the host program and
// the other stand-ins use to drive the simulated desktop. Product code never
// includes this header. The rules are written in platform/win/README.md.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win_standin {

// Restores the pristine desktop: no windows, menus, hooks, timers, queued
// messages or keys; clock at 0; empty registry; default screen; empty logs.
void Reset();

// ---- Message loop and virtual time -------------------------------------------
// Delivers posted messages and typed keys in arrival order (keys through the
// WH_KEYBOARD chain, then to the focus window) and runs the pump hooks after
// each item, until nothing is left.
void Pump();
// Moves the virtual clock by `ms`, firing every timer as it falls due (never
// inside its own handler) and pumping between.
void Advance(uint32_t ms);
// Milliseconds of virtual time since Reset.
uint64_t ClockMs();
// Deferred work of other stand-ins (a form's Release) runs from Pump.
int OnPump(std::function<void()> hook);
void RemovePumpHook(int id);
// Number of posted messages and key events waiting for the next Pump.
size_t PendingQueueItems();

// ---- Windows -----------------------------------------------------------------
using WindowHandler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
// Gives a window its procedure as a function object; GetWindowLongPtrW
// (GWLP_WNDPROC) then answers a plain procedure that forwards to it, so the
// window can still be subclassed.
void SetWindowHandler(HWND hwnd, WindowHandler handler);
// Puts a window in front without activating it (a window of another program
// coming forward): only GetForegroundWindow changes, no messages are sent.
void SetForeground(HWND hwnd);
// Top-level windows in z-order, front first.
std::vector<HWND> TopLevelWindows();
// How often DrawMenuBar was called for a window.
int MenuBarDrawCount(HWND hwnd);

// ---- Keyboard ----------------------------------------------------------------
// A key pressed or released by the user at the keyboard: scan code from the US
// layout, extended bit for the keys the keyboard marks extended. Queued like
// keybd_event until the next Pump.
void PressKey(BYTE vk);
void ReleaseKey(BYTE vk);
void TypeKey(BYTE vk);  // press and release
// Sets the key-state table directly (a key held before the test began); no
// event is queued.
void SetKeyDown(BYTE vk, bool down);
// While `error` is non-zero, SetWindowsHookExW fails with that error code.
void SetHookFailure(DWORD error);
size_t InstalledHookCount();

// ---- Processes ----------------------------------------------------------------
// While `error` is non-zero, OpenProcess fails with that error code.
void SetOpenProcessFailure(DWORD error);

// ---- Modules and exports -------------------------------------------------------
// The main module's export table, read by GetProcAddress(GetModuleHandleW(nullptr), name).
void PublishExport(const char* name, void* fn);
void WithdrawExport(const char* name);  // hides a published name
void RestoreExports();                  // undoes every withdrawal
// Called after every publication, withdrawal and restoration (and so at every
// Reset); kept through Reset. A plug-in resolves each export once and keeps
// the address, as it may with a real executable's exports: tests and
// benchmarks that change the table mid-run use this to have it resolve again.
void SetExportsChangedListener(std::function<void()> listener);
// File name reported by GetModuleFileNameW; a null module is the main module
// (default "C:\Program Files\Finale\Finale.exe").
void SetModuleFileName(HMODULE module, std::u16string path);
// Registers another module (the plug-in library) and returns its handle;
// GetModuleHandleW finds it by the last component of its path.
HMODULE RegisterModule(std::u16string path);
// String resources read by LoadStringA/LoadStringW of that module.
void SetStringResource(HMODULE module, UINT id, std::u16string text);

// ---- Registry (HKEY_CURRENT_USER) -----------------------------------------------
// While `error` is non-zero, RegOpenKeyExW and RegCreateKeyExW fail with it.
void SetRegistryFailure(LONG error);
// Writes the whole tree as JSON / replaces the tree by a file's contents.
// Both throw std::runtime_error when the file cannot be written or read.
void SaveRegistry(const std::string& path);
void LoadRegistry(const std::string& path);
// Direct access for tests; `keyPath` is relative to HKEY_CURRENT_USER, with
// "\" between key names.
std::optional<std::u16string> RegistryString(std::u16string_view keyPath, std::u16string_view name);
void SetRegistryString(std::u16string_view keyPath, std::u16string_view name, std::u16string_view value);
bool RegistryKeyExists(std::u16string_view keyPath);

// ---- Files -------------------------------------------------------------------------
// Windows paths map to the real file system: "\" becomes "/", and a drive
// ("C:") stands for the drive root folder (default "/").
void SetDriveRoot(std::string root);
std::string ToHostPath(std::u16string_view windowsPath);
std::u16string FromHostPath(std::string_view hostPath);

// ---- Shell and message boxes -------------------------------------------------------
struct ShellExecution {
  HWND owner;
  std::u16string verb;
  std::u16string file;
  std::u16string parameters;
  std::u16string directory;
  int show;
};
const std::vector<ShellExecution>& ShellExecutions();

struct MessageBoxRecord {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT type;
  int answer;
};
// Answers for the next message boxes, in order; a box without a queued answer
// gets its default button (the first unless MB_DEFBUTTON2/3 says otherwise).
void QueueMessageBoxAnswer(int answer);
size_t PendingMessageBoxAnswers();
const std::vector<MessageBoxRecord>& MessageBoxes();

// ---- Clipboard --------------------------------------------------------------------------
void SetClipboardText(std::u16string text);
std::optional<std::u16string> ClipboardText();

// ---- Screen ---------------------------------------------------------------------------------
struct Monitor {
  RECT bounds;
  RECT work;
};
void SetPixelsPerInch(int ppi);
int PixelsPerInch();
// The first monitor is the primary one; the list must not be empty.
void SetMonitors(std::vector<Monitor> monitors);
// Overrides one GetSystemMetrics value until Reset.
void SetSystemMetric(int index, int value);

// ---- Text ---------------------------------------------------------------------------------
// Conversions through the same tables as WideCharToMultiByte/MultiByteToWideChar
// (CP_ACP = Windows-1252, CP_UTF8).
std::string Narrow(std::u16string_view text, UINT codePage = CP_ACP);
std::u16string Widen(std::string_view text, UINT codePage = CP_ACP);

}  // namespace win_standin
