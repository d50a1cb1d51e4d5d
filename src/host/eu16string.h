// eu16string: the program's UTF-16 text, a string of 16-bit units with
// 1-based editing operations, plus the fx_ functions on zero-terminated
// 16-bit texts held in caller-owned buffers.
//
// Positions, lengths and buffer sizes count 16-bit units, never bytes.
// An 8-bit byte becomes exactly one unit: bytes below 0x80 keep their value,
// bytes 0x80-0xFF are read through the ANSI code page (Windows-1252), so a
// text read from the host as 8-bit arrives back unchanged.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

class UnicodeString;

class eu16string {
 public:
  using unit_string = std::basic_string<unsigned short>;

  eu16string() = default;
  eu16string(const eu16string&) = default;
  eu16string(eu16string&&) noexcept = default;
  eu16string(const unit_string& units);  // NOLINT: implicit by design
  // Units of a zero-terminated 16-bit text up to the first zero unit; null
  // gives the empty string.
  eu16string(const unsigned short* text);  // NOLINT
  // Windows' wchar_t text (WCHAR is 16-bit here).
  eu16string(const WCHAR* text);  // NOLINT
  // One unit per byte of a zero-terminated 8-bit text; null gives empty.
  eu16string(const char* text);  // NOLINT
  // The one-character 8-bit text of this byte; the zero byte gives empty.
  eu16string(char byte);  // NOLINT
  virtual ~eu16string() = default;

  eu16string& operator=(const eu16string&) = default;
  eu16string& operator=(eu16string&&) noexcept = default;

  unsigned int Length() const { return static_cast<unsigned int>(units_.size()); }
  bool operator==(const eu16string& other) const { return units_ == other.units_; }

  // Appenders return the resulting string as a copy.
  eu16string operator+=(char byte);
  eu16string operator+=(const unsigned short* text);
  eu16string operator+=(const eu16string& other);

  // 1-based position of the first occurrence of sub, 0 when absent. The
  // empty text is found at 1 in a non-empty string, nowhere in an empty one.
  int AnsiPos(const eu16string& sub) const;
  // Removes up to count units from 1-based index; out-of-range arguments
  // leave the string unchanged or are clamped.
  void AnsiDelete(unsigned int index, int count);
  // Inserts s so that its first unit lands at 1-based index (0 or 1
  // prepend, past the end appends).
  void AnsiInsert(eu16string s, unsigned int index);
  // Up to count units from 1-based start (below 1 counts as 1).
  eu16string AnsiSubString(int start, int count) const;

  // The class library's wide string with the same units up to the first
  // zero unit (include <vcl.h> to use it).
  UnicodeString GetUnicodeString() const;

  // Access to the units.
  const unit_string& units() const { return units_; }
  unit_string& units() { return units_; }
  // Zero-terminated view of the units (valid until the next change).
  const unsigned short* c_str() const { return units_.c_str(); }
  // Copy as a char16_t string, for Windows calls taking LPCWSTR.
  std::u16string ToU16() const { return std::u16string(units_.begin(), units_.end()); }

 private:
  unit_string units_;
};

// def for the empty text; otherwise the leading decimal integer as _wtoi
// reads it (blanks skipped, optional sign), 0 when there is none.
int StrToIntDef(eu16string s, int def);
// Signed decimal text of the 32-bit value v.
eu16string IntToEu16Str(long v);

// ---- Zero-terminated 16-bit texts in caller-owned buffers -----------------
// Units compare as unsigned 16-bit values; sizes count units.
unsigned long long fx_strlen(const unsigned short* s);
int fx_strcmp(const unsigned short* a, const unsigned short* b);
int fx_strncmp(const unsigned short* a, const unsigned short* b, unsigned long long n);
const unsigned short* fx_strchr(const unsigned short* s, unsigned short c);
unsigned short* fx_strchr(unsigned short* s, unsigned short c);
const unsigned short* fx_strstr(const unsigned short* s, const unsigned short* sub);
unsigned short* fx_strstr(unsigned short* s, const unsigned short* sub);
// Unbounded copy with terminator; returns dst.
unsigned short* fx_strcpy(unsigned short* dst, const unsigned short* src);
// Bounded copy (wcscpy_s): 0 when src with its terminator fits into size
// units; otherwise dst[0] = 0 (when size > 0) and a non-zero error code.
int fx_strcpy(unsigned short* dst, unsigned long long size, const unsigned short* src);
// Appends src behind dst's text with the bounded copy; passes its result on.
int fx_strcat(unsigned short* dst, unsigned long long size, const unsigned short* src);
// Formatted print (vswprintf_s): returns the number of units written without
// the terminator, or -1 with dst[0] = 0 when the text does not fit or the
// arguments are invalid. Conversions: %% %c (16-bit unit), %s and %ls
// (16-bit text, const unsigned short* or const WCHAR*), %hs and %S (8-bit
// text), %d %i %u %x %X %o with h/l/ll/z length, %e %f %g %E %G %a, %p;
// flags, width and precision (also '*') as in printf.
int fx_sprintf(unsigned short* dst, unsigned long long size, const unsigned short* fmt, ...);
// The same with a 16-bit literal (u"...") as the format.
int fx_sprintf(unsigned short* dst, unsigned long long size, const WCHAR* fmt, ...);
int fx_vsprintf(unsigned short* dst, unsigned long long size, const unsigned short* fmt, va_list args);

// Error codes of the bounded functions (as the C library's errno values).
constexpr int kFxStrInvalid = 22;   // EINVAL: null buffer or size 0
constexpr int kFxStrTooSmall = 34;  // ERANGE: the text does not fit
