// The character-set conversion: the rule for one text with the default lists,
// the raw texts of a document converted whole, and utility 30 through Engine.
#include "tools/text_expressions/character_set_conversion.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "menu_driver.h"
#include "textexpr/character_set_lists.h"
#include "textexpr/text_expressions.h"

namespace {

using finale_standin::OtherKey;

// Builds the bytes of a stored text: two per UTF-16 unit plus a two-byte zero terminator. For
// u"ab" that is 6 bytes, the last two zero; an empty text still gives the terminator.
std::vector<uint8_t> Units(const std::u16string& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// Reads a record up to its first zero unit, so the record must hold a terminator, and bytes behind
// it do not show in the result. A missing record gives "(none)", which keeps it apart from an
// empty text.
std::u16string RawText(EXTAG tag, uint16_t number) {
  const auto bytes = finale_standin::GetRecord(tag, OtherKey(number));
  if (!bytes) return u"(none)";
  return std::u16string(reinterpret_cast<const char16_t*>(bytes->data()));
}

// A list as the options dialog hands it to the run: 8-bit, in the ANSI code page.
std::string Ansi(const WCHAR* text) { return AnsiString(UnicodeString(text)).str(); }

// Gives each test a small document with one measure and one staff, already loaded into TE. Tests
// that need other contents reset the document and build their own.
class CharacterSetConversionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testkit::ScoreBuilder().Measures(1).Staff("One").Build();
    TE->Load();
    TE->sortTables.Load("");
  }
};

TEST_F(CharacterSetConversionTest, OneTextWithTheDefaultLists) {
  // One conversion object serves all the rows; ConvertString gets it unchanged each time.
  const CharacterConversion conversion(kConversionFromList, kConversionToList);
  // The rows cover when a text is converted at all (a font command, a music font, the forced case)
  // and what must come through untouched. U+1D11E takes two UTF-16 units, so its row also shows
  // that a surrogate pair is not torn apart.
  struct Row {
    const char* what;
    std::u16string text;
    bool force;
    std::u16string converted;  // equal to text: unchanged
  } rows[] = {
      {"U+2020 turns into U+00DC", u"^font(Times New Roman,1)\u2020ber", false, u"^font(Times New Roman,1)\u00DCber"},
      {"without a font command the text stays", u"\u2020ber", false, u"\u2020ber"},
      {"a font command in lower case counts", u"^Font(Arial)\u2020", false, u"^Font(Arial)\u00DC"},
      {"^fontMus alone is converted", u"^fontMus(Foo)\u2020", false, u"^fontMus(Foo)\u00DC"},
      {"a Maestro text is left alone", u"^font(Maestro,0)\u2020", false, u"^font(Maestro,0)\u2020"},
      {"so is font 0 by number", u"^font(Font0,12)\u2020", false, u"^font(Font0,12)\u2020"},
      {"forced: no font command needed", u"\u2020ber", true, u"\u00DCber"},
      {"characters outside the code page survive",
       u"^font(Times New Roman,1)\uE520 \u2020 \u4E2D \U0001D11E", false,
       u"^font(Times New Roman,1)\uE520 \u00DC \u4E2D \U0001D11E"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // ConvertString changes its argument in place, so it works on a copy and the row keeps the
    // original for the comparison.
    std::u16string text = row.text;
    // The return value must say whether the text changed. The expectation is derived from the two
    // texts, so a row cannot contradict itself.
    EXPECT_EQ(ConvertString(text, conversion, row.force), row.converted != row.text);
    EXPECT_EQ(text, row.converted);
  }
}

TEST_F(CharacterSetConversionTest, AnEqualPairIsDroppedAndDoesNotShadowALaterOne) {
  // The pairs are a to a, a to b and b to c. The first changes nothing and is dropped; if it
  // stayed, it would be found first for "a" and hide the second.
  const CharacterConversion conversion(u"aab", u"abc");
  EXPECT_EQ(conversion.from, U"ab");
  EXPECT_EQ(conversion.to, U"bc");
  // The command holds neither "a" nor "b", so only the tail can change. "ab" has to become "bc":
  // the new "b" made from "a" is not converted again to "c".
  std::u16string text = u"^FONT(X)ab";
  EXPECT_TRUE(ConvertString(text, conversion, false));
  EXPECT_EQ(text, u"^FONT(X)bc");

  // A character turned into a zero would end the text: that pair goes too.
  const CharacterConversion toZero(u"ab", std::u16string(u"\0c", 2));
  // The target list is built with an explicit length of 2, since a string made from the bare
  // literal would end at its leading zero. Of the pairs a to zero and b to c, only the second
  // remains.
  EXPECT_EQ(toZero.from, U"b");
  EXPECT_EQ(toZero.to, U"c");
}

TEST_F(CharacterSetConversionTest, RawTextsAreConvertedWholeAndOnlyChangedOnesWritten) {
  // A lyric of 1500 characters with a SMuFL dynamic and a dagger near its end.
  std::u16string longLyric = u"^font(Times New Roman,1)";
  // The font command has 24 characters, so 1500 - 24 - 3 = 1473 times "x" follow, and the last
  // three units bring the total to exactly 1500. The character to convert is the last but one,
  // where a conversion of only the first part would miss it.
  longLyric += std::u16string(1500 - longLyric.size() - 3, u'x') + u"\uE520\u2020!";
  finale_standin::PutRecord(kTagRawTextVerse, OtherKey(1), Units(longLyric));
  // A text with nothing to convert, with bytes behind its terminator that a
  // rewrite would lose.
  std::vector<uint8_t> untouched = Units(u"^font(Times New Roman,1)plain");
  // Adds an "A" and a second zero behind the terminator. Reading the text does not reveal them,
  // but writing it back from its characters alone would drop them.
  untouched.insert(untouched.end(), {0x41, 0x00, 0x00, 0x00});
  finale_standin::PutRecord(kTagRawTextBlock, OtherKey(7), untouched);
  // 0xFFFF is the highest number that 16 bits can hold, so a 16-bit loop counter would wrap around
  // here instead of ending.
  finale_standin::PutRecord(kTagRawTextChorus, OtherKey(0xFFFF), Units(u"^font(Arial)\u2020"));

  const CharacterConversion conversion(kConversionFromList, kConversionToList);
  // The upper bound 0x10000 is one more than a 16-bit number can hold; the range has to reach the
  // chorus stored under 0xFFFF.
  for (const EXTAG tag : {kTagRawTextVerse, kTagRawTextBlock, kTagRawTextChorus})
    ConvertUmlautsForTag(tag, conversion, 0, 0x10000);

  const std::u16string converted = RawText(kTagRawTextVerse, 1);
  // The length is unchanged because one unit is replaced by one unit; a text cut at a buffer's end
  // would be shorter.
  EXPECT_EQ(converted.size(), 1500u);
  EXPECT_EQ(converted.substr(converted.size() - 3), u"\uE520\u00DC!");
  // Compares all the bytes rather than using RawText, which would stop before the extra ones.
  EXPECT_EQ(finale_standin::GetRecord(kTagRawTextBlock, OtherKey(7)), untouched);
  EXPECT_EQ(RawText(kTagRawTextChorus, 0xFFFF), u"^font(Arial)\u00DC") << "the last number, written in place";
}

TEST_F(CharacterSetConversionTest, TheCommandAsksForNoRegionAndConvertsEveryKindInOneUndoStep) {
  // Drops the document from SetUp, because this test needs text expressions in a text font and in
  // a music font.
  finale_standin::Reset();
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("One")
      .TextExpression({.text = "\xE2\x80\xA0" "ber", .font = "Times New Roman", .size = 12})  // "†ber" in UTF-8
      .TextExpression({.text = "\xE2\x80\xA0", .font = "Maestro", .size = 24})
      .Build();
  Host.hMainWindow = finale_standin::MainWindow();
  // A raw text next to the text expressions: one run has to reach both kinds and still leave a
  // single undo step.
  finale_standin::PutRecord(kTagRawTextSection, OtherKey(3), Units(u"^font(Times New Roman,1)M\u2020ller"));
  struct Row {
    const char* what;
    bool reverse;
    std::u16string section;
  } rows[] = {{"from the first list to the second", false, u"^font(Times New Roman,1)M\u00DCller"},
              {"reversed: back", true, u"^font(Times New Roman,1)M\u2020ller"}};
  // The order of the rows matters: the second run turns U+00DC back into U+2020 and finds it only
  // because the first run put it there.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(SetRows(run_.OptionValues, CharacterSetConversionOptionRows(),
                        {{"from", Ansi(kConversionFromList)},
                         {"to", Ansi(kConversionToList)},
                         {"reverse", row.reverse ? 1 : 0},
                         {"excluded", " "}}));
    // Engine reports 1 for a run that succeeded.
    EXPECT_EQ(run_.Engine(kUtilityCharacterSetConversion, 1, 1, true, true), 1);
    EXPECT_EQ(RawText(kTagRawTextSection, 3), row.section);
  }
  TE->Load();
  // The text comes back in 8 bits, where the dagger is 0x86 and U+00DC is 0xDC in code page 1252.
  // The literal is split because "b" and "e" are hex digits and would be read as part of the
  // escape.
  EXPECT_EQ(TE->Get(0)->Text(), "\x86" "ber") << "back again after the reversed run";
  EXPECT_EQ(finale_standin::UndoSteps(),
            (std::vector<std::u16string>{u"QD Character set conversion", u"QD Character set conversion"}));
  // Takes back only the reversed run, so the document shows the state after the first one. That
  // lets the first run's effect on the text expressions be checked without a run of its own.
  ASSERT_TRUE(finale_standin::Undo());
  TE->Load();
  EXPECT_EQ(TE->Get(0)->Text(), "\xDC" "ber") << "the text expression's text, converted by the first run";
  EXPECT_EQ(TE->Get(1)->Text(), "\x86") << "in a music font: left alone";
}

TEST_F(CharacterSetConversionTest, ACancelStopsBeforeTheNextTextAndKeepsWhatWasConverted) {
  // Three lyrics and a text block to convert. The progress window is asked
  // once per kind (the bar moves) and once before each text; the cancel
  // comes at that call.
  struct Row {
    const char* what;
    // Call 1 announces the lyrics, calls 2 to 4 come before lyrics 1 to 3. A cancel at 2 therefore
    // converts nothing and one at 4 leaves two lyrics converted; 0 stands for no cancel.
    int cancelAtCall;
    std::vector<bool> converted;  // lyrics 1 to 3, then the text block
  } rows[] = {
      {"at the first lyric: nothing", 2, {false, false, false, false}},
      {"at the third lyric: two of them", 4, {true, true, false, false}},
      {"never: all", 0, {true, true, true, true}},
  };
  const std::u16string before = u"^font(Times New Roman,1)M\u2020ller";
  const std::u16string after = u"^font(Times New Roman,1)M\u00DCller";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts from a new document, so neither converted texts nor undo steps of the row
    // before are counted.
    finale_standin::Reset();
    testkit::ScoreBuilder().Measures(1).Staff("One").Build();
    for (uint16_t n = 1; n <= 3; ++n) finale_standin::PutRecord(kTagRawTextVerse, OtherKey(n), Units(before));
    finale_standin::PutRecord(kTagRawTextBlock, OtherKey(5), Units(before));
    // Set before the run starts, as the click on "Go" carries the whole conversion through.
    finale_standin::CancelMassEditAtProgressCall(row.cancelAtCall);
    StartPluginIn(finale_standin::Language::English);
    ASSERT_TRUE(ChooseMenuItem(u"QD C&haracter set conversion..."));
    // The options dialog is modeless: choosing the menu item returns while the dialog is open, so
    // it is fetched and clicked from here and not from a modal handler.
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    ClickButton(*dialog, u"Go");
    StopPluginAndDialogs();

    // In the same order as the flags in `converted`; the index printed on a failure is the
    // position in both.
    const std::u16string texts[] = {RawText(kTagRawTextVerse, 1), RawText(kTagRawTextVerse, 2),
                                    RawText(kTagRawTextVerse, 3), RawText(kTagRawTextBlock, 5)};
    for (size_t i = 0; i < row.converted.size(); ++i) EXPECT_EQ(texts[i], row.converted[i] ? after : before) << i;
    // Guards the call to back() below, which is undefined on an empty list.
    ASSERT_FALSE(finale_standin::MassEdits().empty());
    EXPECT_EQ(finale_standin::MassEdits().back().endedCancelled, row.cancelAtCall != 0);
    // One undo step for what was converted; a cancel before any text leaves none.
    if (row.converted[0]) {
      EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{u"QD Character set conversion"});
      ASSERT_TRUE(finale_standin::Undo());
    } else {
      EXPECT_TRUE(finale_standin::UndoSteps().empty());
    }
    // Holds on both paths: either the single undo step has taken the converted lyrics back, or the
    // cancel came before the first one was written.
    for (const uint16_t n : {1, 2, 3}) EXPECT_EQ(RawText(kTagRawTextVerse, n), before) << "Ctrl+Z: lyric " << n;
  }
}

TEST_F(CharacterSetConversionTest, OnHostsBefore2004TheDefinitionsTextsAreConvertedThemselves) {
  finale_standin::Reset();
  testkit::ScoreBuilder().Measures(1).Staff("One").TextExpression({.text = "\xE2\x80\xA0" "ber"}).Build();
  // Times New Roman 12 in the definition's words, and no font commands in its
  // text: only the conversion of the definitions' own texts reaches it.
  std::vector<uint8_t> definition = *finale_standin::GetRecord(kTagTextExpressionDef, OtherKey(1));
  // The font number goes into a single byte, so it has to be below 256 to survive the cast.
  definition[14] = static_cast<uint8_t>(FX_FontNameToNum_UTF16(u"Times New Roman", kVersionCurrent));
  definition[15] = 12;
  finale_standin::PutRecord(kTagTextExpressionDef, OtherKey(1), definition);
  Host.hMainWindow = finale_standin::MainWindow();
  // Puts the host before 2004 for the run that follows; this selects the path the test is about.
  Host.FinaleVersion = 2003;
  ASSERT_TRUE(SetRows(run_.OptionValues, CharacterSetConversionOptionRows(),
                      {{"from", Ansi(kConversionFromList)}, {"to", Ansi(kConversionToList)}, {"excluded", " "}}));
  run_.Engine(kUtilityCharacterSetConversion, 1, 1, true, true);
  TE->Load();
  // Read back through TE after a new load, so the converted text must have reached the document.
  EXPECT_EQ(TE->Get(0)->Text(), "\xDC" "ber");
}

}  // namespace
