// UnicodeString / AnsiString 1-based operations, code-page conversions and
// the number <-> text functions.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl.h>
#include <win_standin.h>

#include <string>
#include <vector>

namespace {

// Pins down the string, number, file name and date functions of the VCL layer, mostly by running
// tables of inputs and expected results. Each table row is named in a trace, so a failure tells
// which row broke. Wide strings are the reference, and 8-bit strings are converted to wide ones
// where both kinds must agree. Some results depend on shared state, namely the decimal separator
// and the virtual clock, which the tests change before checking what follows from them.
class StringsTest : public QdTest {};

TEST_F(StringsTest, PosSubStringDeleteInsertAreOneBasedOnBothStringKinds) {
  struct Row {
    const char* name;
    const char16_t* text;
    int index;
    int count;
    const char16_t* sub;       // SubString(index, count)
    const char16_t* deleted;   // Delete(index, count)
    const char16_t* inserted;  // Insert("XY", index)
  };
  // Positions run from 1 to the length, and a count is cut at the end of the text: index 5 with
  // count 10 in "abcdef" gives "ef". Index 0 is where the functions differ: SubString and Insert
  // treat it as 1, while Delete leaves the text alone. Index 7, one past the end, is still a valid
  // place to insert.
  const Row rows[] = {
      {"first unit", u"abcdef", 1, 2, u"ab", u"cdef", u"XYabcdef"},
      {"middle", u"abcdef", 3, 2, u"cd", u"abef", u"abXYcdef"},
      {"last unit", u"abcdef", 6, 1, u"f", u"abcde", u"abcdeXYf"},
      {"count past the end", u"abcdef", 5, 10, u"ef", u"abcd", u"abcdXYef"},
      {"index 0 counts from 1, delete ignores it", u"abcdef", 0, 2, u"ab", u"abcdef", u"XYabcdef"},
      {"one past the end: empty, no delete, append", u"abcdef", 7, 1, u"", u"abcdef", u"abcdefXY"},
      {"non-positive count", u"abcdef", 2, 0, u"", u"abcdef", u"aXYbcdef"},
      {"empty text", u"", 1, 1, u"", u"", u"XY"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const UnicodeString s(r.text);
    EXPECT_EQ(s.SubString(r.index, r.count), UnicodeString(r.sub));
    // Delete and Insert change the string they are called on, so each gets a copy and starts from
    // the row's text instead of the other's result.
    UnicodeString d = s;
    EXPECT_EQ(d.Delete(r.index, r.count), UnicodeString(r.deleted));
    UnicodeString i = s;
    EXPECT_EQ(i.Insert(u"XY", r.index), UnicodeString(r.inserted));
    // The 8-bit string follows the same rules.
    const AnsiString a(s);
    EXPECT_EQ(UnicodeString(a.SubString(r.index, r.count)), UnicodeString(r.sub));
    AnsiString ad = a;
    EXPECT_EQ(UnicodeString(ad.Delete(r.index, r.count)), UnicodeString(r.deleted));
    AnsiString ai = a;
    EXPECT_EQ(UnicodeString(ai.Insert("XY", r.index)), UnicodeString(r.inserted));
  }
}

TEST_F(StringsTest, PosFindsFirstOccurrenceOneBased) {
  struct Row {
    const char16_t* text;
    const char16_t* sub;
    int pos;
  };
  // Position 0 means not found, which works because real positions start at 1. An empty search
  // text counts as not found too.
  const Row rows[] = {{u"a=b=c", u"=", 2}, {u"abc", u"abc", 1}, {u"abc", u"c", 3},
                      {u"abc", u"x", 0}, {u"abc", u"", 0},     {u"", u"a", 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(UnicodeString(r.text).Utf8() + " / " + UnicodeString(r.sub).Utf8());
    EXPECT_EQ(UnicodeString(r.text).Pos(r.sub), r.pos);
    // The free function takes the search text first, the reverse of how the member call reads.
    EXPECT_EQ(Pos(UnicodeString(r.sub), UnicodeString(r.text)), r.pos);
    EXPECT_EQ(AnsiString(UnicodeString(r.text)).Pos(AnsiString(UnicodeString(r.sub))), r.pos);
  }
}

TEST_F(StringsTest, IndexingIsOneBasedAndChecked) {
  UnicodeString s(u"xyz");
  EXPECT_EQ(s[1], u'x');
  EXPECT_EQ(s[3], u'z');
  // Indexing a non-const string gives a reference, so the assignment changes the string itself.
  s[2] = u'Y';
  EXPECT_EQ(s, UnicodeString(u"xYz"));
  // For three characters the valid indexes are 1 to 3. Index 0 and index 4 both throw, so the
  // place just after the text cannot be read as a terminator.
  EXPECT_THROW(s[0], ERangeError);
  EXPECT_THROW(s[4], ERangeError);
  const AnsiString a("xyz");
  EXPECT_EQ(a[1], 'x');
  EXPECT_THROW(a[4], ERangeError);
}

TEST_F(StringsTest, AnsiConversionUsesWindows1252) {
  struct Row {
    const char* name;
    std::string bytes;
    std::u16string wide;
  };
  // Windows-1252 differs from Latin-1 in the range 0x80 to 0x9F: byte 0x80 becomes U+20AC, while
  // 0xE4 keeps its value as U+00E4. The rows hold both kinds, so a conversion that merely widens
  // bytes would fail.
  const Row rows[] = {
      {"ASCII", "Key", u"Key"},
      {"euro sign lies at 0x80", "\x80", u"\u20AC"},
      {"umlauts are Latin-1", "\xE4\xF6\xFC", u"\u00E4\u00F6\u00FC"},
      {"curly quotes", "\x93x\x94", u"\u201Cx\u201D"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(UnicodeString(AnsiString(r.bytes)).u16(), r.wide);
    EXPECT_EQ(AnsiString(UnicodeString(r.wide)).str(), r.bytes);
  }
  // A character outside the code page becomes '?'.
  EXPECT_EQ(AnsiString(UnicodeString(u"a\u0416b")).str(), "a?b");
}

TEST_F(StringsTest, CaseAndTrimming) {
  EXPECT_EQ(UnicodeString(u"  Ab \t").Trim(), UnicodeString(u"Ab"));
  EXPECT_EQ(UnicodeString(u"  Ab ").TrimLeft(), UnicodeString(u"Ab "));
  // The member function also raises accented letters, unlike the free function of the same name
  // checked next.
  EXPECT_EQ(UnicodeString(u"\u00e4bc").UpperCase(), UnicodeString(u"\u00c4BC"));
  EXPECT_EQ(UpperCase(UnicodeString(u"\u00e4bc")), UnicodeString(u"\u00e4BC"));  // ASCII only
  // The literals are split because a hex escape takes every hex digit that follows, and "bc" would
  // become part of it.
  EXPECT_EQ(AnsiString("\xE4" "bc").UpperCase().str(), "\xC4" "BC");
  EXPECT_TRUE(SameText(u"Transpose", u"TRANSPOSE"));
}

TEST_F(StringsTest, IntegerTextConversions) {
  struct Row {
    const char16_t* text;
    bool valid;
    int value;
  };
  // Leading spaces are accepted and trailing ones are not. Both $ and 0x introduce hexadecimal, so
  // $FF is 255. 2147483647 is the largest 32-bit int, and one more is refused instead of wrapping
  // round.
  const Row rows[] = {
      {u"42", true, 42},           {u"-7", true, -7},        {u"  12", true, 12},
      {u"$FF", true, 255},         {u"0x10", true, 16},      {u"12 ", false, 0},
      {u"", false, 0},             {u"1.5", false, 0},       {u"abc", false, 0},
      {u"2147483647", true, 2147483647}, {u"2147483648", false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(UnicodeString(r.text).Utf8());
    // The default of -99 is not the value of any row, so getting it back proves that the text was
    // rejected.
    EXPECT_EQ(StrToIntDef(r.text, -99), r.valid ? r.value : -99);
    if (r.valid)
      EXPECT_EQ(StrToInt(r.text), r.value);
    else
      EXPECT_THROW(StrToInt(r.text), EConvertError);
  }
  try {
    StrToInt(u"x1");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, UnicodeString(u"'x1' is not a valid integer value"));
  }
  EXPECT_EQ(IntToStr(-1234), UnicodeString(u"-1234"));
}

TEST_F(StringsTest, FloatTextFollowsDecimalSeparator) {
  struct Row {
    double value;
    const char16_t* text;
  };
  // The text carries at most 15 significant digits: 123456789012345 has exactly 15 and is written
  // out, while 1e15 would need 16 and turns to exponent form. On the small side 0.0001 stays plain
  // and 1e-5 does not.
  const Row general[] = {{0.1, u"0.1"},    {2.5, u"2.5"},           {100, u"100"}, {-3.25, u"-3.25"},
                         {1e-5, u"1E-5"},  {0.0001, u"0.0001"},     {1e15, u"1E15"},
                         {123456789012345.0, u"123456789012345"}, {1.0 / 3, u"0.333333333333333"}};
  for (const Row& r : general) {
    SCOPED_TRACE(UnicodeString(r.text).Utf8());
    EXPECT_EQ(FloatToStr(r.value), UnicodeString(r.text));
    // The parsed value is compared with the text, not with r.value, because 1/3 loses digits when
    // written with 15 of them.
    EXPECT_DOUBLE_EQ(StrToFloat(r.text), std::stod(UnicodeString(r.text).Utf8()));
  }
  // The separator is a global setting used in both directions: once it is a comma, "2.5" is no
  // longer a number.
  FormatSettings.DecimalSeparator = u',';
  EXPECT_EQ(FloatToStr(2.5), UnicodeString(u"2,5"));
  EXPECT_DOUBLE_EQ(StrToFloat(u"2,5"), 2.5);
  EXPECT_THROW(StrToFloat(u"2.5"), EConvertError);
  EXPECT_DOUBLE_EQ(StrToFloatDef(u"x", 7.5), 7.5);
}

TEST_F(StringsTest, FileNameFunctionsAcceptBothSeparators) {
  struct Row {
    const char16_t* path;
    const char16_t* name;
    const char16_t* dir;
    const char16_t* ext;
    const char16_t* changed;  // ChangeFileExt(path, ".xml")
  };
  // The extension is sought in the last path part only. In /tmp/a.b/c the dot belongs to the
  // folder, so the extension is empty and ".xml" is appended instead of replacing ".b/c".
  const Row rows[] = {
      {u"C:\\Scores\\song.mus", u"song.mus", u"C:\\Scores", u".mus", u"C:\\Scores\\song.xml"},
      {u"/tmp/a.b/c", u"c", u"/tmp/a.b", u"", u"/tmp/a.b/c.xml"},
      {u"plain.txt", u"plain.txt", u"", u".txt", u"plain.xml"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(UnicodeString(r.path).Utf8());
    EXPECT_EQ(ExtractFileName(r.path), UnicodeString(r.name));
    EXPECT_EQ(ExtractFileDir(r.path), UnicodeString(r.dir));
    EXPECT_EQ(ExtractFileExt(r.path), UnicodeString(r.ext));
    EXPECT_EQ(ChangeFileExt(r.path, u".xml"), UnicodeString(r.changed));
  }
}

TEST_F(StringsTest, DatesRoundTripAndFollowTheVirtualClock) {
  Word y, m, d, h, n, s, ms;
  DecodeDate(EncodeDate(2024, 2, 29), y, m, d);
  EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{2024, 2, 29}));
  // A TDateTime counts days from 30 December 1899, so that date is zero.
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
  const TDateTime start = Now();
  win_standin::Advance(90 * 1000);
  // The difference of two times is a fraction of a day: 90 seconds are 90/86400, which decodes to
  // 0 hours, 1 minute and 30 seconds.
  DecodeTime(Now() - start, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{h, n, s}), (std::vector<int>{0, 1, 30}));
  // The whole part of the sum is the day and the fraction the time. At midnight the fraction is
  // zero and the text leaves the time out, as the next check shows.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0)), UnicodeString(u"04/03/2026 05:06:07"));
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 4)), UnicodeString(u"04/03/2026"));
}

TEST_F(StringsTest, AnsiComparisonsFollowTheUsersLocaleWithAndWithoutCase) {
  // The expected order is not byte order. By bytes "arco" would follow "Arco", and "b" (0x62)
  // would come before 0xC1, an accented A; here both are the other way round. Ignoring case makes
  // only the first pair equal, as accents still count.
  struct Row {
    const char* a;
    const char* b;
    int withCase, withoutCase;  // signs
  } rows[] = {{"arco", "Arco", -1, 0}, {"9", "arco", -1, -1}, {"\xE9t\xE9", "ete", 1, 1}, {"b", "\xC1", 1, 1}};
  // Only the sign of a comparison result has a meaning, so results are reduced to -1, 0 or 1
  // before they are compared.
  const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(sign(AnsiCompareStr(row.a, row.b)), row.withCase);
    EXPECT_EQ(sign(AnsiCompareText(row.a, row.b)), row.withoutCase);
  }
}

}  // namespace
