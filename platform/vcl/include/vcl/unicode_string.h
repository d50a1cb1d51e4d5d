// UnicodeString: the class library's 16-bit text, with 1-based positions.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

class AnsiString;

class UnicodeString {
 public:
  UnicodeString() = default;
  UnicodeString(const char16_t* text);  // null gives the empty text
  UnicodeString(const char16_t* text, int length);
  UnicodeString(std::u16string text);
  UnicodeString(std::u16string_view text);
  // 8-bit text in the ANSI code page (Windows-1252), converted through the
  // code-page functions; null gives the empty text.
  UnicodeString(const char* text);
  UnicodeString(const AnsiString& text);
  // Decimal text of a number, as the class library's numeric constructors.
  explicit UnicodeString(int value);
  explicit UnicodeString(long long value);
  explicit UnicodeString(double value);

  static UnicodeString StringOfChar(char16_t ch, int count);
  // UTF-8 text (for tests, logs and the host program's transcript).
  static UnicodeString FromUtf8(std::string_view text);

  int Length() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  const char16_t* c_str() const { return text_.c_str(); }
  const std::u16string& u16() const { return text_; }
  std::string Utf8() const;

  // 1-based access; an index outside 1..Length() throws ERangeError.
  char16_t operator[](int index) const;
  char16_t& operator[](int index);

  // 1-based position of the first occurrence of sub, 0 when absent (and for an
  // empty sub).
  int Pos(const UnicodeString& sub) const;
  // Count units from index (1-based); an index below 1 counts from 1, counts
  // running past the end stop at the end, a non-positive count gives "".
  UnicodeString SubString(int index, int count) const;
  // Removes count units from index; an index outside 1..Length() or a
  // non-positive count changes nothing.
  UnicodeString& Delete(int index, int count);
  // Inserts str before index; an index below 1 inserts at the start, one past
  // the end appends.
  UnicodeString& Insert(const UnicodeString& str, int index);
  UnicodeString& SetLength(int length);

  UnicodeString UpperCase() const;
  UnicodeString LowerCase() const;
  UnicodeString Trim() const;       // removes units <= ' ' at both ends
  UnicodeString TrimLeft() const;
  UnicodeString TrimRight() const;
  // 1-based position of the last unit that is one of delimiters, 0 when none.
  int LastDelimiter(const UnicodeString& delimiters) const;
  bool IsDelimiter(const UnicodeString& delimiters, int index) const;

  int ToInt() const;                 // throws EConvertError
  int ToIntDef(int defaultValue) const;
  double ToDouble() const;           // throws EConvertError

  UnicodeString& operator+=(const UnicodeString& rhs);
  UnicodeString& operator+=(char16_t ch);
  friend UnicodeString operator+(UnicodeString lhs, const UnicodeString& rhs) { return lhs += rhs; }
  friend bool operator==(const UnicodeString& a, const UnicodeString& b) { return a.text_ == b.text_; }
  friend bool operator!=(const UnicodeString& a, const UnicodeString& b) { return a.text_ != b.text_; }
  friend bool operator<(const UnicodeString& a, const UnicodeString& b) { return a.text_ < b.text_; }
  friend bool operator>(const UnicodeString& a, const UnicodeString& b) { return a.text_ > b.text_; }
  friend bool operator<=(const UnicodeString& a, const UnicodeString& b) { return a.text_ <= b.text_; }
  friend bool operator>=(const UnicodeString& a, const UnicodeString& b) { return a.text_ >= b.text_; }
  friend std::ostream& operator<<(std::ostream& out, const UnicodeString& s);

 private:
  std::u16string text_;
};

typedef UnicodeString String;
