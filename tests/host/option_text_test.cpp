/*
 * Checks small conversions of text and values: bytes to hex digits and back, menu captions
 * stripped of their markers, Mac character bytes turned into Windows ones, playback names in two
 * languages, and font style bits turned into VCL style sets. The table-driven tests put each row's
 * input into the trace, so a failure names its row. The tests stand alone, except that the
 * playback name test changes the global Host.language and has to put it back.
 */
#include "host/option_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <sstream>

#include <testkit/fixture.h>
#include <vcl_standin.h>

#include "frame/globals.h"
#include "host/font_style.h"
#include "host/playback_names.h"

namespace {

TEST(HexOptionText, BytesBecomeTwoUpperCaseDigitsEach) {
  const unsigned char bytes[] = {0x00, 0xAB, 0x0F};
  EXPECT_EQ(DataToHex(bytes, 3), "00AB0F");
  EXPECT_EQ(DataToHex(bytes, 0), "");
  std::array<unsigned char, 256> all{};
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  const std::string text = DataToHex(all.data(), 256);
  ASSERT_EQ(text.size(), 512u);
  // Byte i takes the characters at 2 * i and 2 * i + 1, so offset 254 starts at byte 0x7F and four
  // characters run on into 0x80.
  EXPECT_EQ(text.substr(2 * 0x7F, 4), "7F80");
  EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
}

TEST(HexOptionText, ReadingBackAcceptsEitherCaseAndFillsZeros) {
  struct Row {
    const char* text;
    int n;
    std::vector<unsigned char> expected;
  };
  const Row rows[] = {
      {"00ab0f", 3, {0x00, 0xAB, 0x0F}},
      {"00AB0F", 4, {0x00, 0xAB, 0x0F, 0x00}},  // missing pair
      {"00AB0", 3, {0x00, 0xAB, 0x00}},         // single digit read alone
      {"00AB7", 3, {0x00, 0xAB, 0x07}},
      {"zz12", 2, {0x00, 0x12}},                // no number
      {"1g12", 2, {0x00, 0x12}},                // half a number is no number
      {"", 2, {0x00, 0x00}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The buffer is one byte longer than row.n and filled with 0xEE. A zero in the result must
    // therefore have been written by HexToData, and the last byte shows any write past the end.
    std::vector<unsigned char> out(row.expected.size() + 1, 0xEE);
    HexToData(row.text, out.data(), row.n);
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + row.n), row.expected);
    EXPECT_EQ(out[row.n], 0xEE);  // nothing written past n bytes
  }
}

TEST(HexOptionText, RoundTripKeepsEveryByte) {
  // A 20-byte key assignment record as the remapper stores it.
  std::array<unsigned char, 20> record{};
  // The product is cut to its low byte: i = 0 gives 0xF3 and i = 1 gives 0x1E6, stored as 0xE6.
  // The factor is odd, so all twenty values differ and a swapped pair would show.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<unsigned char>(0xF3 * (i + 1));
  std::array<unsigned char, 20> back{};
  HexToData(DataToHex(record.data(), 20), back.data(), 20);
  EXPECT_EQ(back, record);
}

TEST(MenuTextCleaning, RemovesAcceleratorsAndOptionallyTheShortcut) {
  struct Row {
    const char* text;
    bool cutTab;
    const char* expected;
  };
  // All three ampersands of "&&&" go, none is kept as a literal one, which leaves two spaces. The
  // text from the backspace on is dropped even when cutTab is false.
  const Row rows[] = {
      {"&Save\tCtrl+S", false, "Save\tCtrl+S"},
      {"&Save\tCtrl+S", true, "Save"},
      {"Rock &&& Roll", false, "Rock  Roll"},
      {"Plain", true, "Plain"},
      {"Open\bhidden part", false, "Open"},
      {"&A\b&B\tC", true, "A"},
      {"", true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(clean(std::string(row.text), row.cutTab), row.expected);
    // The 16-bit form cleans the same way.
    EXPECT_EQ(clean(eu16string(row.text), row.cutTab), eu16string(row.expected));
  }
}

TEST(MenuTextCleaning, BackspaceTakesAtMostNinetyNineCharacters) {
  const std::string tail(120, 'x');
  // The backspace goes in addition to its 99 characters, so 21 of the 120 remain behind "ab".
  EXPECT_EQ(clean("ab\b" + tail, false), std::string(120 - 99, 'x').insert(0, "ab"));
  const std::string shortcut(300, 's');
  // Here the tab counts within the limit of 255: of 302 characters 47 remain, the "m" and 46 of
  // the shortcut.
  EXPECT_EQ(clean("m\t" + shortcut, true).size(), 1u + 300 + 1 - 255);
}

TEST(MacCharacters, UmlautsAndSharpSBecomeWindowsCharacters) {
  struct Row {
    const char* mac;
    const char* windows;
  };
  // Two literals are split before the "e" because a hex escape takes in every hex digit that
  // follows, and "e" is one.
  const Row rows[] = {
      {"\x80\x85\x86", "\xC4\xD6\xDC"},
      {"\x8A\x9A\x9F\xA7", "\xE4\xF6\xFC\xDF"},
      {"Gr\xA7" "e", "Gr\xDF" "e"},
      {"plain ASCII 0-9 ~", "plain ASCII 0-9 ~"},
      {"\x81\xE4", "\x81\xE4"},  // bytes outside the map stay
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mac);
    // toWin changes the characters in place and returns the pointer it was given, so it needs a
    // writable copy of the literal.
    std::string text = row.mac;
    EXPECT_EQ(toWin(text.data()), text.data());
    EXPECT_EQ(text, row.windows);
  }
  EXPECT_EQ(toWin(nullptr), nullptr);
}

TEST(PlaybackNames, ByLowByteInTheInterfaceLanguage) {
  struct Row {
    short type;
    const char* english;
    const char* german;
  };
  // The rows 0xAF, 0xB0, 0xEF and 0xF0 sit on both sides of the edges of the named range. -1 has
  // the low byte 0xFF and so gets no name.
  const Row rows[] = {
      {1, "Tempo", "Tempo"},
      {2, "Key velocity", "Anschlagst."},
      {8, "Ignore Tempos", "Tempo ignor."},
      {0xB0, "Controller", "Controller"},
      {0xC5, "Patch", "Klang"},
      {0xDF, "Pressure", "Druck"},
      {0xEF, "Pitch", "H\xF6he"},
      {0x0105, "Channel", "Kanal"},  // only the low byte counts
      {0, "", ""},
      {9, "", ""},
      {0x20, "", ""},
      {0xAF, "", ""},
      {0xF0, "", ""},
      {-1, "", ""},
  };
  // The checks in the loop are EXPECTs, which do not leave the test, so the language is restored
  // even after a failed row.
  const int saved = Host.language;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    Host.language = 0;
    EXPECT_EQ(fx_playbackname(row.type), row.english);
    Host.language = 1;
    EXPECT_EQ(fx_playbackname(row.type), row.german);
  }
  Host.language = saved;
}

TEST(FontStyles, HostBitsBecomeWindowStyles) {
  struct Row {
    uint16_t style;
    TFontStyles expected;
  };
  // Bits combine: 0x27 is 0x06, italic and underline, plus 0x01 for bold and 0x20 for strikeout.
  const Row rows[] = {
      {0x00, {}},
      {0x01, {fsBold}},
      {0x06, {fsItalic, fsUnderline}},
      {0x27, {fsBold, fsItalic, fsUnderline, fsStrikeOut}},
      {0x40, {}},  // absolute size: no window style
      {0x58, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.style);
    EXPECT_EQ(FontStyleToWin(row.style), row.expected);
  }
}

}  // namespace
