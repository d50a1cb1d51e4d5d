// Syllable access: a syllable's text and size from its raw text, its width,
// the option space and soft hyphen, the effective alignment and
// justification, and the whole-word search Find uses.
#include "tools/common/syllables.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "host/fx_records.h"
#include "lyric_test_support.h"

namespace {

namespace fs = finale_standin;
using namespace lyrictest;

class SyllablesTest : public EngineTest {};

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST_F(SyllablesTest, ASyllableIsCutAtItsHyphenOrBlankAndTheFirstTakesTheTextsLeadingSize) {
  struct Row {
    std::u16string raw;
    int syllable;
    std::string text;
    int size;
  } rows[] = {
      {u"Hal-", 1, "Hal", 12},
      {u"Hal-le-lu-ja", 2, "le", 12},
      {u"Hal-le-lu-ja", 4, "ja", 12},
      {u"^size(14)Hal-le", 1, "Hal", 14},
      {u"^size(14)Hal-le", 2, "le", 12},
      {u"^font(Arial)^size(9)^efx(bold)so la", 2, "la", 12},
      {u"la lament", 2, "lament", 12},
      {u"word", 1, "word", 12},
      {u"la", 2, "", 12},
      {u"la", 0, "", 12},
  };
  fs::NewDocument(u"Syllables");
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.raw) + " #" + std::to_string(row.syllable));
    ETextStyle style{};
    EXPECT_EQ(Narrow(GetSyllable(Assignment(1, row.syllable), kTagRawTextVerse, row.raw.c_str(), style, nullptr)),
              row.text);
    EXPECT_EQ(style.size, row.size);
  }
}

// A run's texts, read once with where each syllable starts, give every
// syllable as reading its text afresh does, and so does the text alone
// without its style.
TEST_F(SyllablesTest, ARunsTextsGiveTheSyllablesAsAFreshReadingDoes) {
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Build();
  const std::u16string texts[] = {u"^size(14)Hal-le-^size(9)lu ja", u"  so\n^font(Arial)la^efx(bold) -ing", u"^size(",
                                  u"a--b - c", u"", u"la-lo la-lo ", u" la lo", u"^size(14)"};
  for (const std::u16string& raw : texts) {
    SCOPED_TRACE(Narrow(raw));
    PutText(kTagRawTextVerse, 1, raw);
    TLyricTexts run;
    TLyricTexts textOnly;
    for (int n = -1; n <= 7; ++n) {
      SCOPED_TRACE(n);
      ETextStyle fresh{};
      ETextStyle kept{};
      const std::string expected = Narrow(GetSyllable(Assignment(1, n), kTagRawTextVerse, fresh));
      EXPECT_EQ(Narrow(GetSyllable(Assignment(1, n), kTagRawTextVerse, kept, &run)), expected);
      EXPECT_EQ(kept.size, fresh.size);
      EXPECT_EQ(Narrow(GetSyllableText(Assignment(1, n), kTagRawTextVerse, textOnly)), expected);
    }
  }
  TLyricTexts none;
  EXPECT_EQ(GetSyllableText(Assignment(2, 1), kTagRawTextVerse, none), u"") << "a text that does not load";
}

// The lyric records a document holds, noted once: a kind without any
// assignment, and 'dtLE' when no entry has one.
TEST_F(SyllablesTest, TheKindsADocumentHoldsAreNotedOnce) {
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Build();
  const TLyricsPresent empty = TLyricsPresent::OfDocument();
  EXPECT_FALSE(empty.verses || empty.sections || empty.choruses || empty.details);
  fs::PutRecord(kTagChorusAssign, fs::EntryDetailKey(7, 1), std::vector<uint8_t>(sizeof(EDTLyricAssign), 0));
  fs::PutRecord(kTagLyricDetail, fs::DetailKey(0, 7), std::vector<uint8_t>(sizeof(EDTLyricDetail), 0));
  const TLyricsPresent some = TLyricsPresent::OfDocument();
  EXPECT_FALSE(some.verses);
  EXPECT_FALSE(some.sections);
  EXPECT_TRUE(some.choruses);
  EXPECT_TRUE(some.details);
  EXPECT_FALSE(some.Has(kVerses));
  EXPECT_TRUE(some.Has(kChoruses));
}

TEST_F(SyllablesTest, TheWidthIsSizeTimesCharactersTimesSixteenTwelfthsHalved) {
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Build();
  PutText(kTagRawTextVerse, 1, u"abc ^size(14)def de");
  struct Row {
    int syllable;
    int width;
  } rows[] = {{1, 24}, {2, 14 * 3 * 16 / 12 / 2}, {3, 16}, {4, 0}};  // 2: the size the host reports for it
  for (const Row& row : rows) {
    SCOPED_TRACE(row.syllable);
    EXPECT_EQ(GetSyllableWidth(Assignment(1, row.syllable), kTagRawTextVerse), row.width);
  }
  EXPECT_EQ(GetSyllableWidth(Assignment(7, 1), kTagRawTextVerse), 0) << "a missing text reads empty";
  EXPECT_EQ(SyllableWidth(14, 3), 28);
  EXPECT_EQ(OffsetForWidth(57, 17, 100), 30);
  EXPECT_EQ(OffsetForWidth(2000000000, 0, 300), INT16_MAX) << "kept within 16 bits";
}

// A deliberate mend: 0xCA and 0xD0 are not taken for an option space and a
// soft hyphen as well, because in Windows-1252 they are the letters "Ê" and
// "Ð"; and a UTF-16 character is an option space or soft hyphen only as
// U+00A0 or U+00AD, not by its low byte, which would misread the Hebrew alef
// U+05D0 or the pinyin U+01D0 at the start of a syllable.
TEST_F(SyllablesTest, OnlyTheNoBreakSpaceAndTheSoftHyphenCount) {
  struct Row {
    unsigned char byte;
    char16_t unit;
    bool optionSpace, softHyphen;
  } rows[] = {
      {0xA0, u'\u00A0', true, false}, {0xAD, u'\u00AD', false, true}, {0xCA, u'\u00CA', false, false},
      {0xD0, u'\u00D0', false, false}, {0x20, u'\u01A0', false, false}, {0x2D, u'\u02AD', false, false},
      {0xD0, u'\u05D0', false, false}, {0xD0, u'\u01D0', false, false}, {0xCA, u'\u04CA', false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.unit));
    EXPECT_EQ(IsOptSpace(static_cast<char>(row.byte)), row.optionSpace);
    EXPECT_EQ(IsSoftHyphen(static_cast<char>(row.byte)), row.softHyphen);
    EXPECT_EQ(IsOptSpace(row.unit), row.optionSpace);
    EXPECT_EQ(IsSoftHyphen(row.unit), row.softHyphen);
  }
}

TEST_F(SyllablesTest, NextSyllablePositionIsBehindTheFirstBlankOrHyphen) {
  EXPECT_EQ(getnextsyl1based(u"Hal-le"), 4);
  EXPECT_EQ(getnextsyl1based(u"so la"), 3);
  EXPECT_EQ(getnextsyl1based(u"word"), 0);
  EXPECT_EQ(getnextsyl1based(u""), 0);
}

TEST_F(SyllablesTest, EntryHasSyllableComparesWholeSyllablesUpperCased) {
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, "c4/h@100000 d4/h@100000").Build();
  PutText(kTagRawTextVerse, 1, u"la lament");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1));
  PutAssignment(kTagVerseAssign, 2, 0, Assignment(1, 2));
  EXENTRY first{};
  first.entryNumber = 1;
  EXENTRY second{};
  second.entryNumber = 2;
  EXPECT_TRUE(EntryHasSyllable(1, first, kTagVerseAssign, kTagRawTextVerse, "LA"));
  EXPECT_FALSE(EntryHasSyllable(1, second, kTagVerseAssign, kTagRawTextVerse, "LA"));
  EXPECT_TRUE(EntryHasSyllable(1, second, kTagVerseAssign, kTagRawTextVerse, "LAMENT"));
  EXPECT_FALSE(EntryHasSyllable(1, first, kTagChorusAssign, kTagRawTextChorus, "LA")) << "no chorus";
}

// Alignment and justification: the entry's 'dtLE' where it sets them, else
// the first lyric options group that applies (word extension, first
// syllable, start of system), else the defaults.
TEST_F(SyllablesTest, AlignmentComesFromTheDetailTheGroupThatAppliesOrTheDefault) {
  fs::SetLayoutGeometry({480, 4});
  testkit::ScoreBuilder().Measures(4).Staff("Voice").Layer(1, "c4/w@100000 | c4/w | c4/w | c4/h c4/h@100000").Build();
  FX_UpdateLayout(0, 0, kVersionCurrent);
  struct Row {
    const char* what;
    int detailJustification, detailAlignment;  // -1: no 'dtLE'
    bool wordExtensionOn, firstSyllableOn, systemStartOn;
    int extension, syllable, measure, entry;
    int alignment, justification;
  } rows[] = {
      {"the detail", 3, 2, true, true, true, 10, 1, 1, 1, 2, 3},
      {"a detail of zeros sets nothing", 0, 0, true, true, true, 10, 1, 1, 1, 1, 1},
      {"word extension", -1, -1, true, true, true, 10, 1, 1, 1, 1, 1},
      {"first syllable", -1, -1, false, true, true, 10, 1, 1, 1, 2, 2},
      {"start of system", -1, -1, false, false, true, 10, 1, 1, 1, 3, 2},
      {"the default: not at a system's start", -1, -1, false, false, true, 0, 2, 4, 5, 2, 3},
      {"the default: all groups off", -1, -1, false, false, false, 0, 1, 1, 1, 2, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EDTLyricOptions options{};
    options.alignment = 2;
    options.justification = 3;
    options.wordExtension = {1, 1, static_cast<uint16_t>(row.wordExtensionOn ? kLyricGroupOn : 0)};
    options.firstSyllable = {2, 2, static_cast<uint16_t>(row.firstSyllableOn ? kLyricGroupOn : 0)};
    options.systemStart = {3, 2, static_cast<uint16_t>(row.systemStartOn ? kLyricGroupOn : 0)};
    testkit::PutRecordAs(kTagLyricOptions, fs::OtherKey(0xFFFE, 0), options);
    fx_deletedetail(kTagLyricDetail, 0, row.entry, 0);
    if (row.detailJustification >= 0) PutLyricDetail(row.entry, row.detailJustification, row.detailAlignment);
    const TStaffSystems systems;
    const TPages pages;
    const EXENTRY entry = fs::GetCell(1, row.measure, 0).back();
    int justification = 0;
    EXPECT_EQ(GetSyllableAlignment(row.measure, entry.entryNumber, entry.position, justification,
                                   Assignment(1, row.syllable, 0, row.extension), systems, pages,
                                   DetectWXAlignment()),
              row.alignment);
    EXPECT_EQ(justification, row.justification);
  }
}

}  // namespace
