/*
 * Unicode text access to the system clipboard through one shared object. Each text transfer opens
 * the clipboard, copies through a locked global memory block and closes it again; if it cannot be
 * opened, reading gives an empty string and writing does nothing.
 */
#include "vcl/clipboard.h"

#include <windows.h>

#include <cstring>

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

UnicodeString TClipboard::AsText() const {
  if (!OpenClipboard(nullptr)) return UnicodeString();
  UnicodeString text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
      // The text must be copied before unlocking, and the handle is not freed because the
      // clipboard owns it.
      text = UnicodeString(p);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

void TClipboard::SetAsText(const UnicodeString& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // The extra unit holds the terminating zero that CF_UNICODETEXT requires.
  const size_t bytes = (text.u16().size() + 1) * sizeof(char16_t);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (h != nullptr) {
    if (void* p = GlobalLock(h)) {
      std::memcpy(p, text.c_str(), bytes);
      GlobalUnlock(h);
      // On success the system takes over the block, so it is freed here only when the call fails.
      if (SetClipboardData(CF_UNICODETEXT, h) == nullptr) GlobalFree(h);
    } else {
      GlobalFree(h);
    }
  }
  CloseClipboard();
}

bool TClipboard::HasFormat(unsigned format) const { return IsClipboardFormatAvailable(format) != 0; }
