/*
 * Checks the 16-bit string type eu16string and the fx_ functions for zero-terminated 16-bit texts.
 * The string tests build values from 8-bit or 16-bit input, edit them with one-based positions and
 * compare the resulting units. The text tests hold their input in Buffer, which adds the
 * terminator the fx_ functions rely on, and check return values as well as what a failed call
 * leaves in the destination. Most cases are table rows with a trace naming the row, so that a
 * failure points to its input.
 */
#include "host/eu16string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Units = eu16string::unit_string;

// Stops at the first zero, so expected values with an embedded zero have to be written as a Units
// list instead.
Units U(const char16_t* text) { return Units(text, text + std::char_traits<char16_t>::length(text)); }

// Renders units as readable text for failure messages.
std::string Show(const eu16string& s) {
  std::string out;
  for (unsigned short u : s.units()) {
    if (u >= 0x20 && u < 0x7F) {
      out += static_cast<char>(u);
    } else {
      out += "\\u" + std::to_string(u);
    }
  }
  return out;
}

TEST(Eu16StringConstruction, EightBitTextWidensOneUnitPerByte) {
  EXPECT_EQ(eu16string("abc").units(), (Units{0x61, 0x62, 0x63}));
  EXPECT_EQ(eu16string("").Length(), 0u);
  // The cast selects the 8-bit constructor, as a bare nullptr would suit the 16-bit pointer forms
  // equally well. Null gives an empty string.
  EXPECT_EQ(eu16string(static_cast<const char*>(nullptr)).Length(), 0u);
  EXPECT_EQ(eu16string('Q').units(), (Units{'Q'}));
  EXPECT_EQ(eu16string('\0').Length(), 0u);
}

TEST(Eu16StringConstruction, HighBytesAreReadThroughTheAnsiCodePage) {
  // Windows-1252: 0x80 is the euro sign, 0xE4 is a-umlaut, 0x9F is Y-diaeresis.
  EXPECT_EQ(eu16string("\x80\xE4\x9F").units(), (Units{0x20AC, 0x00E4, 0x0178}));
  eu16string s("a");
  // A single appended byte takes the same way through the code page as a whole text, so 0x80
  // becomes one unit, 0x20AC.
  s += '\x80';
  EXPECT_EQ(s.units(), (Units{'a', 0x20AC}));
}

TEST(Eu16StringConstruction, SixteenBitTextsStopAtTheFirstZeroUnit) {
  const unsigned short raw[] = {'a', 'b', 0, 'c', 0};
  EXPECT_EQ(eu16string(raw).units(), (Units{'a', 'b'}));
  EXPECT_EQ(eu16string(u"x\u00FCy").units(), U(u"x\u00FCy"));
  // The unit string form keeps embedded zeros.
  const Units with_zero{'a', 0, 'b'};
  EXPECT_EQ(eu16string(with_zero).Length(), 3u);
}

TEST(Eu16StringAppend, AppendersExtendAndReturnTheResult) {
  eu16string s("ab");
  const unsigned short tail[] = {'c', 'd', 0};
  // The result is kept as a copy, so the comparison below is about its content and not about
  // whether it is s itself.
  const eu16string returned = (s += tail);
  EXPECT_EQ(s.units(), U(u"abcd"));
  EXPECT_EQ(returned, s);
  s += eu16string("!");
  EXPECT_EQ(s, eu16string("abcd!"));
  s += '\0';  // the zero byte adds nothing
  EXPECT_EQ(s.Length(), 5u);
}

TEST(Eu16StringEditing, AnsiPosIsOneBased) {
  struct Row {
    const char* text;
    const char* sub;
    int expected;
  };
  // Zero means not found. An empty text to look for is found at 1, except in an empty string,
  // where the answer is 0. In "abcabc" the text "ca" starts at the third unit, hence 3.
  const Row rows[] = {
      {"abc", "", 1}, {"", "", 0}, {"abc", "c", 3}, {"abc", "a", 1},
      {"abcabc", "ca", 3}, {"abc", "x", 0}, {"ab", "abc", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " / " + row.sub);
    EXPECT_EQ(eu16string(row.text).AnsiPos(eu16string(row.sub)), row.expected);
  }
}

TEST(Eu16StringEditing, AnsiDeleteClampsOrLeavesUnchanged) {
  struct Row {
    unsigned int index;
    int count;
    const char* expected;
  };
  // Index 2 with count 2 removes "bc" and leaves "ad". An index of 0 or past the length, or a
  // count below 1, changes nothing; a count past the end removes what is there. The last row
  // guards the end calculation, since 3 plus the largest int no longer fits an int.
  const Row rows[] = {
      {2, 100, "a"}, {0, 2, "abcd"}, {5, 1, "abcd"}, {4, 1, "abc"},
      {2, 2, "ad"},  {1, 0, "abcd"}, {1, -3, "abcd"}, {1, 4, ""},
      {3, 2147483647, "ab"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("index " + std::to_string(row.index) + " count " + std::to_string(row.count));
    eu16string s("abcd");
    s.AnsiDelete(row.index, row.count);
    EXPECT_EQ(Show(s), row.expected);
  }
}

TEST(Eu16StringEditing, AnsiSubStringClamps) {
  struct Row {
    int start;
    int count;
    const char* expected;
  };
  // A start below 1 counts as 1 without shortening the count: -7 with count 3 still gives "abc".
  // Counts past the end are cut, which must also hold for the largest int, where start plus count
  // would overflow.
  const Row rows[] = {
      {0, 2, "ab"}, {3, 10, "cd"}, {5, 1, ""}, {-7, 3, "abc"},
      {2, 0, ""},   {2, -1, ""},   {4, 1, "d"}, {2, 2147483647, "bcd"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("start " + std::to_string(row.start) + " count " + std::to_string(row.count));
    EXPECT_EQ(Show(eu16string("abcd").AnsiSubString(row.start, row.count)), row.expected);
  }
  EXPECT_EQ(eu16string("").AnsiSubString(1, 1).Length(), 0u);
}

TEST(Eu16StringEditing, AnsiInsertPlacesTheFirstUnitAtTheIndex) {
  struct Row {
    unsigned int index;
    const char* expected;
  };
  // The text has two units, so 3 is the place behind the last one and larger indexes mean the
  // same. Index 0 acts like 1.
  const Row rows[] = {{0, "xab"}, {1, "xab"}, {2, "axb"}, {3, "abx"}, {9, "abx"}, {4294967295u, "abx"}};
  for (const Row& row : rows) {
    SCOPED_TRACE("index " + std::to_string(row.index));
    eu16string s("ab");
    s.AnsiInsert(eu16string("x"), row.index);
    EXPECT_EQ(Show(s), row.expected);
  }
}

TEST(Eu16StringNumbers, StrToIntDefReadsTheLeadingInteger) {
  struct Row {
    const char* text;
    int expected;
  };
  // The default 7 is for empty text; text without digits, such as "ab" or "-", reads as 0. Leading
  // blanks and one sign are accepted, reading stops at the first other character, and values
  // outside the int range become its nearest limit. The minimum is written as a difference because
  // 2147483648 doesn't fit an int literal.
  const Row rows[] = {
      {"", 7},          {"12ab", 12},      {"ab", 0},     {" -5", -5},  {"+8", 8},   {"\t 3", 3},
      {"-", 0},         {"- 4", 0},        {"007", 7},    {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},    {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("'") + row.text + "'");
    EXPECT_EQ(StrToIntDef(eu16string(row.text), 7), row.expected);
  }
}

TEST(Eu16StringNumbers, IntToEu16StrRoundTripsThroughStrToIntDef) {
  for (long v : {-42L, 0L, 7L, 2147483647L, -2147483647L - 1}) {
    SCOPED_TRACE(v);
    const eu16string text = IntToEu16Str(v);
    EXPECT_EQ(Show(text), std::to_string(v));
    // The default 99 is not among the values, so a fallback to it would show.
    EXPECT_EQ(StrToIntDef(text, 99), v);
  }
}

// ---- Zero-terminated 16-bit texts ------------------------------------------

struct Buffer {
  std::vector<unsigned short> units;
  explicit Buffer(const char16_t* text) {
    const Units u = U(text);
    units.assign(u.begin(), u.end());
    units.push_back(0);
  }
  // The pointer lasts as long as the Buffer. A temporary Buffer in a call lives until the full
  // expression ends, which is enough for the checks here.
  const unsigned short* p() const { return units.data(); }
};

TEST(Fx16BitTexts, CompareLikeTheCLibrary) {
  struct Row {
    const char16_t* a;
    const char16_t* b;
    unsigned long long n;  // 0 means: fx_strcmp
    int expected;
  };
  // The order is exactly -1, 0 or 1. With n = 2 the third unit of "abc" and "abd" is not looked
  // at, and n = 10 stops at the common terminator.
  const Row rows[] = {
      {u"abc", u"abd", 2, 0},   {u"abc", u"abd", 3, -1}, {u"a", u"ab", 0, -1},
      {u"ab", u"a", 0, 1},      {u"abc", u"abc", 0, 0},  {u"abc", u"abc", 10, 0},
      {u"x", u"y", 0, -1},      {u"\uFFFF", u"a", 0, 1},  // units are unsigned
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.n);
    const Buffer a(row.a), b(row.b);
    if (row.n == 0) {
      EXPECT_EQ(fx_strcmp(a.p(), b.p()), row.expected);
    } else {
      EXPECT_EQ(fx_strncmp(a.p(), b.p(), row.n), row.expected);
    }
  }
  const Buffer a(u"a"), b(u"b");
  // Checked apart from the table because n = 0 selects fx_strcmp there. Comparing no units gives
  // equality, even for "a" and "b".
  EXPECT_EQ(fx_strncmp(a.p(), b.p(), 0), 0);
}

TEST(Fx16BitTexts, SearchFindsUnitsAndTexts) {
  const Buffer s(u"abcabd");
  EXPECT_EQ(fx_strlen(s.p()), 6u);
  EXPECT_EQ(fx_strchr(s.p(), 'c'), s.p() + 2);
  // Searching for zero finds the terminator, six units in, and not a null pointer.
  EXPECT_EQ(fx_strchr(s.p(), 0), s.p() + 6);
  EXPECT_EQ(fx_strchr(s.p(), 'z'), nullptr);
  EXPECT_EQ(fx_strstr(s.p(), Buffer(u"abd").p()), s.p() + 3);
  EXPECT_EQ(fx_strstr(s.p(), Buffer(u"").p()), s.p());
  EXPECT_EQ(fx_strstr(s.p(), Buffer(u"abx").p()), nullptr);
  // The text matches in full before the longer search text ends, so the terminator has to count as
  // a mismatch.
  EXPECT_EQ(fx_strstr(s.p(), Buffer(u"abcabdx").p()), nullptr);
}

TEST(Fx16BitTexts, BoundedCopyFailsWhenTheTerminatorDoesNotFit) {
  const Buffer five(u"hello");
  unsigned short dst[8] = {'z', 'z', 'z', 'z', 'z', 'z', 'z', 0};
  // "hello" needs six units with its terminator. A bound of 5 fails and empties the destination; a
  // bound of 6 fits exactly.
  EXPECT_NE(fx_strcpy(dst, 5, five.p()), 0);
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dst[5], 'z');  // nothing written past the bound
  EXPECT_EQ(fx_strcpy(dst, 6, five.p()), 0);
  EXPECT_EQ(fx_strcmp(dst, five.p()), 0);
  EXPECT_NE(fx_strcpy(dst, 0, five.p()), 0);
  unsigned short plain[8];
  // The form without a bound returns the destination, not an error number.
  EXPECT_EQ(fx_strcpy(plain, five.p()), plain);
  EXPECT_EQ(fx_strcmp(plain, five.p()), 0);
}

TEST(Fx16BitTexts, BoundedAppendUsesTheRoomLeft) {
  unsigned short dst[6];
  ASSERT_EQ(fx_strcpy(dst, 6, Buffer(u"ab").p()), 0);
  EXPECT_EQ(fx_strcat(dst, 6, Buffer(u"cd").p()), 0);
  EXPECT_EQ(fx_strcmp(dst, Buffer(u"abcd").p()), 0);
  // One more unit plus the terminator would need 6 units behind 4: fails
  // and leaves the text before the append point intact.
  EXPECT_NE(fx_strcat(dst, 6, Buffer(u"ef").p()), 0);
  EXPECT_EQ(fx_strcmp(dst, Buffer(u"abcd").p()), 0);
  // Behind "abcd" two units are left. "ef" needs three with its terminator and fails, while "e"
  // needs two and fits.
  EXPECT_EQ(fx_strcat(dst, 6, Buffer(u"e").p()), 0);
  EXPECT_EQ(fx_strcmp(dst, Buffer(u"abcde").p()), 0);
  // A destination without a terminator inside its bound is refused.
  unsigned short full[3] = {'x', 'y', 'z'};
  EXPECT_NE(fx_strcat(full, 3, Buffer(u"").p()), 0);
}

TEST(Fx16BitTexts, FormattedPrint) {
  // One printer per row: each writes its own buffer.
  struct Case {
    const char16_t* expected;
    int (*print)(unsigned short*);
  };
  // %s and %ls take 16-bit text, %hs and %S take 8-bit text through the code page. Width pads and
  // precision cuts by units, so %.2s leaves two. %hd keeps the low 16 bits: 70000 - 65536 = 4464.
  const Case cases[] = {
      {u"-42|    7|1  |005", [](unsigned short* o) { return fx_sprintf(o, 64, u"%d|%5d|%-3d|%03d", -42, 7, 1, 5); }},
      {u"N\u00E4me and wide",
       [](unsigned short* o) {
         const Buffer n(u"N\u00E4me");
         return fx_sprintf(o, 64, u"%s and %ls", n.p(), u"wide");
       }},
      {u"[  N\u00E4me][N\u00E4me  ][N\u00E4]",
       [](unsigned short* o) {
         const Buffer n(u"N\u00E4me");
         return fx_sprintf(o, 64, u"[%6s][%-6s][%.2s]", n.p(), n.p(), n.p());
       }},
      {u"abc/d\u00E4", [](unsigned short* o) { return fx_sprintf(o, 64, u"%hs/%S", "abc", "d\xE4"); }},
      {u"A\u263A%", [](unsigned short* o) { return fx_sprintf(o, 64, u"%c%c%%", 'A', 0x263A); }},
      {u"ff FF 10 4000000000", [](unsigned short* o) { return fx_sprintf(o, 64, u"%x %X %o %u", 255, 255, 8, 4000000000u); }},
      {u"-9000000000 12 4464", [](unsigned short* o) { return fx_sprintf(o, 64, u"%lld %ld %hd", -9000000000LL, 12L, 70000); }},
      {u"1.500 0.25    9", [](unsigned short* o) { return fx_sprintf(o, 64, u"%.3f %g %*d", 1.5, 0.25, 4, 9); }},
  };
  for (const Case& c : cases) {
    const Units expected = U(c.expected);
    SCOPED_TRACE(std::string(expected.begin(), expected.end()));
    unsigned short buffer[64];
    const int written = c.print(buffer);
    // The returned count leaves out the terminator.
    EXPECT_EQ(written, static_cast<int>(expected.size()));
    EXPECT_EQ(eu16string(buffer).units(), expected);
  }
}

TEST(Fx16BitTexts, FormattedPrintThatDoesNotFitLeavesAnEmptyBuffer) {
  unsigned short out[4] = {'z', 'z', 'z', 'z'};
  // Four digits and a terminator need five units, so the call answers -1 and empties the text; 123
  // below fills the buffer exactly.
  EXPECT_EQ(fx_sprintf(out, 4, u"%d", 1234), -1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[3], 'z');
  EXPECT_EQ(fx_sprintf(out, 4, u"%d", 123), 3);
  EXPECT_EQ(eu16string(out).units(), U(u"123"));
  EXPECT_EQ(fx_sprintf(out, 4, u"%q", 1), -1);  // unknown conversion
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(fx_sprintf(out, 4, u"50%"), -1);  // dangling percent sign
}

}  // namespace
