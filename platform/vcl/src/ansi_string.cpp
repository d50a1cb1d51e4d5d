/*
 * A byte string with 1-based positions, held in one std::string and measured in bytes. Text passes
 * to and from UTF-16 through the ANSI code page, so characters that page lacks are lost on the way
 * in. Searching and editing work on the raw bytes, while number parsing, stream output and the
 * case mapping of non-ASCII bytes go through wide text. The index operators throw on a bad
 * position, whereas the substring and editing methods clamp or ignore it.
 */
#include "vcl/ansi_string.h"

#include <ostream>

#include "code_page.h"
#include "text_case.h"
#include "utf8.h"
#include "vcl/exception.h"
#include "vcl/sysutils.h"
#include "vcl/unicode_string.h"

namespace {

// Case mapping of one Windows-1252 byte, through its UTF-16 unit.
char MapByte(char c, char16_t (*map)(char16_t)) {
  const auto b = static_cast<unsigned char>(c);
  if (b < 0x80) return static_cast<char>(map(b));
  const std::u16string wide = vcl_detail::AnsiToWide(std::string(1, c));
  if (wide.size() != 1) return c;
  const std::string back = vcl_detail::WideToAnsi(std::u16string(1, map(wide[0])));
  // The byte stays as it was when the mapped unit has no single byte in the code page, so case
  // mapping cannot change a string's length.
  return back.size() == 1 && back[0] != '?' ? back[0] : c;
}

}  // namespace

AnsiString::AnsiString(const char* text) : text_(text ? text : "") {}
// Zero bytes do not end the copy, so the caller must supply at least length readable bytes.
AnsiString::AnsiString(const char* text, int length)
    : text_(text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string()) {}
AnsiString::AnsiString(std::string text) : text_(std::move(text)) {}
AnsiString::AnsiString(const UnicodeString& text) : text_(vcl_detail::WideToAnsi(text.u16())) {}
AnsiString::AnsiString(int value) : AnsiString(IntToStr(value)) {}
AnsiString::AnsiString(double value) : AnsiString(FloatToStr(value)) {}

AnsiString AnsiString::StringOfChar(char ch, int count) {
  return AnsiString(std::string(count > 0 ? static_cast<size_t>(count) : 0, ch));
}

char AnsiString::operator[](int index) const {
  if (index < 1 || index > Length()) throw ERangeError(u"String index out of range (" + IntToStr(index) + u")");
  return text_[static_cast<size_t>(index - 1)];
}

char& AnsiString::operator[](int index) {
  if (index < 1 || index > Length()) throw ERangeError(u"String index out of range (" + IntToStr(index) + u")");
  return text_[static_cast<size_t>(index - 1)];
}

// Zero means not found, so a hit moves up by one: "ca" in "abcabc" is found at offset 2 and gives
// 3. An empty sub is answered first because find would report it at offset 0.
int AnsiString::Pos(const AnsiString& sub) const {
  if (sub.IsEmpty()) return 0;
  const size_t at = text_.find(sub.text_);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

AnsiString AnsiString::SubString(int index, int count) const {
  // Raising the index leaves count alone, so SubString(-1, 3) still yields the first three bytes.
  // The length check then keeps substr from throwing on a start past the end.
  if (index < 1) index = 1;
  if (count <= 0 || index > Length()) return AnsiString();
  return AnsiString(text_.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

AnsiString& AnsiString::Delete(int index, int count) {
  // A bad index changes nothing here, but a count that is too large just deletes up to the end.
  if (index >= 1 && index <= Length() && count > 0)
    text_.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
  return *this;
}

AnsiString& AnsiString::Insert(const AnsiString& str, int index) {
  if (index < 1) index = 1;
  // Length() + 1 is the position after the last byte, so larger indexes append.
  if (index > Length() + 1) index = Length() + 1;
  text_.insert(static_cast<size_t>(index - 1), str.text_);
  return *this;
}

AnsiString& AnsiString::SetLength(int length) {
  text_.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  return *this;
}

AnsiString AnsiString::UpperCase() const {
  std::string out = text_;
  for (char& c : out) c = MapByte(c, vcl_detail::UpperUnit);
  return AnsiString(std::move(out));
}

AnsiString AnsiString::LowerCase() const {
  std::string out = text_;
  for (char& c : out) c = MapByte(c, vcl_detail::LowerUnit);
  return AnsiString(std::move(out));
}

// The unsigned cast matters: where char is signed, bytes from 0x80 up are negative and would be
// trimmed as if they were blanks.
AnsiString AnsiString::TrimLeft() const {
  size_t b = 0;
  while (b < text_.size() && static_cast<unsigned char>(text_[b]) <= ' ') ++b;
  return AnsiString(text_.substr(b));
}

AnsiString AnsiString::TrimRight() const {
  size_t e = text_.size();
  while (e > 0 && static_cast<unsigned char>(text_[e - 1]) <= ' ') --e;
  return AnsiString(text_.substr(0, e));
}

AnsiString AnsiString::Trim() const { return TrimLeft().TrimRight(); }

int AnsiString::LastDelimiter(const AnsiString& delimiters) const {
  for (int i = Length(); i >= 1; --i)
    if (delimiters.text_.find(text_[static_cast<size_t>(i - 1)]) != std::string::npos) return i;
  return 0;
}

int AnsiString::ToInt() const { return StrToInt(UnicodeString(*this)); }
int AnsiString::ToIntDef(int defaultValue) const { return StrToIntDef(UnicodeString(*this), defaultValue); }

AnsiString& AnsiString::operator+=(const AnsiString& rhs) {
  text_ += rhs.text_;
  return *this;
}

AnsiString& AnsiString::operator+=(char ch) {
  text_ += ch;
  return *this;
}

// The stream receives UTF-8, not the stored code page bytes.
std::ostream& operator<<(std::ostream& out, const AnsiString& s) { return out << UnicodeString(s).Utf8(); }
