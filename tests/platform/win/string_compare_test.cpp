// CompareStringW/A: the one collation of every locale.
#include <gtest/gtest.h>
#include <win_standin.h>

#include <stdexcept>
#include <string>

namespace {

// The tests put pairs of texts through CompareStringW or its ANSI form and check the order, the
// effect of the flags and the handling of counts. Compare passes explicit lengths, so its views
// need no terminator, while the second test calls the functions directly to try -1, short counts
// and null pointers. Unusable text arguments return 0, whereas an unsupported locale or flag
// throws.
int Compare(std::u16string_view a, std::u16string_view b, DWORD flags = 0) {
  return CompareStringW(LOCALE_USER_DEFAULT, flags, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size()));
}

TEST(StringCompare, OtherCharactersThenDigitsThenLettersWithAccentsAndCaseLast) {
  // Digits compare one by one, so "10" comes before "9". Accents and case decide only when the
  // letters tie: "áb" precedes "az" because b comes before z, whatever the accent on the first
  // letter.
  struct Row {
    std::u16string a, b;
    DWORD flags;
    int order;
  } rows[] = {
      {u"(", u"0", 0, CSTR_LESS_THAN},          {u"9", u"a", 0, CSTR_LESS_THAN},
      {u"10", u"9", 0, CSTR_LESS_THAN},         {u"a", u"b", 0, CSTR_LESS_THAN},
      {u"a", u"A", 0, CSTR_LESS_THAN},          {u"a", u"A", NORM_IGNORECASE, CSTR_EQUAL},
      {u"A", u"\u00E1", 0, CSTR_LESS_THAN},     {u"\u00E1", u"b", 0, CSTR_LESS_THAN},
      {u"\u00E1b", u"az", 0, CSTR_LESS_THAN},   {u"Zebra", u"apple", 0, CSTR_GREATER_THAN},
      {u"abc", u"ab", 0, CSTR_GREATER_THAN},    {u"", u"", 0, CSTR_EQUAL},
      {u"stra\u00DF" u"e", u"strasse", 0, CSTR_LESS_THAN},  {u"\u0160", u"s", NORM_IGNORECASE, CSTR_GREATER_THAN},
      {u"\u4E2D", u"0", 0, CSTR_LESS_THAN},     {u"\u00DCber", u"Uber", NORM_IGNORECASE, CSTR_GREATER_THAN},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(win_standin::Narrow(row.a, CP_UTF8) + " / " + win_standin::Narrow(row.b, CP_UTF8));
    EXPECT_EQ(Compare(row.a, row.b, row.flags), row.order);
    // The results are 1, 2 and 3 for less, equal and greater, so swapping the texts mirrors them
    // around 2: 1 becomes 3, and 2 stays 2.
    EXPECT_EQ(Compare(row.b, row.a, row.flags), 4 - row.order) << "the other way round";
  }
}

TEST(StringCompare, TheAnsiFormReadsThroughTheCodePageAndCountsFollowWin32) {
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, "\xE1", -1, "b", -1), CSTR_LESS_THAN) << "a acute before b";
  EXPECT_EQ(CompareStringA(LOCALE_SYSTEM_DEFAULT, 0, "abc", 2, "ab", -1), CSTR_EQUAL) << "a count cuts the text";
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, nullptr, 0, u"", -1), CSTR_EQUAL);
  // A null text is accepted with count 0, as empty, but not with count 2. The 0 returned here is
  // none of the three comparison results.
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, nullptr, 2, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_THROW(CompareStringW(0x0407, 0, u"a", -1, u"b", -1), std::logic_error) << "one rule, two locales";
  EXPECT_THROW(CompareStringW(LOCALE_USER_DEFAULT, 0x1000, u"a", -1, u"b", -1), std::logic_error);
}

}  // namespace
