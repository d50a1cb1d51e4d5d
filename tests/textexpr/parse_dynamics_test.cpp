// The dynamics reader: the music characters of both music-font layouts
// spelled out as letters, then the letters read as a start and an end level.
#include "textexpr/parse_dynamics.h"

#include <gtest/gtest.h>

#include <string>

#include "host/host_globals.h"

namespace {

// Both helpers set the global layout flag themselves before each read; TearDown clears it so that
// the standard layout does not leak into later tests.
class ParseDynamicsTest : public ::testing::Test {
 protected:
  void TearDown() override { Host.GUsingStandardMusicFontLayout = false; }

  struct Read {
    bool ok;
    int start;
    int end;
  };
  static Read Legacy(const std::string& text) {
    Host.GUsingStandardMusicFontLayout = false;
    // ParseDynamics edits the text it is given, so it gets a copy.
    std::string copy = text;
    // 99 lies outside the levels the tests expect, so a refused text that still shows 99 twice
    // proves that neither output was changed.
    Read r{false, 99, 99};
    r.ok = ParseDynamics(copy, r.start, r.end);
    return r;
  }
  static Read Standard(const std::u16string& text) {
    Host.GUsingStandardMusicFontLayout = true;
    eu16string copy(text.c_str());
    Read r{false, 99, 99};
    r.ok = ParseDynamics(copy, r.start, r.end);
    return r;
  }
};

TEST_F(ParseDynamicsTest, LettersAndLegacyCharactersReadAsLevels) {
  // Levels move away from zero by one a letter: p is -2, ppp is -4, f is 2, ffpp is 3 to -3, with
  // mp and mf at -1 and 1. Loud to soft may stand in one text, soft to loud may not. The literal
  // for "m" and f is split because the letter f would otherwise be read as a further hex digit of
  // the escape.
  struct Row {
    const char* text;
    bool ok;
    int start, end;
  } rows[] = {
      {"p", true, -2, -2},
      {"ppp", true, -4, -4},
      {"mp", true, -1, -1},
      {"mf", true, 1, 1},
      {"f", true, 2, 2},
      {"fff", true, 4, 4},
      {"fp", true, 2, -2},
      {"ffpp", true, 3, -3},
      {"F", true, 1, 1},           // the legacy music character of "mf"
      {"P", true, -1, -1},         // of "mp"
      {"sfz", true, 2, 2},         // s and z are left out: "f"
      {"sf", true, 2, 2},
      {"\xB9", true, -3, -3},      // "pp"
      {"\xB6", true, 2, -3},       // "fpp"
      {"\xBD" "f", true, 1, 1},    // "m" and f
      {"\xEB", true, 5, 5},        // "ffff"
      {"pf", false, 99, 99},
      {"fpf", false, 99, 99},
      {"m", false, 99, 99},
      {"p ", false, 99, 99},
      {"dolce", false, 99, 99},
      {"", false, 99, 99},
      {"z", false, 99, 99},        // nothing left
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Read r = Legacy(row.text);
    EXPECT_EQ(r.ok, row.ok);
    EXPECT_EQ(r.start, row.start);
    EXPECT_EQ(r.end, row.end);
  }
}

TEST_F(ParseDynamicsTest, TheStandardLayoutReadsTheSmuflCharactersAfterTheLeadingCommands) {
  // The scale is the legacy one: six p give -7. Here U+E524 counts as one f, so with U+E522 it
  // reads as ff, level 3, while the legacy reader drops the letter s and reads sf as level 2.
  struct Row {
    const char* what;
    std::u16string text;
    bool ok;
    int start, end;
  } rows[] = {
      {"piano", u"\uE520", true, -2, -2},
      {"after the caret commands", u"^font(Bravura,8)^size(24)^nfx(0)\uE522", true, 2, 2},
      {"sf: s reads as f here", u"\uE524\uE522", true, 3, 3},
      {"rinforzando and z are left out", u"\uE523\uE522\uE525", true, 2, 2},
      {"pppppp", u"\uE527", true, -7, -7},
      {"sforzando-piano", u"\uE537", true, 2, -2},
      {"mf", u"\uE52D", true, 1, 1},
      {"m and p", u"\uE521\uE520", true, -1, -1},
      {"pf is no dynamic", u"\uE52E", false, 99, 99},
      {"letters are no music characters", u"f", false, 99, 99},
      {"a letter after the music characters", u"\uE520x", false, 99, 99},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Read r = Standard(row.text);
    EXPECT_EQ(r.ok, row.ok);
    EXPECT_EQ(r.start, row.start);
    EXPECT_EQ(r.end, row.end);
  }
}

TEST_F(ParseDynamicsTest, EachFormRefusesTheOtherLayoutsText) {
  // The flag is set by hand in this test because Legacy and Standard would choose the layout that
  // suits their form of text.
  Host.GUsingStandardMusicFontLayout = true;
  std::string letters = "f";
  int start = 0;
  int end = 0;
  EXPECT_FALSE(ParseDynamics(letters, start, end)) << "8-bit text under the standard layout";

  Host.GUsingStandardMusicFontLayout = false;
  eu16string wide("ff");
  EXPECT_TRUE(ParseDynamics(wide, start, end)) << "UTF-16 text read through the ANSI code page";
  EXPECT_EQ(start, 3);
  eu16string smufl(u"\uE522");
  EXPECT_FALSE(ParseDynamics(smufl, start, end)) << "a SMuFL character outside the standard layout";
}

TEST_F(ParseDynamicsTest, TheReplacementsEditTheTextInPlace) {
  // The s and z are dropped and the legacy character F is spelled out as mf, which then reads as
  // level 1.
  std::string text = "sFz";
  int start = 0;
  int end = 0;
  ASSERT_TRUE(ParseDynamicsCore(text, start, end, LegacyDynamicsChars, "mp", "mf", 'p', 'f',
                                std::size(LegacyDynamicsChars)));
  EXPECT_EQ(text, "mf");
  EXPECT_EQ(start, 1);
}

}  // namespace
