// One clipboard holding one text. CF_UNICODETEXT is the stored form; CF_TEXT
// is converted through the ANSI code page both ways.
#include <win_standin.h>

#include <cstring>

#include "desktop_internal.h"

namespace {

using win_standin::detail::Unsupported;

// Keeps the clipboard as one optional UTF-16 text plus an open flag, behind the Win32 clipboard
// calls. SetClipboardData turns the caller's block into that text, and GetClipboardData renders
// the text into a fresh global block. Setting, reading and emptying through the Win32 calls need
// OpenClipboard first; the win_standin helpers and the format query do not.
struct ClipboardState {
  bool open = false;
  std::optional<std::u16string> text;
  HGLOBAL rendered = nullptr;  // the clipboard's own block handed out by GetClipboardData
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

// Ends the life of the handle last returned by GetClipboardData, so a caller may use it only until
// the next successful read, text change, emptying or reset.
void DropRendered() {
  auto& s = State();
  if (s.rendered != nullptr) GlobalFree(s.rendered);
  s.rendered = nullptr;
}

void CheckFormat(UINT format) {
  if (format != CF_TEXT && format != CF_UNICODETEXT) Unsupported("clipboard format " + std::to_string(format));
}

bool RequireOpen() {
  if (!State().open) SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return State().open;
}

}  // namespace

namespace win_standin {

void SetClipboardText(std::u16string text) {
  DropRendered();
  State().text = std::move(text);
}

std::optional<std::u16string> ClipboardText() { return State().text; }

}  // namespace win_standin

namespace win_standin::detail {
void ResetClipboard() {
  // Must precede the assignment, which would overwrite the only stored handle and leak its block.
  DropRendered();
  State() = ClipboardState{};
}
}  // namespace win_standin::detail

BOOL OpenClipboard(HWND /*hWndNewOwner*/) {
  if (State().open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  State().open = true;
  return TRUE;
}

BOOL CloseClipboard() {
  if (!RequireOpen()) return FALSE;
  State().open = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!RequireOpen()) return FALSE;
  DropRendered();
  State().text.reset();
  return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
  CheckFormat(uFormat);
  if (hMem == nullptr) Unsupported("delayed clipboard rendering");
  // Each failure return comes before GlobalFree, so the block then stays with the caller.
  if (!RequireOpen()) return nullptr;
  const SIZE_T size = GlobalSize(hMem);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(hMem));
  if (bytes == nullptr) return nullptr;
  std::u16string text;
  if (uFormat == CF_UNICODETEXT) {
    // Stops at a terminator or at the block's end. Testing i + 1 keeps both bytes inside, so a
    // 5-byte block gives at most two units.
    for (SIZE_T i = 0; i + 1 < size; i += 2) {
      char16_t c = 0;
      std::memcpy(&c, bytes + i, sizeof c);
      if (c == 0) break;
      text += c;
    }
  } else {
    const auto* chars = reinterpret_cast<const char*>(bytes);
    text = win_standin::Widen(std::string_view(chars, strnlen(chars, size)));
  }
  GlobalUnlock(hMem);
  // The clipboard now owns the block.
  GlobalFree(hMem);
  win_standin::SetClipboardText(std::move(text));
  return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
  CheckFormat(uFormat);
  if (!RequireOpen()) return nullptr;
  auto& s = State();
  // No text differs from an empty text, which still renders as a lone terminator.
  if (!s.text) return nullptr;
  DropRendered();
  if (uFormat == CF_UNICODETEXT) {
    s.rendered = GlobalAlloc(GMEM_MOVEABLE, (s.text->size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(s.rendered), s.text->c_str(), (s.text->size() + 1) * sizeof(char16_t));
  } else {
    const std::string ansi = win_standin::Narrow(*s.text);
    s.rendered = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
    std::memcpy(GlobalLock(s.rendered), ansi.c_str(), ansi.size() + 1);
  }
  GlobalUnlock(s.rendered);
  return s.rendered;
}

// One stored text serves both formats, so they become available together, even while the clipboard
// is closed.
BOOL IsClipboardFormatAvailable(UINT format) {
  CheckFormat(format);
  return State().text ? TRUE : FALSE;
}
