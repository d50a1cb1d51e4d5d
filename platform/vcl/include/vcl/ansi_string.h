// AnsiString: the class library's 8-bit text in the ANSI code page
// (Windows-1252), with 1-based positions. Conversions to and from
// UnicodeString go through WideCharToMultiByte / MultiByteToWideChar (CP_ACP);
// a character the code page lacks becomes '?'.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

class UnicodeString;

class AnsiString {
 public:
  AnsiString() = default;
  AnsiString(const char* text);  // bytes taken as they are; null gives ""
  AnsiString(const char* text, int length);
  AnsiString(std::string text);
  AnsiString(const UnicodeString& text);
  explicit AnsiString(int value);
  explicit AnsiString(double value);

  static AnsiString StringOfChar(char ch, int count);

  int Length() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }

  // 1-based access; an index outside 1..Length() throws ERangeError.
  char operator[](int index) const;
  char& operator[](int index);

  // Same rules as UnicodeString's operations of the same names.
  int Pos(const AnsiString& sub) const;
  AnsiString SubString(int index, int count) const;
  AnsiString& Delete(int index, int count);
  AnsiString& Insert(const AnsiString& str, int index);
  AnsiString& SetLength(int length);
  AnsiString UpperCase() const;  // ASCII letters and the Windows-1252 letters
  AnsiString LowerCase() const;
  AnsiString Trim() const;
  AnsiString TrimLeft() const;
  AnsiString TrimRight() const;
  int LastDelimiter(const AnsiString& delimiters) const;
  int ToInt() const;
  int ToIntDef(int defaultValue) const;

  AnsiString& operator+=(const AnsiString& rhs);
  AnsiString& operator+=(char ch);
  friend AnsiString operator+(AnsiString lhs, const AnsiString& rhs) { return lhs += rhs; }
  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.text_ == b.text_; }
  friend bool operator!=(const AnsiString& a, const AnsiString& b) { return a.text_ != b.text_; }
  friend bool operator<(const AnsiString& a, const AnsiString& b) { return a.text_ < b.text_; }
  friend std::ostream& operator<<(std::ostream& out, const AnsiString& s);

 private:
  std::string text_;
};
