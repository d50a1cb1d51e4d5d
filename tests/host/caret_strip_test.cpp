/*
 * Checks how caret commands such as ^size(12) are taken out of a text in place, for 8-bit, 16-bit
 * and eu16string input. Flat and sharp commands leave a sign behind, and line ends become blanks.
 * As a side effect, commands that stand before the first plain text leave their arguments in
 * fields of Host. Those fields outlive a call, so the tests clear them first and then strip one or
 * more texts to see what is replaced, kept or reset.
 */
#include "host/caret_strip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Host is shared by all the tests here, so an argument captured by an earlier strip could
// otherwise pass for one captured by the next.
void ClearCaptures() {
  std::memset(Host.ucaretsize, 0, sizeof Host.ucaretsize);
  std::memset(Host.caretfont, 0, sizeof Host.caretfont);
  std::memset(Host.caretsize, 0, sizeof Host.caretsize);
  std::memset(Host.caretefx, 0, sizeof Host.caretefx);
  Host.icaretefx = 0;
}

// The strip edits its buffer in place, so the text is copied into a writable one with a terminator
// added. The result is read up to the first zero, which may come earlier than before.
std::string Strip8(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  txt_strip_carets(buffer.data());
  return std::string(buffer.data());
}

// The 16-bit variant takes unsigned short, a type distinct from char16_t, so the units are
// converted one by one on the way in and out.
std::u16string Strip16(const std::u16string& text) {
  std::vector<unsigned short> buffer(text.begin(), text.end());
  buffer.push_back(0);
  txt_strip_carets(buffer.data());
  std::u16string out;
  for (size_t i = 0; buffer[i] != 0; ++i) out.push_back(static_cast<char16_t>(buffer[i]));
  return out;
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Keeps only the low byte of each unit, which is enough for the digits of a captured size.
std::string Narrow(const unsigned short* text) {
  std::string out;
  for (size_t i = 0; text[i] != 0; ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

TEST(CaretStrip, BothVariantsRewriteTheTextAlike) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // A caret starts a command that runs to the next ')'. In "a^b c) d" the part "^b c)" goes and "a
  // d" is left. With no ')' the rest of the text is dropped, as in "^^abc". Each line end
  // character becomes one blank, so "\r\n" gives two.
  const Case cases[] = {
      {"^font(Arial)^size(14)Hello^flat() World", "Hellob World"},
      {"ab^size(12)c", "abc"},
      {"a\r\nb", "a  b"},
      {"a\nb\rc", "a b c"},
      {"^^abc", ""},
      {"a^b c) d", "a d"},
      {"^sharp()^font(Arial)F", "#F"},
      {"x^flat yz", "x"},                  // no ')': the rest of the text goes, no sign
      {"B^flat(1)^sharp(2)", "Bb#"},
      {"^Flat()x", "x"},                   // names are case-sensitive
      {"plain text", "plain text"},
      {"", ""},
      {"trailing^", "trailing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ClearCaptures();
    EXPECT_EQ(Strip8(c.input), c.expected);
    EXPECT_EQ(Strip16(Widen(c.input)), Widen(c.expected));
  }
}

// Capturing stops at the first plain character. In "ab^size(12)c^font(Times)" the letters "ab"
// come first, so both commands are removed but neither is kept. For "A(b)" the capture ends at the
// inner parenthesis and holds "A".
TEST(CaretStrip, EightBitVariantCapturesLeadingFontSizeAndEffects) {
  struct Case {
    const char* input;
    const char* font;
    const char* size;
    int32_t effects;
  };
  const Case cases[] = {
      {"^font(Arial)^size(14)Hello^flat() World", "Arial", "14", 0},
      {"^sharp()^font(Arial)F", "Arial", "", 0},          // a sign is not plain text
      {"ab^size(12)c^font(Times)", "", "", 0},             // after plain text: nothing captured
      {"^efx(bold italic)x", "", "", kCaretEffectBold | kCaretEffectItalic},
      {"^efx(underline)^efx(bold)x", "", "", kCaretEffectBold | kCaretEffectUnderline},  // bits found stay set
      {"\r\n^size(9)x", "", "9", 0},                      // blanks from line ends are not plain text
      {"^font(A(b))x", "A", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ClearCaptures();
    Strip8(c.input);
    EXPECT_STREQ(Host.caretfont, c.font);
    EXPECT_STREQ(Host.caretsize, c.size);
    EXPECT_EQ(Host.icaretefx, c.effects);
  }
}

TEST(CaretStrip, CapturesKeepTheirContentUntilTheNextLeadingCommand) {
  ClearCaptures();
  Strip8("^size(12)abc");
  Strip8("^size(9)abc");
  EXPECT_STREQ(Host.caretsize, "9");  // the shorter argument replaces the longer one whole
  std::strcpy(Host.caretsize, "10");  // a caller's default survives a text without a size
  Strip8("plain ^size(20)");
  EXPECT_STREQ(Host.caretsize, "10");

  // The 16-bit variant puts the size in ucaretsize, apart from the caretsize of the 8-bit one. The
  // size 12 after "ab" is not a leading command, so the 9 stays.
  Strip16(u"^size(12)abc");
  EXPECT_EQ(Narrow(Host.ucaretsize), "12");
  Strip16(u"^size(9)abc");
  EXPECT_EQ(Narrow(Host.ucaretsize), "9");
  Strip16(u"ab^size(12)c");
  EXPECT_EQ(Narrow(Host.ucaretsize), "9");
  Strip16(u"^font(Arial)x");  // the 16-bit variant keeps no font
  EXPECT_STREQ(Host.caretfont, "");
}

// Unlike the font and size, which keep their content, the effects go back to zero even when the
// new text has no command at all.
TEST(CaretStrip, EffectsAreResetByEveryEightBitStrip) {
  ClearCaptures();
  Strip8("^efx(bold)x");
  EXPECT_EQ(Host.icaretefx, kCaretEffectBold);
  Strip8("no effects here");
  EXPECT_EQ(Host.icaretefx, 0);
  EXPECT_STREQ(Host.caretefx, "");
}

// One element of each buffer is kept for the terminator: the font name is cut to kCaretFontBytes -
// 1 characters, and the 13 digits of the size to 9, in both variants.
TEST(CaretStrip, LongArgumentsAreCutToTheCaptureBuffers) {
  ClearCaptures();
  const std::string longName(80, 'N');
  Strip8("^font(" + longName + ")^size(1234567890123)x");
  EXPECT_EQ(std::string(Host.caretfont), longName.substr(0, kCaretFontBytes - 1));
  EXPECT_EQ(std::string(Host.caretsize), "123456789");
  Strip16(u"^size(1234567890123)x");
  EXPECT_EQ(Narrow(Host.ucaretsize), "123456789");
}

TEST(CaretStrip, Eu16stringIsStrippedThroughTheSixteenBitVariant) {
  ClearCaptures();
  eu16string text("^size(14)Hello^flat() World\r\n");
  txt_strip_carets(text);
  // The two trailing blanks come from "\r\n", and the b from the flat command.
  EXPECT_EQ(text, eu16string("Hellob World  "));
  EXPECT_EQ(Narrow(Host.ucaretsize), "14");
}

}  // namespace
