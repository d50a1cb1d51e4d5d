// The syllables of lyric texts: one rule for FX_GetSyllable_UTF16 and
// FX_SyllableInfo (runs between blanks, a hyphen ends one, caret commands set
// the style and belong to no syllable), the text delivered in Windows-1252 and
// cut to the buffer, the width estimate, and an index that follows the text
// when it is written again.
#include "finale_test_support.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace finale_standin;

// Stores lyric texts as document records, asks the host functions for their syllables and compares
// text, style, hyphen flag and width with values worked out by hand. PutText writes the record
// under a raw text tag, and Syllable reads back through FX_SyllableInfo, numbering syllables from
// 1. FX_GetSyllable_UTF16 and the caret command parser work on a string the test passes in, so
// their tests store nothing, and the former counts from 0. Several tests replace, undo or delete a
// record between lookups, so an answer kept from the earlier text would show.
class SyllablesTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    NewDocument(u"Syllables");
  }
  // The buffer is zero-filled and one unit longer than the text, so the two bytes the copy leaves
  // alone are the terminator: "one two" has 7 units and takes 16 bytes.
  static void PutText(EXTAG tag, int number, const std::u16string& text) {
    std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    PutRecord(tag, OtherKey(static_cast<uint16_t>(number), 0), std::move(bytes));
  }
  // The defaults stand for a failed lookup: the text stays empty, so a test that compares only the
  // text still notices that the call failed.
  struct Info {
    bool ok = false;
    std::string text;
    int32_t length = 0;
    int16_t hyphen = 0;
    int32_t width = 0;
    ETextStyle style{};
  };
  Info Syllable(EXTAG tag, int text, int syllable, int32_t size = 100) {
    Info info;
    // At least one byte is allocated so that the pointer is valid even for size 0, while the call
    // still gets the size as asked. The '#' fill keeps a missing terminator from passing for one.
    std::vector<char> buffer(static_cast<size_t>(std::max(size, 1)), '#');
    info.ok = info_(tag, static_cast<int16_t>(text), static_cast<int16_t>(syllable), buffer.data(), size,
                    &info.length, &info.style, &info.hyphen, &info.width, kVersionCurrent) != 0;
    if (info.ok && size > 0) info.text = buffer.data();
    return info;
  }
  PFX_SyllableInfo info_ = RequiredHostFunction<PFX_SyllableInfo>("FX_SyllableInfo");
  PFX_GetSyllable_UTF16 get_ = RequiredHostFunction<PFX_GetSyllable_UTF16>("FX_GetSyllable_UTF16");
};

TEST_F(SyllablesTest, SyllableInfoSplitsAtBlanksAndHyphensAndTakesTheStyleOfTheCommandsBeforeEach) {
  // The trailing hyphens of "Hal-" and "le-" end their syllables and set the flag, but the one in
  // "-ing" has nothing before it and stays in the text. The no-break space is no blank here: it
  // makes a syllable of its own.
  PutText(kTagRawTextVerse, 1, u"^size(14)Hal-le-^efx(bold)lu ja  \u00C9tre \u00A0 -ing");
  struct Row {
    int syllable;
    bool ok;
    std::string text;
    int16_t hyphen;
    int16_t size;
    uint16_t effects;
    // Size times characters times 16/12, halved: "Hal" at 14 gives 42 * 16 / 12 = 56, then 28;
    // "le" at 12 gives 16. Bold adds nothing, as "lu" is 16 too.
    int32_t width;
  } rows[] = {
      {1, true, "Hal", 1, 14, 0, 14 * 3 * 16 / 12 / 2},
      {2, true, "le", 1, 12, 0, 16},
      {3, true, "lu", 0, 12, kFontStyleBold, 16},
      {4, true, "ja", 0, 12, 0, 16},
      {5, true, "\xC9tre", 0, 12, 0, 32},
      {6, true, "\xA0", 0, 12, 0, 8},
      {7, true, "-ing", 0, 12, 0, 32},
      {8, false, "", 0, 0, 0, 0},
      {0, false, "", 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.syllable);
    const Info info = Syllable(kTagVerseAssign, 1, row.syllable);
    ASSERT_EQ(info.ok, row.ok);
    // For the numbers outside 1 to 7 only the failure is checked; the zeros in those rows are
    // never compared.
    if (!row.ok) continue;
    EXPECT_EQ(info.text, row.text);
    EXPECT_EQ(info.length, static_cast<int32_t>(row.text.size()));
    EXPECT_EQ(info.hyphen, row.hyphen);
    EXPECT_EQ(info.style.font, 1);
    EXPECT_EQ(info.style.size, row.size);
    EXPECT_EQ(info.style.effects, row.effects);
    EXPECT_EQ(info.width, row.width);
  }
}

TEST_F(SyllablesTest, SyllableInfoCutsToTheBufferAndFailsForAMissingTextOrKind) {
  PutText(kTagRawTextChorus, 3, u"Jubilate");
  // Four bytes hold three characters and the terminator, and the reported length is that of the
  // cut text. The width still counts all 8 letters: 12 * 8 * 16 / 12 / 2 = 64.
  const Info cut = Syllable(kTagRawTextChorus, 3, 1, 4);
  ASSERT_TRUE(cut.ok);
  EXPECT_EQ(cut.text, "Jub");
  EXPECT_EQ(cut.length, 3);
  EXPECT_EQ(cut.width, 12 * 8 * 16 / 12 / 2) << "the width is the whole syllable's";
  EXPECT_TRUE(Syllable(kTagChorusAssign, 3, 1).ok) << "the assignment tag names the kind too";
  EXPECT_FALSE(Syllable(kTagVerseAssign, 3, 1).ok) << "no verse 3";
  EXPECT_FALSE(Syllable(kTagRawTextBlock, 3, 1).ok) << "not a lyric kind";
}

TEST_F(SyllablesTest, TheIndexOfATextFollowsItWhenItIsWrittenAgain) {
  PutText(kTagRawTextSection, 2, u"one two");
  EXPECT_EQ(Syllable(kTagRawTextSection, 2, 2).text, "two");
  PutText(kTagRawTextSection, 2, u"three four five");
  // The earlier text had "two" here and no third syllable, so both checks need the new text to
  // have been split afresh.
  EXPECT_EQ(Syllable(kTagRawTextSection, 2, 2).text, "four");
  EXPECT_TRUE(Syllable(kTagRawTextSection, 2, 3).ok);
  const auto remove = RequiredHostFunction<PFX_DeleteEData>("FX_DeleteEData");
  EDataID key = OtherKey(2, 0);
  ASSERT_NE(remove(kTagRawTextSection, &key, kVersionCurrent), 0);
  EXPECT_FALSE(Syllable(kTagRawTextSection, 2, 1).ok);
}

// The characters are kept converted with the text's syllables: a text saved
// in an edit block and taken back by undo is delivered as it stands after
// each, in Windows-1252 (an option space as 0xA0, a character the code page
// lacks as '?').
TEST_F(SyllablesTest, TheDeliveredCharactersFollowAnEditAndItsUndo) {
  PutText(kTagRawTextVerse, 1, u"caf\u00E9 \u00A0 \u0416a");
  EXPECT_EQ(Syllable(kTagRawTextVerse, 1, 1).text, "caf\xE9");
  EXPECT_EQ(Syllable(kTagRawTextVerse, 1, 3).text, "?a");
  const auto start = RequiredHostFunction<PFX_StartFinaleEdit>("FX_StartFinaleEdit");
  const auto end = RequiredHostFunction<PFX_EndFinaleEdit>("FX_EndFinaleEdit");
  const auto save = RequiredHostFunction<PFX_SaveEData>("FX_SaveEData");
  const std::u16string edited = u"na\u00EFve \u00A0-la";
  std::vector<uint8_t> bytes((edited.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), edited.data(), edited.size() * 2);
  // Start and end bracket the save as one edit block, which is what the single Undo below takes
  // back.
  start("Edit", kVersionCurrent);
  EDataID key = OtherKey(1, 0);
  ASSERT_NE(save(kTagRawTextVerse, &key, bytes.data(), static_cast<uint32_t>(bytes.size()), kVersionCurrent), 0);
  end(kVersionCurrent);
  EXPECT_EQ(Syllable(kTagRawTextVerse, 1, 1).text, "na\xEFve");
  const Info space = Syllable(kTagRawTextVerse, 1, 2);
  EXPECT_EQ(space.text, "\xA0");
  // The hyphen follows the no-break space directly and so ends that syllable; after the undo a
  // blank follows it instead and the flag is 0 again.
  EXPECT_EQ(space.hyphen, 1);
  EXPECT_EQ(Syllable(kTagRawTextVerse, 1, 3).text, "la");
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Syllable(kTagRawTextVerse, 1, 1).text, "caf\xE9");
  EXPECT_EQ(Syllable(kTagRawTextVerse, 1, 2).text, "\xA0");
  EXPECT_EQ(Syllable(kTagRawTextVerse, 1, 2).hyphen, 0);
  EXPECT_EQ(Syllable(kTagRawTextVerse, 1, 3).text, "?a");
}

// Damaged texts: no bytes at all has no syllable; an odd last byte is the
// low byte of a last character, as a load delivers it.
TEST_F(SyllablesTest, AnEmptyOrOddLengthTextIsReadAsALoadDeliversIt) {
  PutRecord(kTagRawTextVerse, OtherKey(4, 0), {});
  EXPECT_FALSE(Syllable(kTagRawTextVerse, 4, 1).ok);
  // Three bytes: 'o' with its zero high byte, then 'h' alone, whose high byte is taken as zero.
  PutRecord(kTagRawTextVerse, OtherKey(5, 0), {'o', 0, 'h'});
  EXPECT_EQ(Syllable(kTagRawTextVerse, 5, 1).text, "oh");
}

// Counting: calls of one syllable on from the text's start up to the null
// count the syllables; each answer points into the caller's text.
TEST_F(SyllablesTest, GetSyllableStepsOnFromAPositionInTheCallersText) {
  const std::u16string text = u"  ^size(9)Hal-le ^flat()lu ja";
  ETextStyle style{};
  const WCHAR* first = get_(text.c_str(), 0, kTagRawTextVerse, &style, kVersionCurrent);
  ASSERT_NE(first, nullptr);
  // Two blanks and the eight characters of "^size(9)" come before the "H".
  EXPECT_EQ(first - text.c_str(), 10);
  EXPECT_EQ(style.size, 9);
  const WCHAR* third = get_(text.c_str(), 2, kTagRawTextVerse, &style, kVersionCurrent);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(*third, u'l');
  EXPECT_EQ(style.size, 12) << "the command before the first syllable is not this one's";
  int count = 0;
  // Each call steps one syllable on from the last answer: "le", "lu", "ja", then null. That makes
  // three counted steps, plus "Hal" at the start. The style pointer may be null.
  for (const WCHAR* p = text.c_str(); (p = get_(p, 1, kTagRawTextVerse, nullptr, kVersionCurrent)) != nullptr;)
    ++count;
  EXPECT_EQ(count + 1, 4) << "n calls up to the null count n syllables, the first being the start";
  // Steps count from 0, so 3 is the last syllable and 4 is one past it.
  EXPECT_EQ(get_(text.c_str(), 4, kTagRawTextVerse, &style, kVersionCurrent), nullptr);
  EXPECT_EQ(get_(text.c_str(), -1, kTagRawTextVerse, &style, kVersionCurrent), nullptr);
  const std::u16string blank = u"  ^size(9) ";
  EXPECT_EQ(get_(blank.c_str(), 0, kTagRawTextVerse, &style, kVersionCurrent), nullptr);
}

TEST_F(SyllablesTest, EfxAddsAnEffectAndPlainClearsThem) {
  PFX_ParseCaretCommand_UTF16 parse = RequiredHostFunction<PFX_ParseCaretCommand_UTF16>("FX_ParseCaretCommand_UTF16");
  struct Row {
    std::u16string command;
    uint16_t before, after, parsed;
  } rows[] = {
      {u"^efx(bold)", 0, kFontStyleBold, 1},
      {u"^efx(italic)", kFontStyleBold, kFontStyleBold | kFontStyleItalic, 1},
      {u"^efx(underline)", 0, kFontStyleUnderline, 1},
      {u"^efx(strikeout)", 0, kFontStyleStrikeout, 1},
      {u"^efx(plain)", kFontStyleBold | kFontStyleItalic, 0, 1},
      {u"^efx(shadow)", kFontStyleBold, kFontStyleBold, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.command.begin(), row.command.end()));
    ETextStyle style{};
    style.effects = row.before;
    // Starts at a value that is neither 0 nor 1, so a parser that left it unset would fail the
    // comparison.
    uint16_t parsed = 7;
    const WCHAR* after = parse(row.command.c_str(), &parsed, kTagRawTextVerse, &style, kVersionCurrent);
    // The returned pointer is past the whole command even for "shadow", which is reported as not
    // parsed and leaves the effects alone.
    EXPECT_EQ(static_cast<size_t>(after - row.command.c_str()), row.command.size());
    EXPECT_EQ(style.effects, row.after);
    EXPECT_EQ(parsed, row.parsed);
  }
}

}  // namespace
