/*
 * Converts between text and numbers or dates, changes letter case, compares text, splits file
 * paths, queries the file system and produces random numbers. The throwing, defaulting and trying
 * variants of each number conversion share one parser, ParseInt or ParseFloat, so they accept the
 * same input. Dates are day counts with the time as fraction, built on a pair of calendar
 * functions that are each other's inverse. FormatSettings and gRandSeed are shared by all callers
 * without locking, and ResetRuntimeState puts both back to their starting values.
 */
#include "vcl/sysutils.h"

#include <windows.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "text_case.h"
#include "vcl/exception.h"

TFormatSettings FormatSettings;

namespace {

// ASCII copy of a text that holds only ASCII, else "" (no number has other units).
bool AsciiOf(const UnicodeString& text, std::string& out) {
  out.clear();
  for (char16_t c : text.u16()) {
    // On refusal, out holds the characters read so far, so callers must test the result before
    // using it.
    if (c > 0x7F) return false;
    out += static_cast<char>(c);
  }
  return true;
}

// Accepts leading spaces, a sign, and "$" or "0x" for hexadecimal: "-$10" gives -16. The digits
// must reach the end of the text, so a trailing space is refused. The value is written only on
// success.
bool ParseInt(const UnicodeString& text, int& value) {
  std::string s;
  if (!AsciiOf(text, s)) return false;
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (negative) v = -v;
  // Unsigned hex values that fill the top bit wrap to negative ones: "$80000000" becomes
  // -2147483648. Nine digits such as "$100000000" are refused below, and so is "-$FFFFFFFF",
  // because a minus sign turns wrapping off.
  if (base == 16 && !negative && v > std::numeric_limits<int>::max() && v <= 0xFFFFFFFFLL)
    v = static_cast<int32_t>(static_cast<uint32_t>(v));  // "$FFFFFFFF" is -1, as the library
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  value = static_cast<int>(v);
  return true;
}

// Brings the text to the form from_chars reads, with '.' as separator. If DecimalSeparator is ',',
// "1,5" parses as 1.5 and "1.5" is refused, since its dot could be meant for grouping. Grouped
// numbers do not parse.
bool ParseFloat(const UnicodeString& text, double& value) {
  std::string s;
  if (!AsciiOf(text.Trim(), s) || s.empty()) return false;
  const char sep = static_cast<char>(FormatSettings.DecimalSeparator);
  // Only digits, one separator, sign and exponent are allowed.
  std::string normal;
  for (char c : s) {
    if (c == sep) {
      normal += '.';
    } else if (c == '.' && sep != '.') {
      return false;
    } else {
      normal += c;
    }
  }
  const char* b = normal.data();
  // from_chars accepts a leading '-' but not a '+', so the plus is skipped by hand.
  if (*b == '+') ++b;
  const auto [end, ec] = std::from_chars(b, normal.data() + normal.size(), value);
  return ec == std::errc() && end == normal.data() + normal.size();
}

UnicodeString Ascii(const std::string& s) {
  std::u16string out;
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended to a unit such as
  // 0xFFE9.
  for (char c : s) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return UnicodeString(std::move(out));
}

// Exponent written without '+' and leading zeros ("1E-05" -> "1E-5").
std::string TidyExponent(std::string s) {
  // Splits at 'E' and rebuilds the exponent: "1.5E+020" becomes "1.5E20". One digit is kept even
  // if it is zero.
  const size_t e = s.find('E');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  bool neg = false;
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    neg = exp[0] == '-';
    exp.erase(0, 1);
  }
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  return mant + "E" + (neg ? "-" : "") + exp;
}

UnicodeString WithSeparator(const std::string& s) {
  UnicodeString out = Ascii(s);
  std::u16string u = out.u16();
  for (char16_t& c : u)
    if (c == u'.') c = FormatSettings.DecimalSeparator;
  return UnicodeString(std::move(u));
}

std::string General(double value, int precision) {
  // A precision outside 1 to 15 becomes 15 instead of the nearer limit, so 0 also means full
  // precision. With precision 3, 1234567 prints as "1.23E+06" and leaves as "1.23E6".
  if (precision < 1 || precision > 15) precision = 15;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", precision, value);
  std::string s = buf;
  // %G keeps no trailing zeros already; normalise "-0".
  if (s == "-0") s = "0";
  return TidyExponent(s);
}

// Days since 1970-01-01 in the Gregorian calendar. Years are counted from March, so the leap day
// comes last, and are grouped in 400-year eras of 146097 days. For 1970-01-01: y is 1969, era 4,
// yoe 369, doy 306 and doe 135080, so 4 * 146097 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Reverses DaysFromCivil. For z = 0: era 4, doe 135080, yoe 369, doy 306 and mp 10, which is
// January; that month belongs to the next civil year, so 1969 becomes 1970.
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days passed so far; a plain division by 365 would run into
  // the next year too early near a year's end.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int>(yoe) + static_cast<int>(era * 400);
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Day 0 of TDateTime, in days since 1970-01-01.
const int64_t kEpochShift = DaysFromCivil(1899, 12, 30);

// Both Random functions advance this one seed. Until Randomize is called it starts at 0, so a
// program gets the same sequence on each run.
uint32_t gRandSeed = 0;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Returns a 1-based position, or 0 if there is none. The drive colon counts, so "C:a.txt" splits
// after position 2.
int LastSeparator(const UnicodeString& path) {
  for (int i = path.Length(); i >= 1; --i)
    if (IsSeparator(path[i]) || path[i] == u':') return i;
  return 0;
}

}  // namespace

namespace vcl_detail {
void ResetRuntimeState() {
  FormatSettings = TFormatSettings();
  gRandSeed = 0;
}
}  // namespace vcl_detail

UnicodeString IntToStr(int value) { return Ascii(std::to_string(value)); }
UnicodeString IntToStr(int64_t value) { return Ascii(std::to_string(value)); }

UnicodeString IntToHex(int64_t value, int digits) {
  char buf[32];
  // digits is a minimum width: 255 with 4 gives "00FF", and longer numbers are not cut to it. A
  // negative value prints as 64-bit two's complement, so -1 gives sixteen F's.
  std::snprintf(buf, sizeof buf, "%0*llX", digits < 0 ? 0 : digits, static_cast<unsigned long long>(value));
  return Ascii(buf);
}

int StrToInt(const UnicodeString& text) {
  int v = 0;
  if (!ParseInt(text, v)) throw EConvertError(u"'" + text + u"' is not a valid integer value");
  return v;
}

int StrToIntDef(const UnicodeString& text, int defaultValue) {
  int v = 0;
  return ParseInt(text, v) ? v : defaultValue;
}

bool TryStrToInt(const UnicodeString& text, int& value) { return ParseInt(text, value); }

double StrToFloat(const UnicodeString& text) {
  double v = 0;
  if (!ParseFloat(text, v)) throw EConvertError(u"'" + text + u"' is not a valid floating point value");
  return v;
}

double StrToFloatDef(const UnicodeString& text, double defaultValue) {
  double v = 0;
  // Parsing goes into a local, because from_chars may store a number before the text is refused:
  // "12abc" sets v to 12, yet the default is returned.
  return ParseFloat(text, v) ? v : defaultValue;
}

bool TryStrToFloat(const UnicodeString& text, double& value) { return ParseFloat(text, value); }

UnicodeString FloatToStr(double value) { return WithSeparator(General(value, 15)); }

UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  char buf[512];
  switch (format) {
    case ffGeneral:
      return WithSeparator(General(value, precision));
    case ffFixed:
      // digits is held to 0 to 18. The largest double has 309 integer digits, so sign, point and
      // decimals still fit in buf.
      std::snprintf(buf, sizeof buf, "%.*f", digits < 0 ? 0 : (digits > 18 ? 18 : digits), value);
      return WithSeparator(buf);
    case ffNumber: {
      std::snprintf(buf, sizeof buf, "%.*f", digits < 0 ? 0 : (digits > 18 ? 18 : digits), value);
      std::string s = buf;
      const size_t dot = s.find('.');
      std::string intPart = s.substr(0, dot);
      const std::string rest = dot == std::string::npos ? "" : s.substr(dot);
      const bool neg = !intPart.empty() && intPart[0] == '-';
      // The sign is taken off before grouping, since it would count as a digit and "-123456" would
      // get a separator right after the minus.
      if (neg) intPart.erase(0, 1);
      std::u16string grouped;
      for (size_t i = 0; i < intPart.size(); ++i) {
        // A separator goes wherever a multiple of three digits remains. For "1234567" that is at i
        // = 1 and i = 4, giving 1,234,567 when the separator is a comma.
        if (i > 0 && (intPart.size() - i) % 3 == 0) grouped += FormatSettings.ThousandSeparator;
        grouped += static_cast<char16_t>(intPart[i]);
      }
      return UnicodeString(neg ? u"-" : u"") + UnicodeString(grouped) + WithSeparator(rest);
    }
    // precision counts all significant digits, hence one less after the point, and digits is the
    // least number of exponent digits. 12345 with precision 3 and digits 4 prints as "1.23E+04"
    // and becomes "1.23E+0004". The exponent's sign is kept, unlike in the general format.
    case ffExponent: {
      std::snprintf(buf, sizeof buf, "%.*E", precision > 1 ? precision - 1 : 0, value);
      std::string s = buf;
      const size_t e = s.find('E');
      std::string exp = s.substr(e + 2);
      while (static_cast<int>(exp.size()) > (digits < 1 ? 1 : digits) && exp[0] == '0') exp.erase(0, 1);
      while (static_cast<int>(exp.size()) < digits) exp.insert(0, "0");
      return WithSeparator(s.substr(0, e + 2) + exp);
    }
    case ffCurrency:
      break;
  }
  throw std::logic_error("stand-in: FloatToStrF with ffCurrency not supported");
}

UnicodeString Trim(const UnicodeString& s) { return s.Trim(); }
UnicodeString TrimLeft(const UnicodeString& s) { return s.TrimLeft(); }
UnicodeString TrimRight(const UnicodeString& s) { return s.TrimRight(); }

// Changes only a to z; accented and other letters stay as they are. CompareText and SameText build
// on this, so they ignore case for ASCII letters alone.
UnicodeString UpperCase(const UnicodeString& s) {
  std::u16string u = s.u16();
  for (char16_t& c : u)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return UnicodeString(std::move(u));
}

UnicodeString LowerCase(const UnicodeString& s) {
  std::u16string u = s.u16();
  for (char16_t& c : u)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return UnicodeString(std::move(u));
}

UnicodeString AnsiUpperCase(const UnicodeString& s) { return s.UpperCase(); }
UnicodeString AnsiLowerCase(const UnicodeString& s) { return s.LowerCase(); }

int CompareText(const UnicodeString& a, const UnicodeString& b) {
  const UnicodeString ua = UpperCase(a), ub = UpperCase(b);
  return ua < ub ? -1 : (ub < ua ? 1 : 0);
}

bool SameText(const UnicodeString& a, const UnicodeString& b) { return CompareText(a, b) == 0; }
int Pos(const UnicodeString& sub, const UnicodeString& s) { return s.Pos(sub); }

namespace {
int AnsiCompare(DWORD flags, const AnsiString& a, const AnsiString& b) {
  // CompareStringA answers 1, 2 or 3 for less, equal and greater; subtracting CSTR_EQUAL, which is
  // 2, turns that into -1, 0 or 1. The order follows the user's locale, not the character codes.
  return CompareStringA(LOCALE_USER_DEFAULT, flags, a.c_str(), a.Length(), b.c_str(), b.Length()) - CSTR_EQUAL;
}
}  // namespace

int AnsiCompareStr(const AnsiString& a, const AnsiString& b) { return AnsiCompare(0, a, b); }
int AnsiCompareText(const AnsiString& a, const AnsiString& b) { return AnsiCompare(NORM_IGNORECASE, a, b); }
int AnsiPos(const UnicodeString& sub, const UnicodeString& s) { return s.Pos(sub); }
AnsiString Trim(const AnsiString& s) { return s.Trim(); }

AnsiString UpperCase(const AnsiString& s) {
  std::string u = s.str();
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return AnsiString(std::move(u));
}

AnsiString LowerCase(const AnsiString& s) {
  std::string u = s.str();
  for (char& c : u)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return AnsiString(std::move(u));
}

int Pos(const AnsiString& sub, const AnsiString& s) { return s.Pos(sub); }

// ---- Dates ------------------------------------------------------------------------

TDateTime EncodeDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || year > 9999)
    throw EConvertError(u"Invalid argument to date encode");
  // Yields a whole day number, which is midnight: 1900-01-01 is day 2, because day 0 is
  // 1899-12-30.
  return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                             kEpochShift);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    throw EConvertError(u"Invalid argument to time encode");
  // The time as a fraction of a day's 86400000 milliseconds, so 12:00 is 0.5 and can be added to a
  // date.
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
}

void DecodeDate(TDateTime value, Word& year, Word& month, Word& day) {
  int y = 0;
  unsigned m = 0, d = 0;
  // floor, not truncation, picks the day, matching DecodeTime: -0.25 is 18:00 on 1899-12-29.
  CivilFromDays(static_cast<int64_t>(std::floor(value)) + kEpochShift, y, m, d);
  year = static_cast<Word>(y);
  month = static_cast<Word>(m);
  day = static_cast<Word>(d);
}

void DecodeTime(TDateTime value, Word& hour, Word& minute, Word& second, Word& millisecond) {
  const double frac = value - std::floor(value);
  auto ms = static_cast<int64_t>(std::llround(frac * 86400000.0));
  // A fraction just below 1 can round up to a full day; holding it to 23:59:59.999 avoids hour 24,
  // as the date would not move along with it.
  if (ms >= 86400000) ms = 86399999;
  hour = static_cast<Word>(ms / 3600000);
  // Each unit is divided out and reduced by the next larger one: 45296789 ms gives 12:34:56.789.
  minute = static_cast<Word>(ms / 60000 % 60);
  second = static_cast<Word>(ms / 1000 % 60);
  millisecond = static_cast<Word>(ms % 1000);
}

// Starts from a fixed date and adds the system's millisecond tick count, so it shows elapsed time
// and not the calendar clock.
TDateTime Now() { return EncodeDate(2026, 1, 1) + static_cast<double>(GetTickCount()) / 86400000.0; }
TDateTime Date() { return std::floor(Now()); }

UnicodeString DateToStr(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  char buf[32];
  // The order is day, month, year whatever FormatSettings says. The braces widen each Word to the
  // unsigned that %u expects.
  std::snprintf(buf, sizeof buf, "%02u/%02u/%04u", unsigned{d}, unsigned{m}, unsigned{y});
  return Ascii(buf);
}

UnicodeString TimeToStr(TDateTime value) {
  Word h, n, s, ms;
  DecodeTime(value, h, n, s, ms);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", unsigned{h}, unsigned{n}, unsigned{s});
  return Ascii(buf);
}

UnicodeString DateTimeToStr(TDateTime value) {
  Word h, n, s, ms;
  DecodeTime(value, h, n, s, ms);
  // At midnight the date stands alone. Milliseconds are not looked at, so half a second past
  // midnight also shows only the date.
  if (h == 0 && n == 0 && s == 0) return DateToStr(value);
  return DateToStr(value) + u" " + TimeToStr(value);
}

// ---- File names -------------------------------------------------------------------

UnicodeString ExtractFileName(const UnicodeString& path) {
  // With no separator the position is 0 and the whole path is the name.
  return path.SubString(LastSeparator(path) + 1, path.Length());
}

// The separator stays on: "C:\dir\a.txt" gives "C:\dir\", so this and ExtractFileName together
// make up the full path.
UnicodeString ExtractFilePath(const UnicodeString& path) { return path.SubString(1, LastSeparator(path)); }

UnicodeString ExtractFileDir(const UnicodeString& path) {
  int i = LastSeparator(path);
  // Drops the separator unless it denotes a root: "C:\dir\a.txt" gives "C:\dir", but "C:\a.txt"
  // keeps "C:\" and "\a" keeps "\".
  if (i > 1 && IsSeparator(path[i]) && path[i - 1] != u':') --i;
  return path.SubString(1, i);
}

UnicodeString ExtractFileExt(const UnicodeString& path) {
  // Separators are searched along with the dot, so a dot in a folder name does not count: "a.b\c"
  // has no extension. The result includes the dot.
  const int dot = path.LastDelimiter(u".\\/:");
  if (dot > 0 && path[dot] == u'.') return path.SubString(dot, path.Length());
  return UnicodeString();
}

UnicodeString ChangeFileExt(const UnicodeString& path, const UnicodeString& extension) {
  const int dot = path.LastDelimiter(u".\\/:");
  // The new extension must bring its own dot: "a.txt" with ".bak" gives "a.bak". An empty one
  // strips the old extension.
  if (dot > 0 && path[dot] == u'.') return path.SubString(1, dot - 1) + extension;
  return path + extension;
}

UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path) {
  if (!path.IsEmpty() && IsSeparator(path[path.Length()])) return path;
  // The style follows the path itself: one backslash anywhere selects "\", otherwise "/" is added.
  const bool windows = path.Pos(u"\\") > 0;
  return path + (windows ? u"\\" : u"/");
}

UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& path) {
  // The length test keeps a lone "\" or "/" from turning into an empty path. Only one separator is
  // removed.
  if (path.Length() > 1 && IsSeparator(path[path.Length()])) return path.SubString(1, path.Length() - 1);
  return path;
}

bool FileExists(const UnicodeString& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const UnicodeString& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  // The failure value has all bits set, so it must be ruled out first or a missing path would pass
  // as a directory.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

UnicodeString GetCurrentDir() {
  // Called with no buffer, the function returns the size including the terminator; the second call
  // returns the length without it, and resize drops the surplus unit.
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return UnicodeString();
  std::u16string buf(n, u'\0');
  const DWORD got = GetCurrentDirectoryW(n, buf.data());
  buf.resize(got);
  return UnicodeString(std::move(buf));
}

bool SetCurrentDir(const UnicodeString& path) { return SetCurrentDirectoryW(path.c_str()) != 0; }

// ---- Random numbers (linear congruential, as the library's) ----------------------------

void Randomize() { gRandSeed = GetTickCount(); }

double Random() {
  // The unsigned product wraps modulo 2^32, which the generator depends on. Dividing by 2^32 gives
  // a result from 0 up to but not including 1.
  gRandSeed = gRandSeed * 134775813u + 1u;
  return static_cast<double>(gRandSeed) / 4294967296.0;
}

int Random(int range) {
  // An empty range returns 0 without advancing the seed, so the sequence is unaffected.
  if (range <= 0) return 0;
  gRandSeed = gRandSeed * 134775813u + 1u;
  // Scales the seed to 0 through range - 1 using the upper half of a 64-bit product: seed
  // 0x80000000 with range 10 gives 5. In 32 bits the product would overflow.
  return static_cast<int>((static_cast<uint64_t>(gRandSeed) * static_cast<uint64_t>(range)) >> 32);
}
