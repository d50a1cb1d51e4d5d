/*
 * Checks splitting, converting and copying of host texts, and the character widths derived from
 * font names. Most tests run a table of inputs through one function. The width tests come in two
 * layers: CharWidthInFont takes a font name and a canvas directly, while QDGetCharWidth finds the
 * name by the host's font number and the canvas in the global Host. Both must give the same
 * numbers, so a changed width has to be changed in both tables.
 */
#include "host/text_helpers.h"

#include <gtest/gtest.h>
#include <finale_standin.h>
#include <testkit/fixture.h>

#include <algorithm>
#include <string>
#include <vector>


namespace {

using Units = std::vector<unsigned short>;

// Builds a zero-terminated text of unsigned short, a type distinct from char16_t. As a temporary
// it lives until the end of the full expression, long enough for the call that receives its data
// pointer.
Units Z(const char16_t* text) {
  Units units;
  for (; *text != 0; ++text) units.push_back(*text);
  units.push_back(0);
  return units;
}

TEST(FirstWordTest, TakesTheFieldBeforeTheSeparator) {
  struct Row {
    const char* text;
    char separator;
    const char* word;
    const char* rest;
  };
  // The text is passed by reference and loses the word together with its separator. Without a
  // separator the whole text is the word and nothing remains, so "x" and "x," cannot be told apart
  // afterwards.
  const Row rows[] = {
      {"12,34,56", ',', "12", "34,56"},
      {",34", ',', "", "34"},
      {"56", ',', "56", ""},
      {"", ',', "", ""},
      {"a|b,c", '|', "a", "b,c"},
      {"x,", ',', "x", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    AnsiString text(row.text);
    EXPECT_EQ(FirstWord(text, row.separator), AnsiString(row.word));
    EXPECT_EQ(text, AnsiString(row.rest));
  }
}

TEST(FirstWordTest, WalksAWholeList) {
  AnsiString list("C1,,T x,");
  std::vector<std::string> fields;
  while (!list.IsEmpty()) fields.push_back(FirstWord(list, ',').str());
  // The empty field in the middle is kept, but the trailing separator adds none: once "T x" is
  // taken the list is empty and the loop ends.
  EXPECT_EQ(fields, (std::vector<std::string>{"C1", "", "T x"}));
}

TEST(Eu16StringConversion, StopsAtTheFirstZeroUnitAndUsesTheAnsiCodePage) {
  eu16string text(u"Gr\u00FC\u00DF \u20AC");
  // An embedded zero cannot come from a literal passed as a pointer, so it is appended to the
  // units directly.
  text.units().push_back(0);
  text.units().push_back('x');  // behind the zero: not converted
  EXPECT_EQ(eu16stringToAnsiString(text), AnsiString("Gr\xFC\xDF \x80"));
  EXPECT_EQ(ToUnicodeStringIfWindows(text), UnicodeString(u"Gr\u00FC\u00DF \u20AC"));
  EXPECT_EQ(text.GetUnicodeString(), UnicodeString(u"Gr\u00FC\u00DF \u20AC"));
  // A character the code page lacks becomes its substitute.
  EXPECT_EQ(eu16stringToAnsiString(eu16string(u"\u263A!")), AnsiString("?!"));
}

TEST(Eu16StringConversion, EightBitTextSurvivesTheRoundTrip) {
  // Every byte an 8-bit host text can carry comes back unchanged.
  std::string all;
  // Starts at 1 because a zero byte would end the text. The range includes 81, 8D, 8F, 90 and 9D,
  // which have no character in Windows-1252 and must still come back.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(eu16stringToAnsiString(eu16string(all.c_str())).str(), all);
}

TEST(Copy16BitTexts, StrcpyU16AlwaysTerminatesWithinN) {
  struct Row {
    const char16_t* source;
    const char16_t* expected;
  };
  const Row rows[] = {{u"ab", u"ab"}, {u"abcd", u"abc"}, {u"abc", u"abc"}, {u"", u""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.expected, row.expected + std::char_traits<char16_t>::length(row.expected)));
    // Two units more than the limit of 4, filled with a marker, so that a write past the limit can
    // be seen.
    Units destination(6, 0xEEEE);
    // The limit counts the terminator, so "abcd" loses its last letter while "abc" just fits.
    strcpyu16(destination.data(), Z(row.source).data(), 4);
    const Units expected = Z(row.expected);
    EXPECT_EQ(Units(destination.begin(), destination.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(destination[4], 0xEEEE);  // nothing written past n units
  }
}

TEST(Copy16BitTexts, CopyToWideCharStopsAtTheTerminator) {
  WCHAR destination[8];
  std::fill(std::begin(destination), std::end(destination), u'#');
  cpyeUniChar16towchar(destination, nullptr);
  EXPECT_EQ(destination[0], 0);
  // A null source counts as an empty text: one terminator is written and the rest of the buffer
  // stays.
  EXPECT_EQ(destination[1], u'#');
  cpyeUniChar16towchar(destination, Z(u"h\u00E9").data());
  EXPECT_EQ(std::u16string(destination), u"h\u00E9");
}

TEST(CharWidth, AccidentalsHaveFixedWidthsPerMusicFontFamily) {
  struct Row {
    const char* font;
    char character;
    int size;
    int expected;
  };
  // Widths are defined at size 24 and scaled with integer division: 23 x 12 / 24 = 11.5 becomes
  // 11, and 20 x 48 / 24 is 40. The family is found inside a longer name, as "MaestroTimes" shows,
  // and any other name takes the general widths. No canvas is needed for these characters.
  const Row rows[] = {
      {"Maestro", '#', 12, 11},        // 23 x 12 / 24
      {"MaestroTimes", '#', 24, 23},
      {"Petrucci", 'b', 24, 21},
      {"my petrucci font", 'n', 24, 18},  // the name is compared upper-cased
      {"Times New Roman", 'n', 48, 40},
      {"", '#', 24, 27},
      {"Maestro", 'b', 7, 5},          // truncated: 20 x 7 / 24 = 5.8
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.font) + " " + row.character);
    EXPECT_EQ(CharWidthInFont(row.font, row.character, row.size, nullptr), row.expected);
  }
}

TEST(CharWidth, OtherCharactersAreMeasuredOnTheCanvasOrCountTen) {
  EXPECT_EQ(CharWidthInFont("Times", 'a', 24, nullptr), 10);
  TCanvas canvas;
  for (char c : {'a', 'M', 'i'}) {
    SCOPED_TRACE(c);
    // A fresh canvas per character, so the expected width cannot profit from a font that the
    // tested call has set.
    TCanvas reference;
    reference.Font()->SetName(u"Times");
    reference.Font()->SetSize(11);
    const int measured = reference.TextExtent(UnicodeString(std::u16string(1, static_cast<char16_t>(c)))).cx;
    EXPECT_EQ(CharWidthInFont("Times", c, 11, &canvas), measured * 3);
    // The call leaves its font selected on the caller's canvas; it does not restore the former
    // one.
    EXPECT_EQ(canvas.Font()->Name(), UnicodeString(u"Times"));
    EXPECT_EQ(canvas.Font()->Size(), 11);
  }
  // A letter 7 pixels wide counts 21: at 96 pixels per inch an 11-point
  // font is 15 pixels high and a plain letter 15 x 4 / 8 = 7 wide.
  EXPECT_EQ(CharWidthInFont("Arial", 'k', 11, &canvas), 21);
}

// Host fonts of the stand-in's document: 0 Maestro, 1 Times New Roman,
// 6 Petrucci.
class HostCharWidthTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"widths");
  }
};

TEST_F(HostCharWidthTest, AccidentalsByTheHostFontsFamily) {
  struct Row {
    unsigned long character;
    int font;
    int size;
    int expected;
  };
  const Row rows[] = {
      {'#', 0, 12, 11},
      {0x100 + '#', 0, 12, 11},  // only the low 8 bits count
      {'b', 6, 24, 21},
      {'n', 1, 48, 40},
      {'#', 999, 24, 27},        // no such font: no family
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.character) + " font " + std::to_string(row.font));
    EXPECT_EQ(QDGetCharWidth(row.character, row.font, row.size), row.expected);
  }
}

TEST_F(HostCharWidthTest, OtherCharactersNeedALentCanvas) {
  EXPECT_EQ(QDGetCharWidth('k', 1, 11), 10);
  TCanvas canvas;
  Host.MeasuringCanvas = &canvas;
  EXPECT_EQ(QDGetCharWidth('k', 1, 11), 21);  // 7 pixels, as on any canvas
  EXPECT_EQ(canvas.Font()->Name(), UnicodeString(u"Times New Roman"));
  EXPECT_EQ(canvas.Font()->Size(), 11);
  // The canvas is a local object, so the global pointer must be cleared before the test ends. The
  // width falls back to 10 at once, which shows that no measured value is kept.
  Host.MeasuringCanvas = nullptr;
  EXPECT_EQ(QDGetCharWidth('k', 1, 11), 10);
}

}  // namespace
