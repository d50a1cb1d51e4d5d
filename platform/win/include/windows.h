// The Windows subset that Quodeck runs on, under Win32's own names.
// Declarations only; the stand-in in platform/win/src implements them on one
// simulated desktop (see platform/README.md).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Basic types (Win64 sizes: LONG is 32-bit, pointers and *_PTR 64-bit) --
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef char16_t WCHAR;  // Windows' 16-bit wchar_t
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LONG HRESULT;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define WINAPI
#define CALLBACK

// ---- Handles: distinct opaque pointer types ---------------------------------
#define QD_DECLARE_HANDLE(name) \
  struct name##__;              \
  typedef name##__* name
QD_DECLARE_HANDLE(HWND);
QD_DECLARE_HANDLE(HMENU);
QD_DECLARE_HANDLE(HHOOK);
QD_DECLARE_HANDLE(HKEY);
QD_DECLARE_HANDLE(HINSTANCE);
QD_DECLARE_HANDLE(HICON);
QD_DECLARE_HANDLE(HDC);
QD_DECLARE_HANDLE(HMONITOR);
#undef QD_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
typedef void* HANDLE;
typedef int (*FARPROC)();

struct POINT {
  LONG x;
  LONG y;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// The functions, messages and constants follow below, written with the
// stand-in (platform/win/src).
