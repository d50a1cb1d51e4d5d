/*
 * Cuts words off separated lists, converts and copies zero-terminated 16-bit texts, and gives
 * character widths. Both string conversions share one cut at the first zero unit, and the ANSI one
 * goes through the UnicodeString one. The width functions form a chain: QDGetCharWidth narrows the
 * character, OldGetCharWidth turns the font number into a name, and CharWidthInFont picks a table
 * width or measures on the canvas.
 */
#include "host/text_helpers.h"

#include "host/fonts.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

enum class MusicFontFamily { Maestro, Petrucci, Other };

struct AccidentalWidths {
  char character;
  int maestro;
  int petrucci;
  int other;
};
// Widths at size 24.
constexpr AccidentalWidths kAccidentalWidths[] = {
    {'#', 23, 23, 27},
    {'b', 20, 21, 23},
    {'n', 19, 18, 20},
};
constexpr int kAccidentalSize = 24;
constexpr int kWidthWithoutCanvas = 10;
constexpr int kMeasuredScale = 3000;  // measured width x 3000 / 1000
constexpr int kMeasuredDivisor = 1000;

// Takes the name by value because it is upper-cased in place; the search then matches the family
// anywhere in the name and in any case.
MusicFontFamily FamilyOf(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (name.find("MAESTRO") != std::string::npos) return MusicFontFamily::Maestro;
  if (name.find("PETRUCCI") != std::string::npos) return MusicFontFamily::Petrucci;
  return MusicFontFamily::Other;
}

// Units up to the first zero unit.
std::u16string UnitsToZero(const eu16string& text) {
  const auto& units = text.units();
  // Without a zero unit the search gives the end, so the whole text is kept.
  const auto end = std::find(units.begin(), units.end(), static_cast<unsigned short>(0));
  return std::u16string(units.begin(), end);
}

}  // namespace

// Repeated calls walk a list: "a;b" gives "a" and leaves "b", then gives "b" and leaves an empty
// text. "a;" leaves an empty text straight after "a".
AnsiString FirstWord(AnsiString& text, char separator) {
  const std::string& all = text.str();
  const auto at = all.find(separator);
  if (at == std::string::npos) {
    AnsiString word = text;
    text = AnsiString();
    return word;
  }
  // The word is cut out before text is assigned, since all may refer to the characters text holds.
  AnsiString word(all.substr(0, at));
  text = AnsiString(all.substr(at + 1));
  return word;
}

AnsiString eu16stringToAnsiString(const eu16string& text) {
  return AnsiString(ToUnicodeStringIfWindows(text));
}

UnicodeString ToUnicodeStringIfWindows(const eu16string& text) { return UnicodeString(UnitsToZero(text)); }

void strcpyu16(unsigned short* destination, const unsigned short* source, int n) {
  if (destination == nullptr || n < 1) return;
  int i = 0;
  if (source != nullptr) {
    for (; i < n && source[i] != 0; ++i) destination[i] = source[i];
  }
  // When i reaches n the source filled the buffer, so its last unit gives way to the terminator:
  // with n = 4, "abcdef" ends as "abc".
  destination[i == n ? n - 1 : i] = 0;
}

void cpyeUniChar16towchar(WCHAR* destination, const unsigned short* source) {
  if (destination == nullptr) return;
  size_t i = 0;
  if (source != nullptr) {
    for (; source[i] != 0; ++i) destination[i] = static_cast<WCHAR>(source[i]);
  }
  destination[i] = 0;
}

int OldGetCharWidth(char character, int font, int size) {
  char name[kFontNameBufferSize] = "";
  // An unknown font number leaves an empty name, which counts as the Other family.
  if (!FX_FontNumToName(static_cast<int16_t>(font), name)) name[0] = 0;
  return CharWidthInFont(name, character, size, Host.MeasuringCanvas);
}

int QDGetCharWidth(unsigned long character, int font, int size) {
  return OldGetCharWidth(static_cast<char>(character & 0xFF), font, size);
}

int CharWidthInFont(const std::string& fontName, char character, int size, TCanvas* canvas) {
  const MusicFontFamily family = FamilyOf(fontName);
  for (const AccidentalWidths& row : kAccidentalWidths) {
    if (row.character != character) continue;
    const int width = family == MusicFontFamily::Maestro    ? row.maestro
                      : family == MusicFontFamily::Petrucci ? row.petrucci
                                                            : row.other;
    // Multiplying first keeps the fraction until the single division: '#' in Maestro at size 12
    // gives 23 * 12 / 24 = 11.
    return width * size / kAccidentalSize;
  }
  if (canvas == nullptr) return kWidthWithoutCanvas;
  canvas->Font()->SetName(UnicodeString::FromUtf8(fontName));
  canvas->Font()->SetSize(size);
  const UnicodeString text(AnsiString(std::string(1, character)));
  // The measured extent is tripled, so 7 becomes 21; the table widths above are not.
  return canvas->TextExtent(text).cx * kMeasuredScale / kMeasuredDivisor;
}
