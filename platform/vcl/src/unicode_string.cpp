/*
 * Implements a UTF-16 string on top of std::u16string, with positions that start at 1 and count
 * UTF-16 units. Methods subtract one on the way into the standard string and add one on the way
 * out, which leaves 0 free to mean "not found". Narrow text, UTF-8 and numbers are converted on
 * entry by helper functions. Delete, Insert, SetLength and += change the string itself and return
 * it for chaining, while the case, trim and substring methods build a new one.
 */
#include "vcl/unicode_string.h"

#include <ostream>

#include "code_page.h"
#include "text_case.h"
#include "utf8.h"
#include "vcl/ansi_string.h"
#include "vcl/exception.h"
#include "vcl/sysutils.h"

UnicodeString::UnicodeString(const char16_t* text) : text_(text ? text : u"") {}
// A null pointer or a length of zero or less gives an empty string; otherwise the caller must
// supply at least that many units, as no terminator is looked for.
UnicodeString::UnicodeString(const char16_t* text, int length)
    : text_(text && length > 0 ? std::u16string(text, static_cast<size_t>(length)) : std::u16string()) {}
UnicodeString::UnicodeString(std::u16string text) : text_(std::move(text)) {}
UnicodeString::UnicodeString(std::u16string_view text) : text_(text) {}
UnicodeString::UnicodeString(const char* text) : text_(text ? vcl_detail::AnsiToWide(text) : std::u16string()) {}
UnicodeString::UnicodeString(const AnsiString& text) : text_(vcl_detail::AnsiToWide(text.str())) {}
UnicodeString::UnicodeString(int value) : UnicodeString(IntToStr(value)) {}
UnicodeString::UnicodeString(long long value) : UnicodeString(IntToStr(static_cast<int64_t>(value))) {}
UnicodeString::UnicodeString(double value) : UnicodeString(FloatToStr(value)) {}

UnicodeString UnicodeString::StringOfChar(char16_t ch, int count) {
  return UnicodeString(std::u16string(count > 0 ? static_cast<size_t>(count) : 0, ch));
}

UnicodeString UnicodeString::FromUtf8(std::string_view text) { return UnicodeString(vcl_detail::FromUtf8(text)); }

std::string UnicodeString::Utf8() const { return vcl_detail::ToUtf8(text_); }

char16_t UnicodeString::operator[](int index) const {
  // In "abc" the positions 1 to 3 are valid; 0 and 4 throw.
  if (index < 1 || index > Length()) throw ERangeError(u"String index out of range (" + IntToStr(index) + u")");
  return text_[static_cast<size_t>(index - 1)];
}

char16_t& UnicodeString::operator[](int index) {
  if (index < 1 || index > Length()) throw ERangeError(u"String index out of range (" + IntToStr(index) + u")");
  return text_[static_cast<size_t>(index - 1)];
}

int UnicodeString::Pos(const UnicodeString& sub) const {
  if (sub.IsEmpty()) return 0;
  const size_t at = text_.find(sub.text_);
  return at == std::u16string::npos ? 0 : static_cast<int>(at) + 1;
}

UnicodeString UnicodeString::SubString(int index, int count) const {
  // A start before 1 moves to 1 without shortening the count: SubString(-2, 3) of "abcdef" is
  // "abc". A count that runs past the end is cut by substr.
  if (index < 1) index = 1;
  if (count <= 0 || index > Length()) return UnicodeString();
  return UnicodeString(text_.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

UnicodeString& UnicodeString::Delete(int index, int count) {
  // Unlike SubString, a start outside the string is not moved: Delete(0, 2) changes nothing.
  if (index >= 1 && index <= Length() && count > 0)
    text_.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
  return *this;
}

UnicodeString& UnicodeString::Insert(const UnicodeString& str, int index) {
  if (index < 1) index = 1;
  // Length() + 1 is the position behind the last unit, so any larger index appends: index 9 in
  // "abc" becomes 4.
  if (index > Length() + 1) index = Length() + 1;
  text_.insert(static_cast<size_t>(index - 1), str.text_);
  return *this;
}

UnicodeString& UnicodeString::SetLength(int length) {
  // Growing pads with NUL units, which count in the length; a negative length empties the string.
  text_.resize(length > 0 ? static_cast<size_t>(length) : 0, u'\0');
  return *this;
}

UnicodeString UnicodeString::UpperCase() const {
  std::u16string out = text_;
  for (char16_t& c : out) c = vcl_detail::UpperUnit(c);
  return UnicodeString(std::move(out));
}

UnicodeString UnicodeString::LowerCase() const {
  std::u16string out = text_;
  for (char16_t& c : out) c = vcl_detail::LowerUnit(c);
  return UnicodeString(std::move(out));
}

// Everything up to and including the space counts as blank, so tabs, line ends and NULs go too.
// For all-blank text b reaches the size and substr gives an empty string.
UnicodeString UnicodeString::TrimLeft() const {
  size_t b = 0;
  while (b < text_.size() && text_[b] <= u' ') ++b;
  return UnicodeString(text_.substr(b));
}

UnicodeString UnicodeString::TrimRight() const {
  size_t e = text_.size();
  while (e > 0 && text_[e - 1] <= u' ') --e;
  return UnicodeString(text_.substr(0, e));
}

UnicodeString UnicodeString::Trim() const { return TrimLeft().TrimRight(); }

int UnicodeString::LastDelimiter(const UnicodeString& delimiters) const {
  // Searches from the end, so "a.b.c" with the delimiter "." gives 4.
  for (int i = Length(); i >= 1; --i)
    if (delimiters.text_.find(text_[static_cast<size_t>(i - 1)]) != std::u16string::npos) return i;
  return 0;
}

bool UnicodeString::IsDelimiter(const UnicodeString& delimiters, int index) const {
  if (index < 1 || index > Length()) return false;
  return delimiters.text_.find(text_[static_cast<size_t>(index - 1)]) != std::u16string::npos;
}

int UnicodeString::ToInt() const { return StrToInt(*this); }
int UnicodeString::ToIntDef(int defaultValue) const { return StrToIntDef(*this, defaultValue); }
double UnicodeString::ToDouble() const { return StrToFloat(*this); }

UnicodeString& UnicodeString::operator+=(const UnicodeString& rhs) {
  text_ += rhs.text_;
  return *this;
}

UnicodeString& UnicodeString::operator+=(char16_t ch) {
  text_ += ch;
  return *this;
}

std::ostream& operator<<(std::ostream& out, const UnicodeString& s) { return out << s.Utf8(); }
