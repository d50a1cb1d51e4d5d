// WideCharToMultiByte / MultiByteToWideChar for the ANSI code page
// (Windows-1252, from our own table) and UTF-8.
#include <win_standin.h>

#include <algorithm>
#include <cstring>

#include "cp1252_table.h"
#include "desktop_internal.h"

namespace win_standin::detail {

// Converts text between UTF-16 and either Windows-1252 or UTF-8. Encoding walks the UTF-16 text by
// code point and appends bytes; decoding builds UTF-16 from bytes. The two Win32 functions check
// their arguments, convert into a temporary string and only then compare its size with the
// caller's buffer, while Narrow and Widen return the converted string directly. Code pages other
// than these two throw through Unsupported.
std::optional<char> AnsiByteOf(char16_t c) {
  // The range 0x80 to 0x9F is left to the table. U+0081 is listed there and keeps its number, but
  // U+0080 is not, so it has no byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < kCp1252HighControls.size(); ++i) {
    // The table index is the byte's offset from 0x80: the euro sign U+20AC sits at index 0 and
    // gives 0x80.
    if (kCp1252HighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

char16_t CharOfAnsiByte(unsigned char b) {
  // The range test keeps the index within the table's 32 entries; 0x99 reads entry 25, the trade
  // mark sign.
  if (b >= 0x80 && b <= 0x9F) return kCp1252HighControls[b - 0x80];
  return b;
}

size_t Length16(LPCWSTR text) {
  size_t n = 0;
  if (text == nullptr) return 0;
  while (text[n] != 0) ++n;
  return n;
}

int CopyOut16(std::u16string_view text, LPWSTR buffer, int size) {
  // Rejecting a size of zero or less first keeps size - 1 from going negative and turning into a
  // huge size_t.
  if (buffer == nullptr || size <= 0) return 0;
  // With size 4, "hello" is cut to "hel" plus the terminator, and the answer is 3.
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

int CopyOut8(std::string_view text, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool IsAnsi(UINT codePage) { return codePage == CP_ACP || codePage == 1252; }

void CheckCodePage(UINT codePage) {
  if (!IsAnsi(codePage) && codePage != CP_UTF8) {
    Unsupported("code page " + std::to_string(codePage));
  }
}

// One character per code point; an unpaired surrogate counts as one point.
template <typename Fn>
void ForEachCodePoint(std::u16string_view text, Fn fn) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // The bound check comes before the look ahead, so a high surrogate at the end of the text
    // falls through to the replacement branch.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      fn(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      fn(kReplacement);
    } else {
      fn(c);
    }
  }
}

// The lead byte holds the top bits and each following byte six more: U+20AC becomes E2 82 AC.
// ForEachCodePoint has already replaced lone surrogates, so none gets encoded here.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // Removing the offset leaves 20 bits to split in two: 0x1F600 becomes 0xF600, then D83D and
    // DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Decodes UTF-8; an invalid sequence yields U+FFFD (and sets `invalid`).
std::u16string DecodeUtf8(std::string_view in, bool& invalid) {
  std::u16string out;
  invalid = false;
  size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    int extra = 0;
    char32_t cp = 0;
    // Smallest value that needs this sequence length. It exposes overlong forms: C0 80 decodes to
    // 0, below 0x80, and is rejected.
    char32_t minimum = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, minimum = 0x10000;
    } else {
      invalid = true;
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    bool ok = true;
    // Counts the bytes accepted so far, lead byte included; a break leaves it at the offset of the
    // byte that did not fit.
    size_t j = 1;
    for (; ok && j <= static_cast<size_t>(extra); ++j) {
      if (i + j >= in.size()) {
        ok = false;
        break;
      }
      const auto c = static_cast<unsigned char>(in[i + j]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      invalid = true;
      AppendUtf16(out, kReplacement);
      // Resumes at the byte that broke the sequence, so E2 82 41 yields one U+FFFD and then "A". A
      // complete but forbidden sequence is skipped whole.
      i += std::max<size_t>(j, 1);
      continue;
    }
    AppendUtf16(out, cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string EncodeAnsi(std::u16string_view text, char substitute, bool& usedDefault) {
  std::string out;
  usedDefault = false;
  ForEachCodePoint(text, [&](char32_t cp) {
    std::optional<char> b;
    // The range test must come before the cast, which would otherwise cut 0x10041 down to 0x41 and
    // encode it as "A". A surrogate pair thus costs one substitute, not two.
    if (cp < 0x10000) b = AnsiByteOf(static_cast<char16_t>(cp));
    if (b && cp != kReplacement) {
      out += *b;
    } else {
      out += substitute;
      usedDefault = true;
    }
  });
  return out;
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  ForEachCodePoint(text, [&](char32_t cp) { AppendUtf8(out, cp); });
  return out;
}

std::u16string DecodeAnsi(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out += CharOfAnsiByte(static_cast<unsigned char>(c));
  return out;
}

}  // namespace
}  // namespace win_standin::detail

using namespace win_standin::detail;

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
  CheckCodePage(CodePage);
  if ((dwFlags & ~static_cast<DWORD>(WC_NO_BEST_FIT_CHARS)) != 0) {
    Unsupported("WideCharToMultiByte flags " + std::to_string(dwFlags));
  }
  // UTF-8 can encode every code point passed on, so the default-character arguments have no role
  // there and are refused.
  if (lpWideCharStr == nullptr || cchWideChar == 0 || cbMultiByte < 0 ||
      (CodePage == CP_UTF8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative length means zero-terminated, and the + 1 converts the terminator too. With an
  // explicit length, the output has a terminator only if the input range includes one.
  const size_t n = cchWideChar < 0 ? Length16(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
  const std::u16string_view in(lpWideCharStr, n);
  std::string out;
  if (CodePage == CP_UTF8) {
    out = EncodeUtf8(in);
  } else {
    bool used = false;
    out = EncodeAnsi(in, lpDefaultChar != nullptr ? *lpDefaultChar : '?', used);
    // Set before the size checks, so a size query or a buffer that is too small still reports it.
    if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = used ? TRUE : FALSE;
  }
  // A zero buffer size asks for the needed byte count, and the buffer pointer is not looked at.
  if (cbMultiByte == 0) return static_cast<int>(out.size());
  // Checked before the copy, so a short buffer is left untouched rather than partly filled.
  if (lpMultiByteStr == nullptr || out.size() > static_cast<size_t>(cbMultiByte)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpMultiByteStr, out.data(), out.size());
  return static_cast<int>(out.size());
}

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
  CheckCodePage(CodePage);
  if ((dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS | MB_PRECOMPOSED)) != 0) {
    Unsupported("MultiByteToWideChar flags " + std::to_string(dwFlags));
  }
  if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cchWideChar < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // As in the other direction, a negative length includes the terminator in both the input and the
  // returned count.
  const size_t n = cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  const std::string_view in(lpMultiByteStr, n);
  std::u16string out;
  if (CodePage == CP_UTF8) {
    bool invalid = false;
    out = DecodeUtf8(in, invalid);
    // Without this flag the U+FFFD replacements stay in the result. The flag has no effect for
    // Windows-1252, where each byte decodes to a character.
    if (invalid && (dwFlags & MB_ERR_INVALID_CHARS) != 0) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    out = DecodeAnsi(in);
  }
  if (cchWideChar == 0) return static_cast<int>(out.size());
  if (lpWideCharStr == nullptr || out.size() > static_cast<size_t>(cchWideChar)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(out.begin(), out.end(), lpWideCharStr);
  return static_cast<int>(out.size());
}

namespace win_standin {

// Characters that the ANSI code page lacks become '?' without any report to the caller; embedded
// zeros are converted like other characters.
std::string Narrow(std::u16string_view text, UINT codePage) {
  CheckCodePage(codePage);
  if (codePage == CP_UTF8) return EncodeUtf8(text);
  bool used = false;
  return EncodeAnsi(text, '?', used);
}

std::u16string Widen(std::string_view text, UINT codePage) {
  CheckCodePage(codePage);
  if (codePage == CP_UTF8) {
    // Required by DecodeUtf8 but not passed on: malformed input shows up only as U+FFFD in the
    // result.
    bool invalid = false;
    return DecodeUtf8(text, invalid);
  }
  return DecodeAnsi(text);
}

}  // namespace win_standin
