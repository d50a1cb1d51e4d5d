// The ANSI code page (Windows-1252) and UTF-8, through the Win32 calls.
#include <gtest/gtest.h>
#include <win_standin.h>

#include <string>

namespace {

// Exercises conversion between UTF-16 and the ANSI and UTF-8 code pages, including the error paths
// and letter case. Two helpers wrap the raw calls for whole strings, one per direction, and the
// round-trip checks feed one into the other. Checks on terminators, short buffers and flags call
// the Win32 functions directly, because the helpers pass explicit lengths and hide the return
// values.
std::string ToAnsi(std::u16string_view text, BOOL* usedDefault = nullptr) {
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, usedDefault);
  return out;
}

// Converts in two calls: the first, without a buffer, returns the size needed, and the second
// fills a string of that size. The explicit length means that no terminator is counted. Empty
// input makes both calls return 0 and so yields an empty string.
std::u16string FromAnsi(std::string_view bytes) {
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

TEST(AnsiCodePage, Windows1252BothWays) {
  struct Case {
    unsigned char byte;
    char16_t ch;
  };
  // Bytes 0x81 and 0x9D have no character in Windows-1252 and map to the control code of the same
  // value. That is what lets all byte values survive the round trip below.
  const Case cases[] = {
      {0x41, u'A'},      {0x80, u'\u20AC'}, {0xE4, u'ä'},      {0x8A, u'Š'},      {0x9F, u'Ÿ'},
      {0x96, u'\u2013'}, {0x81, u'\u0081'}, {0x9D, u'\u009D'}, {0xA0, u'\u00A0'}, {0xFF, u'ÿ'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(FromAnsi(byte), std::u16string(1, c.ch));
    EXPECT_EQ(ToAnsi(std::u16string(1, c.ch)), byte);
  }
  // Every byte survives a round trip.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
}

TEST(AnsiCodePage, UnmappableCharactersBecomeTheDefault) {
  BOOL used = FALSE;
  EXPECT_EQ(ToAnsi(u"a\u266Fb", &used), "a?b");
  EXPECT_TRUE(used);
  // U+1D11E takes two UTF-16 units, yet the pair is replaced by a single '?'.
  EXPECT_EQ(ToAnsi(u"x\U0001D11Ey"), "x?y") << "one substitute per code point";
  // The flag is still TRUE from the first call, so this shows that a clean conversion sets it back
  // to FALSE.
  EXPECT_EQ(ToAnsi(u"plain", &used), "plain");
  EXPECT_FALSE(used);
  char out[4] = {};
  const char star = '*';
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u0100", 1, out, 4, &star, nullptr), 1);
  EXPECT_EQ(out[0], '*');
}

TEST(AnsiCodePage, TerminatorsAndBufferSizes) {
  char buf[8] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, buf, 8, nullptr, nullptr), 4) << "-1 counts the terminator";
  EXPECT_STREQ(buf, "abc");
  // Six characters and the terminator need 7 bytes. With room for 3 the call returns 0 instead of
  // a shortened length.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcdef", -1, buf, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // A length of 0 is an invalid argument, not an empty text.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", 0, buf, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_THROW(WideCharToMultiByte(CP_OEMCP, 0, u"a", 1, buf, 8, nullptr, nullptr), std::logic_error);
}

TEST(Utf8CodePage, EncodesAndReplacesInvalidInput) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string text;
  };
  const Case cases[] = {
      {"ascii", "Quodeck", u"Quodeck"},
      {"two bytes", "\xC3\xA4", u"ä"},
      {"three bytes", "\xE2\x99\xAF", u"\u266F"},
      {"four bytes", "\xF0\x9D\x84\x9E", u"\U0001D11E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(win_standin::Narrow(c.text, CP_UTF8), c.utf8);
    EXPECT_EQ(win_standin::Widen(c.utf8, CP_UTF8), c.text);
  }
  // The byte 0xFF cannot occur in UTF-8; it becomes one U+FFFD and decoding goes on with the next
  // byte. The literal is split so that "b" is not read as a hex digit.
  EXPECT_EQ(win_standin::Widen("a\xFF" "b", CP_UTF8), u"a\uFFFDb");
  EXPECT_EQ(win_standin::Widen("\xC3", CP_UTF8), u"\uFFFD") << "truncated sequence";
  EXPECT_EQ(win_standin::Widen("\xC0\xAF", CP_UTF8), u"\uFFFD") << "overlong form";
  EXPECT_EQ(win_standin::Narrow(std::u16string(1, u'\xD800'), CP_UTF8), "\xEF\xBF\xBD") << "unpaired surrogate";
  char16_t out[4] = {};
  // With this flag the same bad byte makes the call fail instead of being replaced.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", 1, out, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(AnsiCase, UpperAndLowerCoverWindows1252Letters) {
  char16_t text[] = u"abc-äöü-šœž-ÿ-ß";
  CharUpperW(text);
  // The sharp s has no single capital letter in Windows-1252 and stays as it is, while ÿ (0xFF)
  // does change, to Ÿ (0x9F).
  EXPECT_EQ(std::u16string(text), u"ABC-ÄÖÜ-ŠŒŽ-Ÿ-ß");
  CharLowerW(text);
  EXPECT_EQ(std::u16string(text), u"abc-äöü-šœž-ÿ-ß");
  char ansi[] = "Plug-\xE4ns";  // "Plug-äns" in the ANSI code page
  CharUpperA(ansi);
  EXPECT_STREQ(ansi, "PLUG-\xC4NS");
  // A pointer with a zero high word carries one character.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t{u'Ä'}))), uintptr_t{u'ä'});
}

}  // namespace
