// Upper and lower case for CharUpper/CharLower and the registry's
// case-insensitive names: ASCII and every letter of Windows-1252.
#include <windows.h>

#include <cstdint>

#include "desktop_internal.h"

namespace win_standin::detail {

namespace {

// Case mapping works on one UTF-16 unit at a time: a fixed offset of 0x20 covers ASCII and
// Latin-1, and a short pair table covers letters whose two forms lie at other distances. The Win32
// entry points hand UpperChar or LowerChar to MapWide or MapAnsi, which take either a string to
// change in place or one character packed into the pointer. ANSI bytes pass through UTF-16 and
// back, so both paths share the same rules.
struct CasePair {
  char16_t upper;
  char16_t lower;
};

// The Windows-1252 letters outside ASCII and the Latin-1 block's regular pairs.
constexpr CasePair kExtraPairs[] = {
    {u'\u0160', u'\u0161'},  // S/s with caron
    {u'\u0152', u'\u0153'},  // OE/oe
    {u'\u017D', u'\u017E'},  // Z/z with caron
    {u'\u0178', u'\u00FF'},  // Y/y with diaeresis
};

}  // namespace

char16_t UpperChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  // 0xF7 is the division sign, which sits among the letters but has no case. 0xFF is left to the
  // table because its capital is U+0178; 0xE9 becomes 0xC9 here.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  for (const auto& p : kExtraPairs) {
    if (p.lower == c) return p.upper;
  }
  return c;
}

char16_t LowerChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  for (const auto& p : kExtraPairs) {
    if (p.upper == c) return p.lower;
  }
  return c;
}

std::u16string UpperText(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = UpperChar(c);
  return out;
}

namespace {

// A pointer argument whose high-order bits are zero carries one character.
bool IsSingleCharacter(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

template <typename Map>
LPWSTR MapWide(LPWSTR text, Map map) {
  // A null pointer also counts as a single character, so it maps to zero and comes back as null
  // instead of being read.
  if (IsSingleCharacter(text)) {
    const auto c = static_cast<char16_t>(reinterpret_cast<uintptr_t>(text));
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(map(c)));
  }
  for (LPWSTR p = text; *p != 0; ++p) *p = map(*p);
  return text;
}

char MapAnsiByte(char b, char16_t (*map)(char16_t)) {
  // If the mapped letter has no ANSI byte, the original byte stays.
  const auto mapped = AnsiByteOf(map(CharOfAnsiByte(static_cast<unsigned char>(b))));
  return mapped ? *mapped : b;
}

LPSTR MapAnsi(LPSTR text, char16_t (*map)(char16_t)) {
  if (IsSingleCharacter(text)) {
    const auto b = static_cast<char>(reinterpret_cast<uintptr_t>(text) & 0xFF);
    // Going through unsigned char stops bytes above 0x7F from sign-extending into the upper
    // pointer bits.
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(MapAnsiByte(b, map))));
  }
  for (LPSTR p = text; *p != 0; ++p) *p = MapAnsiByte(*p, map);
  return text;
}

}  // namespace
}  // namespace win_standin::detail

using namespace win_standin::detail;

LPWSTR CharLowerW(LPWSTR lpsz) { return MapWide(lpsz, LowerChar); }
LPWSTR CharUpperW(LPWSTR lpsz) { return MapWide(lpsz, UpperChar); }
LPSTR CharLowerA(LPSTR lpsz) { return MapAnsi(lpsz, LowerChar); }
LPSTR CharUpperA(LPSTR lpsz) { return MapAnsi(lpsz, UpperChar); }

DWORD CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) {
  if (lpsz == nullptr) return 0;
  // The count alone bounds the loop, so embedded zeros do not end it.
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = LowerChar(lpsz[i]);
  return cchLength;
}

DWORD CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) {
  if (lpsz == nullptr) return 0;
  for (DWORD i = 0; i < cchLength; ++i) lpsz[i] = UpperChar(lpsz[i]);
  return cchLength;
}
