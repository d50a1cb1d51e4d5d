// The run-time library's free functions: number <-> text, case, trimming,
// dates on the virtual clock, file names, random numbers.
#pragma once

#include <cstdint>

#include "vcl/ansi_string.h"
#include "vcl/types.h"
#include "vcl/unicode_string.h"

// Decimal separator of the user's locale, used by StrToFloat / FloatToStr.
// '.' unless a test sets another (vcl_standin::Reset restores '.').
struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
};
extern TFormatSettings FormatSettings;

UnicodeString IntToStr(int value);
UnicodeString IntToStr(int64_t value);
UnicodeString IntToHex(int64_t value, int digits);
// Leading/trailing blanks are allowed, "$" marks hexadecimal; anything else
// throws EConvertError "'<text>' is not a valid integer value".
int StrToInt(const UnicodeString& text);
int StrToIntDef(const UnicodeString& text, int defaultValue);
bool TryStrToInt(const UnicodeString& text, int& value);
// Uses FormatSettings.DecimalSeparator; throws EConvertError
// "'<text>' is not a valid floating point value".
double StrToFloat(const UnicodeString& text);
double StrToFloatDef(const UnicodeString& text, double defaultValue);
bool TryStrToFloat(const UnicodeString& text, double& value);
// General format: at most 15 significant digits, no trailing zeros.
UnicodeString FloatToStr(double value);
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits);

UnicodeString Trim(const UnicodeString& s);
UnicodeString TrimLeft(const UnicodeString& s);
UnicodeString TrimRight(const UnicodeString& s);
UnicodeString UpperCase(const UnicodeString& s);  // ASCII letters only
UnicodeString LowerCase(const UnicodeString& s);
UnicodeString AnsiUpperCase(const UnicodeString& s);  // every letter
UnicodeString AnsiLowerCase(const UnicodeString& s);
int CompareText(const UnicodeString& a, const UnicodeString& b);  // ASCII case-insensitive
bool SameText(const UnicodeString& a, const UnicodeString& b);
int Pos(const UnicodeString& sub, const UnicodeString& s);
int AnsiPos(const UnicodeString& sub, const UnicodeString& s);
AnsiString Trim(const AnsiString& s);
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
int Pos(const AnsiString& sub, const AnsiString& s);
// The user's locale order (CompareStringA, LOCALE_USER_DEFAULT): negative,
// 0 or positive. AnsiCompareStr regards case, AnsiCompareText ignores it
// (NORM_IGNORECASE).
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
int AnsiCompareText(const AnsiString& a, const AnsiString& b);

// Dates: Now() = the stand-in's start date plus GetTickCount() of the
// virtual clock (see platform/vcl/README.md).
TDateTime Now();
TDateTime Date();
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
void DecodeDate(TDateTime value, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime value, Word& hour, Word& minute, Word& second, Word& millisecond);
// "dd/mm/yyyy hh:nn:ss"; DateTimeToStr leaves the time out at midnight.
UnicodeString DateTimeToStr(TDateTime value);
UnicodeString DateToStr(TDateTime value);
UnicodeString TimeToStr(TDateTime value);

// File names: both '\\' and '/' separate folders.
UnicodeString ExtractFileName(const UnicodeString& path);
UnicodeString ExtractFilePath(const UnicodeString& path);  // with trailing separator
UnicodeString ExtractFileDir(const UnicodeString& path);   // without
UnicodeString ExtractFileExt(const UnicodeString& path);   // with the dot
UnicodeString ChangeFileExt(const UnicodeString& path, const UnicodeString& extension);
UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path);
UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& path);
bool FileExists(const UnicodeString& path);
bool DirectoryExists(const UnicodeString& path);
UnicodeString GetCurrentDir();
bool SetCurrentDir(const UnicodeString& path);

// Deterministic generator; vcl_standin::Reset re-seeds it.
void Randomize();
double Random();         // [0, 1)
int Random(int range);   // [0, range)
