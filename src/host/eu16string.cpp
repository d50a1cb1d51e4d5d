/*
 * Keeps text as 16-bit units in a class with 1-based positions, and offers C-style functions for
 * zero-terminated 16-bit arrays. Constructors and appending operators share one widening of 8-bit
 * input, and GetUnicodeString leads out to the VCL string type. The sized fx_strcpy and fx_strcat
 * return an error code and leave a terminated buffer whenever they are given one of non-zero size;
 * the other fx_ functions expect valid, terminated input.
 */
#include "host/eu16string.h"

#include <vcl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One 8-bit byte as one unit: ASCII keeps its value, the high half is read
// through the ANSI code page so that texts taken from the host as 8-bit
// travel back unchanged. A byte the code page leaves undefined keeps its
// value (as Windows does for them).
unsigned short WidenAnsiByte(char byte) {
  // Where char is signed, 0xE9 would be -23 and pass the ASCII test below, so the byte is made
  // unsigned first.
  const auto value = static_cast<unsigned char>(byte);
  if (value < 0x80) return value;
  WCHAR wide = 0;
  if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide, 1) == 1) return static_cast<unsigned short>(wide);
  return value;
}

unsigned long long Clamp(unsigned long long value, unsigned long long limit) {
  return value < limit ? value : limit;
}

}  // namespace

// Units are taken as they are, embedded zeros included, whereas the pointer constructors stop at
// the first zero.
eu16string::eu16string(const unit_string& units) : units_(units) {}

eu16string::eu16string(const unsigned short* text) {
  if (text == nullptr) return;
  for (; *text != 0; ++text) units_.push_back(*text);
}

eu16string::eu16string(const WCHAR* text) {
  if (text == nullptr) return;
  for (; *text != 0; ++text) units_.push_back(static_cast<unsigned short>(*text));
}

eu16string::eu16string(const char* text) {
  if (text == nullptr) return;
  for (; *text != 0; ++text) units_.push_back(WidenAnsiByte(*text));
}

eu16string::eu16string(char byte) {
  if (byte != 0) units_.push_back(WidenAnsiByte(byte));
}

eu16string eu16string::operator+=(char byte) {
  if (byte != 0) units_.push_back(WidenAnsiByte(byte));
  return *this;
}

eu16string eu16string::operator+=(const unsigned short* text) {
  // Going through a temporary makes a null text append nothing, and copies a text that points into
  // this string before the buffer can move.
  units_ += eu16string(text).units_;
  return *this;
}

eu16string eu16string::operator+=(const eu16string& other) {
  units_ += other.units_;
  return *this;
}

int eu16string::AnsiPos(const eu16string& sub) const {
  // An empty string yields 0 even for an empty sub, which in a non-empty string is found at
  // position 1.
  if (units_.empty()) return 0;
  const auto found = units_.find(sub.units_);
  if (found == unit_string::npos) return 0;
  return static_cast<int>(found) + 1;
}

void eu16string::AnsiDelete(unsigned int index, int count) {
  const unsigned long long length = units_.size();
  if (index == 0 || count <= 0 || index > length) return;
  // The count is cut to what remains: length 5, index 4 and count 10 leave 2 units to erase, from
  // offset 3.
  const unsigned long long available = length - index + 1;
  units_.erase(index - 1, Clamp(static_cast<unsigned long long>(count), available));
}

void eu16string::AnsiInsert(eu16string s, unsigned int index) {
  // Index 0 and 1 prepend; anything behind the end appends.
  const unsigned long long offset = Clamp(index == 0 ? 0ULL : index - 1ULL, units_.size());
  // The argument is a copy, so a string can be inserted into itself.
  units_.insert(offset, s.units_);
}

eu16string eu16string::AnsiSubString(int start, int count) const {
  const long long length = static_cast<long long>(units_.size());
  if (length == 0 || count <= 0) return eu16string();
  // A start below 1 is moved to 1 without shortening the count: start -2 with count 3 still
  // returns units 1 to 3.
  const long long first = start < 1 ? 1 : start;
  if (first > length) return eu16string();
  const long long taken = std::min<long long>(count, length - first + 1);
  return eu16string(units_.substr(static_cast<size_t>(first - 1), static_cast<size_t>(taken)));
}

UnicodeString eu16string::GetUnicodeString() const {
  // The result ends at the first zero, since the units may contain zeros that a displayed text
  // should not carry.
  const auto end = std::find(units_.begin(), units_.end(), static_cast<unsigned short>(0));
  return UnicodeString(std::u16string(units_.begin(), end));
}

int StrToIntDef(eu16string s, int def) {
  const auto& units = s.units();
  // The default is returned only for an empty text; a text without digits, such as "abc", gives 0.
  if (units.empty()) return def;
  size_t i = 0;
  auto is_blank = [](unsigned short u) { return u == ' ' || (u >= '\t' && u <= '\r'); };
  while (i < units.size() && is_blank(units[i])) ++i;
  bool negative = false;
  if (i < units.size() && (units[i] == '+' || units[i] == '-')) negative = units[i++] == '-';
  // Accumulate negatively so INT_MIN is reachable; saturate like the C
  // library's conversion instead of overflowing.
  long long value = 0;
  for (; i < units.size() && units[i] >= '0' && units[i] <= '9'; ++i) {
    value = value * 10 + (units[i] - '0');
    // Capping at 2147483648 keeps the next multiplication far from overflow and still lets a
    // negative text reach INT_MIN. Without a minus sign the value is cut to INT_MAX below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-value);
  return static_cast<int>(std::min<long long>(value, INT_MAX));
}

eu16string IntToEu16Str(long v) {
  // A 64-bit long needs at most 21 characters: a sign, 19 digits and the terminator.
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%ld", v);
  return eu16string(static_cast<const char*>(buffer));
}

// ---- Zero-terminated 16-bit texts ------------------------------------------

unsigned long long fx_strlen(const unsigned short* s) {
  unsigned long long n = 0;
  while (s[n] != 0) ++n;
  return n;
}

int fx_strcmp(const unsigned short* a, const unsigned short* b) {
  // Testing a for its end is enough: if b ends first, the units differ and the loop stops. The
  // order is by unit value, not by language rules.
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  if (*a < *b) return -1;
  return *a > *b ? 1 : 0;
}

int fx_strncmp(const unsigned short* a, const unsigned short* b, unsigned long long n) {
  for (; n > 0; --n, ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
  return 0;
}

const unsigned short* fx_strchr(const unsigned short* s, unsigned short c) {
  for (;; ++s) {
    // The match is tested before the end, so searching for 0 returns the terminator itself.
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}

unsigned short* fx_strchr(unsigned short* s, unsigned short c) {
  return const_cast<unsigned short*>(fx_strchr(static_cast<const unsigned short*>(s), c));
}

const unsigned short* fx_strstr(const unsigned short* s, const unsigned short* sub) {
  if (*sub == 0) return s;
  const unsigned long long n = fx_strlen(sub);
  for (const unsigned short* candidate = fx_strchr(s, *sub); candidate != nullptr;
       candidate = fx_strchr(candidate + 1, *sub)) {
    // The comparison stops at a terminator, so a candidate near the end of s is not read past it.
    if (fx_strncmp(candidate, sub, n) == 0) return candidate;
  }
  return nullptr;
}

unsigned short* fx_strstr(unsigned short* s, const unsigned short* sub) {
  return const_cast<unsigned short*>(fx_strstr(static_cast<const unsigned short*>(s), sub));
}

unsigned short* fx_strcpy(unsigned short* dst, const unsigned short* src) {
  unsigned short* out = dst;
  // The terminator is copied as well, so dst must have room for the text plus one unit.
  while ((*out++ = *src++) != 0) {
  }
  return dst;
}

int fx_strcpy(unsigned short* dst, unsigned long long size, const unsigned short* src) {
  if (dst == nullptr || size == 0) return kFxStrInvalid;
  if (src == nullptr) {
    dst[0] = 0;
    return kFxStrInvalid;
  }
  const unsigned long long n = fx_strlen(src);
  // The size counts units including the terminator: "abc" needs 4, and with 3 the buffer is
  // emptied instead of holding a cut text.
  if (n + 1 > size) {
    dst[0] = 0;
    return kFxStrTooSmall;
  }
  std::copy(src, src + n + 1, dst);
  return 0;
}

int fx_strcat(unsigned short* dst, unsigned long long size, const unsigned short* src) {
  if (dst == nullptr || size == 0) return kFxStrInvalid;
  // The current text must end inside the buffer, else there is nothing to
  // append to (and nothing may be read past the buffer).
  unsigned long long used = 0;
  while (used < size && dst[used] != 0) ++used;
  if (used == size) {
    dst[0] = 0;
    return kFxStrInvalid;
  }
  // The old terminator's place is reused: size 8 with 5 units used leaves 3, enough for 2 more and
  // a terminator. If src does not fit, the zero is written at the join and the old text remains.
  return fx_strcpy(dst + used, size - used, src);
}
