// What the parts of the Windows stand-in share with each other. Each .cpp owns
// one concern and its own state; these declarations connect them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace win_standin::detail {

// Fails loudly for a call or an argument the stand-in does not model.
[[noreturn]] inline void Unsupported(const std::string& what) {
  throw std::logic_error("stand-in: " + what + " not supported");
}

// Each concern restores its pristine state.
void ResetWindows();
void ResetMenus();
void ResetMessageQueue();
void ResetKeyboard();
void ResetTimers();
void ResetRegistry();
void ResetFiles();
void ResetFileHandles();
// Closes a handle of CreateFile; false when `handle` is none of them.
bool CloseFileHandle(HANDLE handle);
void ResetShell();
void ResetMessageBoxes();
void ResetClipboard();
void ResetModules();
void ResetProcess();
void ResetScreen();

// ---- Windows (window_table.cpp) ----
bool IsLiveWindow(HWND hwnd);
// Calls the window's procedure; 0 and ERROR_INVALID_WINDOW_HANDLE for a dead handle.
LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The window that receives typed keys: the focus window, else the active one.
HWND KeyboardTarget();

// ---- Menus (menus.cpp) ----
void DestroyMenuTree(HMENU menu);

// ---- Timers (timers.cpp) ----
void KillWindowTimers(HWND hwnd);
uint64_t Now();

// ---- Keyboard (keyboard.cpp) ----
struct KeyEvent {
  BYTE vk;
  BYTE scan;
  bool up;
  bool extended;
  ULONG_PTR extraInfo = 0;  // keybd_event's dwExtraInfo; 0 for the user's keys
};
// Applies the event to the key-state table and runs the hook chain; answers the
// message for the keyboard target unless a hook swallowed it or nobody has focus.
std::optional<MSG> DeliverKeyEvent(const KeyEvent& event);
// The message the event would become now, without delivering it.
MSG PreviewKeyEvent(const KeyEvent& event);
// The WM_CHAR/WM_SYSCHAR a delivered key-down types, if any.
std::optional<MSG> CharacterMessageOf(const MSG& keyMessage);

// ---- Message queue (message_queue.cpp) ----
void QueueKeyEvent(const KeyEvent& event);
// Puts a message at the head of the queue (a translated character comes next).
void QueueNext(const MSG& msg);

// ---- Keyboard layout (keyboard_layout.cpp), US English ----
BYTE ScanCodeOf(BYTE vk);
bool IsExtendedKey(BYTE vk);
// The character a key types with that modifier state, as WM_CHAR carries it.
std::optional<char16_t> CharacterOfKey(BYTE vk, bool shift, bool ctrl, bool capsLock);

// ---- Text (code_pages.cpp, text_case.cpp) ----
char16_t UpperChar(char16_t c);
char16_t LowerChar(char16_t c);
std::u16string UpperText(std::u16string_view text);
// Windows-1252 byte for a character, or nothing when the code page lacks it.
std::optional<char> AnsiByteOf(char16_t c);
char16_t CharOfAnsiByte(unsigned char b);
// Length of a zero-terminated 16-bit string.
size_t Length16(LPCWSTR text);
// Copies `text` into a caller's buffer of `size` units the Win32 way: at most
// size-1 units and a terminator; answers the units copied.
int CopyOut16(std::u16string_view text, LPWSTR buffer, int size);
int CopyOut8(std::string_view text, LPSTR buffer, int size);

}  // namespace win_standin::detail
