// CompareStringW/A: one collation for every locale. Each character gets
// three weights: its group and place (other characters by code point, then
// the digits, then the letters by their base letter), its accent (0 for the
// base letter, then the accented forms in the order of the table below) and
// its case (lower before upper). Two texts compare by their first weights,
// character after character (a text that is the start of the other comes
// first); when those agree, by their accents; when those agree too, by case,
// unless NORM_IGNORECASE is given.
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_internal.h"

namespace {

// Groups of the first weight.
constexpr int kOther = 0;
constexpr int kDigit = 1;
constexpr int kLetter = 2;

struct Weights {
  int primary = 0;  // group * 0x10000 + place in the group
  int accent = 0;
  int upper = 0;    // 1 for capitals
};

// The letters of Windows-1252 outside ASCII: capital, small, base letter,
// accent (1 = the first accented form of that base letter, and so on).
struct AccentedLetter {
  char16_t capital;
  char16_t small;
  char base;
  int accent;
};

constexpr AccentedLetter kAccentedLetters[] = {
    {u'\u00C0', u'\u00E0', 'a', 1},  {u'\u00C1', u'\u00E1', 'a', 2}, {u'\u00C2', u'\u00E2', 'a', 3},
    {u'\u00C3', u'\u00E3', 'a', 4},  {u'\u00C4', u'\u00E4', 'a', 5}, {u'\u00C5', u'\u00E5', 'a', 6},
    {u'\u00C6', u'\u00E6', 'a', 7},  {u'\u00C7', u'\u00E7', 'c', 1}, {u'\u00D0', u'\u00F0', 'd', 1},
    {u'\u00C8', u'\u00E8', 'e', 1},  {u'\u00C9', u'\u00E9', 'e', 2}, {u'\u00CA', u'\u00EA', 'e', 3},
    {u'\u00CB', u'\u00EB', 'e', 4},  {u'\u0192', u'\u0192', 'f', 1}, {u'\u00CC', u'\u00EC', 'i', 1},
    {u'\u00CD', u'\u00ED', 'i', 2},  {u'\u00CE', u'\u00EE', 'i', 3}, {u'\u00CF', u'\u00EF', 'i', 4},
    {u'\u00D1', u'\u00F1', 'n', 1},  {u'\u00D2', u'\u00F2', 'o', 1}, {u'\u00D3', u'\u00F3', 'o', 2},
    {u'\u00D4', u'\u00F4', 'o', 3},  {u'\u00D5', u'\u00F5', 'o', 4}, {u'\u00D6', u'\u00F6', 'o', 5},
    {u'\u00D8', u'\u00F8', 'o', 6},  {u'\u0152', u'\u0153', 'o', 7}, {u'\u00DF', u'\u00DF', 's', 1},
    {u'\u0160', u'\u0161', 's', 2},  {u'\u00DE', u'\u00FE', 't', 1}, {u'\u00D9', u'\u00F9', 'u', 1},
    {u'\u00DA', u'\u00FA', 'u', 2},  {u'\u00DB', u'\u00FB', 'u', 3}, {u'\u00DC', u'\u00FC', 'u', 4},
    {u'\u00DD', u'\u00FD', 'y', 1},  {u'\u0178', u'\u00FF', 'y', 2}, {u'\u017D', u'\u017E', 'z', 1},
};

int Primary(int group, int place) { return group * 0x10000 + place; }

Weights WeightsOf(char16_t c) {
  if (c >= u'0' && c <= u'9') return {Primary(kDigit, c - u'0'), 0, 0};
  if (c >= u'a' && c <= u'z') return {Primary(kLetter, c - u'a'), 0, 0};
  if (c >= u'A' && c <= u'Z') return {Primary(kLetter, c - u'A'), 0, 1};
  for (const AccentedLetter& letter : kAccentedLetters) {
    if (c != letter.capital && c != letter.small) continue;
    const int upper = c == letter.capital && letter.capital != letter.small ? 1 : 0;
    return {Primary(kLetter, letter.base - 'a'), letter.accent, upper};
  }
  return {Primary(kOther, c), 0, 0};
}

// -1, 0 or 1 as the sequences of one weight compare.
template <typename Field>
int CompareBy(const std::vector<Weights>& a, const std::vector<Weights>& b, Field field) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = a[i].*field;
    const int y = b[i].*field;
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::vector<Weights> WeightsOf(std::u16string_view text) {
  std::vector<Weights> weights;
  weights.reserve(text.size());
  for (const char16_t c : text) weights.push_back(WeightsOf(c));
  return weights;
}

void CheckArguments(LCID locale, DWORD flags) {
  if (locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT)
    throw std::logic_error(
        "stand-in: CompareString with a locale other than the user's or the system's not supported");
  if ((flags & ~static_cast<DWORD>(NORM_IGNORECASE)) != 0)
    throw std::logic_error("stand-in: CompareString flags other than NORM_IGNORECASE not supported");
}

int Compare(DWORD flags, std::u16string_view a, std::u16string_view b) {
  const std::vector<Weights> wa = WeightsOf(a);
  const std::vector<Weights> wb = WeightsOf(b);
  int order = CompareBy(wa, wb, &Weights::primary);
  if (order == 0) order = CompareBy(wa, wb, &Weights::accent);
  if (order == 0 && (flags & NORM_IGNORECASE) == 0) order = CompareBy(wa, wb, &Weights::upper);
  return CSTR_EQUAL + order;
}

template <typename Char>
bool Span(const Char* text, int count, std::basic_string_view<Char>& out) {
  if (count == 0) {
    out = {};
    return true;
  }
  if (text == nullptr || count < -1) return false;
  out = count == -1 ? std::basic_string_view<Char>(text)
                    : std::basic_string_view<Char>(text, static_cast<size_t>(count));
  return true;
}

std::u16string Widen(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (const char c : text) wide.push_back(win_standin::detail::CharOfAnsiByte(static_cast<unsigned char>(c)));
  return wide;
}

}  // namespace

int CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWCH lpString1, int cchCount1, LPCWCH lpString2,
                   int cchCount2) {
  CheckArguments(Locale, dwCmpFlags);
  std::u16string_view a;
  std::u16string_view b;
  if (!Span(lpString1, cchCount1, a) || !Span(lpString2, cchCount2, b)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Compare(dwCmpFlags, a, b);
}

int CompareStringA(LCID Locale, DWORD dwCmpFlags, LPCCH lpString1, int cchCount1, LPCCH lpString2, int cchCount2) {
  CheckArguments(Locale, dwCmpFlags);
  std::string_view a;
  std::string_view b;
  if (!Span(lpString1, cchCount1, a) || !Span(lpString2, cchCount2, b)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Compare(dwCmpFlags, Widen(a), Widen(b));
}
