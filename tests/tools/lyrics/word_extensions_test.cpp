// Word Extensions, Hyphens on small scores of one voice: where a word
// extension ends and how long it is written, the punctuation syllable, the
// continuation across a system break ('W'), the hyphen characters after a
// system break ('H') and at a measure start ('J'), the caret commands of a
// changed style, and the faults mended on the way.
#include "tools/lyrics/word_extensions.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/run_globals.h"
#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/host_texts.h"
#include "lyric_test_support.h"

namespace {

namespace fs = finale_standin;
using namespace lyrictest;

// Measures of 240 EVPU, two to a system: measures 1-2 and 3-4 make the two
// systems of page 1. A quarter note takes 60 EVPU, a notehead 24. Entries are
// numbered 1, 2, 3 ... through the measures.
class WordExtensionsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    fs::SetLayoutGeometry({480, 2});
  }

  static void Score(const std::string& music, std::string_view time = "4/4", int measures = 4) {
    testkit::ScoreBuilder().Measures(measures, time).Staff("Voice").Layer(1, music).Build();
    FX_UpdateLayout(0, 0, kVersionCurrent);
  }

  TWordExtOptions Options() {
    Defaults(kUtilityWordExtensions);
    return ReadWordExtOptions(run_.OptionValues);
  }

  static EREGION Whole(int lastMeasure = 4, int32_t end = kEndOfMeasure) {
    EREGION region{};
    region.start = {0, 1, 1, 0};
    region.end = {0, 1, static_cast<int16_t>(lastMeasure), end};
    return region;
  }

  static int16_t Run(char mode, const TWordExtOptions& options, EREGION region = Whole()) {
    return WordExtExecute(&region, nullptr, options, mode);
  }

  static std::u16string Text(int number, EXTAG tag = kTagRawTextVerse) {
    std::u16string text;
    ReadWholeRawText(tag, number, text);
    return text;
  }

  // The entry's flag word as stored.
  static uint32_t FlagsOf(int32_t entryNumber) {
    for (int16_t measure = 1; measure <= 4; ++measure)
      for (const EXENTRY& e : fs::GetCell(1, measure, 0))
        if (e.entryNumber == entryNumber) return e.flags;
    return 0;
  }

  static bool HasLyricDetail(int32_t entryNumber) {
    EDTLyricDetail detail{};
    return fx_loaddetail(kTagLyricDetail, 0, entryNumber, &detail, sizeof detail, 0);
  }

  // Turns entries of a measure into grace notes (no time of their own).
  static void MakeGrace(int measure, std::vector<int> indexes) {
    EXTGF2005a* frame = FX_LoadTGF(0, 1, static_cast<int16_t>(measure), 0, 1, kVersionCurrent);
    ASSERT_NE(frame, nullptr);
    for (int i : indexes) {
      frame->entries[i].flags |= kEntryGraceNote;
      frame->entries[i].actualDuration = 0;
    }
    FX_SaveTGF(frame, kVersionCurrent);
    FX_FreeTGF(frame, kVersionCurrent);
  }

  // Sets the barline style (bits 4-7 of the measure's flag word at byte 14).
  static void SetBarlineStyle(int measure, int style) {
    EDTMeasureSpec2014 spec{};
    ASSERT_TRUE(fx_loadmeasurespec(static_cast<short>(measure), spec));
    spec.flags = static_cast<uint16_t>((spec.flags & ~0x00F0) | (style << 4));
    ASSERT_TRUE(fx_savemeasurespec(static_cast<short>(measure), spec));
  }
};

// A syllable on entry x0 whose extension reaches the note at x1 in the same
// system, with the default options and no lyric options: the extension runs
// from the first notehead's centre to 11 beyond the last notehead, less 4:
// x1 - x0 + 24 + 11 - 12 - 4 = x1 - x0 + 19.
TEST_F(WordExtensionsTest, AWordExtensionEndsWhereItsLineEnds) {
  struct Row {
    const char* what;
    const char* music;
    std::function<void(TWordExtOptions&)> tweak;
    EREGION region;
    int expected;  // the extension of entry 1's syllable (50 before the run)
  } rows[] = {
      {"three notes ended by a visible rest: to the third note", "c5/q@100000 d5/q e5/q r/q | r/w | r/w | r/w",
       nullptr, Whole(), 120 + 19},
      {"a hidden rest does not end it", "c5/q@100000 d5/q r/q@8000 e5/q | r/w | r/w | r/w", nullptr, Whole(),
       180 + 19},
      {"below option 7 it is written 0", "c5/q@100000 d5/q e5/q r/q | r/w | r/w | r/w",
       [](TWordExtOptions& o) { o.minimumLength = 140; }, Whole(), 0},
      {"a syllable ending in a character of option 8 gets none", "c5/q@100000 d5/q e5/q r/q | r/w | r/w | r/w",
       [](TWordExtOptions& o) { o.noExtensionAfter = "xo"; }, Whole(), 50},
      {"only grace notes after it: none", "c5/h@100000 d5/e e5/e r/h | r/w | r/w | r/w", nullptr, Whole(), 50},
      {"the region's last entry closes the line", "c5/q@100000 d5/q e5/q f5/q | g5/w | r/w | r/w", nullptr,
       Whole(1, 2048), 120 + 19},
      {"without a barline stop it goes on into the next measure", "c5/q@100000 d5/q e5/q f5/q | g5/q a5/q r/h | r/w | r/w",
       nullptr, Whole(), 300 + 19},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Score(row.music);
    if (std::string(row.what).find("grace") != std::string::npos) MakeGrace(1, {1, 2});
    PutText(kTagRawTextVerse, 1, u"Glo ri a");
    PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1, 0, 50));
    TWordExtOptions options = Options();
    if (row.tweak) row.tweak(options);
    Run('W', options, row.region);
    const auto after = Assignments(kTagVerseAssign, 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].extension, row.expected);
    EXPECT_EQ(after[0].hOffset, 0);
  }
}

// A staff whose lyrics start after measures without any: the walk passes
// the frames without lyrics over until the first with them, and the line
// started there is followed as from the staff's start (syllable on entry 5,
// ended by the rest at entry 8: to the note at entry 7).
TEST_F(WordExtensionsTest, ALineStartingAfterMeasuresWithoutLyricsIsFollowed) {
  Score("c5/q d5/q e5/q f5/q | g5/q@100000 a5/q b5/q r/q | c5/q@100000 d5/q r/h | r/w");
  PutText(kTagRawTextVerse, 1, u"Glo ri");
  PutAssignment(kTagVerseAssign, 5, 0, Assignment(1, 1, 0, 50));
  PutAssignment(kTagVerseAssign, 9, 0, Assignment(1, 2, 0, 50));
  EXPECT_EQ(Run('W', Options()), 1);
  ASSERT_EQ(Assignments(kTagVerseAssign, 5).size(), 1u);
  EXPECT_EQ(Assignments(kTagVerseAssign, 5)[0].extension, 120 + 19);
  EXPECT_EQ(Assignments(kTagVerseAssign, 9)[0].extension, 60 + 19);
}

// Barline style 5 ends every line at the measure's last entry; in 'H' and
// 'J' a visible rest does not.
TEST_F(WordExtensionsTest, BarlineStyleFiveEndsTheLineAndRestsOnlyEndItInW) {
  Score("c5/q@100000 d5/q e5/q f5/q | g5/q a5/q r/h | r/w | r/w");
  SetBarlineStyle(1, 5);
  PutText(kTagRawTextVerse, 1, u"Glo ri a");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1));
  Run('W', Options());
  EXPECT_EQ(Assignments(kTagVerseAssign, 1)[0].extension, 180 + 19);

  // A hyphenated word whose second syllable follows a rest at a measure start:
  // in 'J' the rest keeps the word running, so the measure start gets its
  // character.
  Score("c5/q d5/q e5/q f5/q@100000 | r/q a5/q@100000 r/h | r/w | r/w");
  PutText(kTagRawTextVerse, 1, u"Hal-le");
  PutAssignment(kTagVerseAssign, 4, 0, Assignment(1, 1));
  PutAssignment(kTagVerseAssign, 6, 0, Assignment(1, 2));
  EXPECT_EQ(Run('J', Options()), 1);
  EXPECT_EQ(Text(1), u"Hal-le \u00A0-");
  ASSERT_EQ(Assignments(kTagVerseAssign, 5).size(), 1u);
  EXPECT_EQ(Assignments(kTagVerseAssign, 5)[0].syllable, 3);
}

// Options 3 and 6: the punctuation syllable on the last note of an extension
// gets option 5's offset and its entry 'dtLE' 2/2; nothing else is written.
// The mark belongs to that syllable: the next syllable's extension gets
// neither (it was never cleared).
TEST_F(WordExtensionsTest, APunctuationSyllableOnTheLastNoteGetsItsOffsetOnlyOnce) {
  Score("c5/q@100000 d5/q e5/q f5/q@100000 | g5/q@100000 a5/q b5/q r/q | r/w | r/w");
  PutText(kTagRawTextVerse, 1, u"Glo , ri");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1, 0, 50));
  PutAssignment(kTagVerseAssign, 4, 0, Assignment(1, 2));
  PutAssignment(kTagVerseAssign, 5, 0, Assignment(1, 3));
  TWordExtOptions options = Options();
  options.punctuationOnLast = true;
  options.onlyOffset = true;
  Run('W', options);
  EXPECT_EQ(Assignments(kTagVerseAssign, 1)[0].extension, 50);  // not written
  EXPECT_EQ(Assignments(kTagVerseAssign, 4)[0].hOffset, 55);
  EDTLyricDetail detail{};
  ASSERT_TRUE(fx_loaddetail(kTagLyricDetail, 0, 4, &detail, sizeof detail, 0));
  EXPECT_EQ(detail.justification, 2);
  EXPECT_EQ(detail.alignment, 2);
  for (int32_t entry : {1, 2, 3, 5, 6, 7}) {
    SCOPED_TRACE(entry);
    EXPECT_FALSE(HasLyricDetail(entry));
  }
  EXPECT_EQ(Assignments(kTagVerseAssign, 5)[0].hOffset, 0);
  EXPECT_EQ(Text(1), u"Glo , ri");
}

// Verse 2's punctuation syllable stands on the note where verse 1's next
// syllable starts a melisma: the punctuation step moves that note's first
// assignment (verse 1's) by option 5 and sets the note's 'dtLE' to 2/2.
// Verse 1's extension, written two notes later, keeps the offset and is
// placed by that detail: from the centre of its note to 11 beyond the third,
// 120 + 24 + 11 - 12 = 143, less the syllable's width (16 for "Ah"), 4 and
// the offset 55, plus 10 for the centred alignment: 78.
TEST_F(WordExtensionsTest, AnExtensionKeepsWhatThePunctuationOfAnotherVerseWroteOnItsNote) {
  Score("c5/q@100000 d5/q@100000 e5/q f5/q | g5/q@100000 a5/q b5/q r/q | r/w | r/w");
  PutText(kTagRawTextVerse, 1, u"Glo Ah men");
  PutText(kTagRawTextVerse, 2, u"la ,");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1));
  PutAssignment(kTagVerseAssign, 1, 1, Assignment(2, 1));
  PutAssignment(kTagVerseAssign, 2, 0, Assignment(1, 2));
  PutAssignment(kTagVerseAssign, 2, 1, Assignment(2, 2));
  PutAssignment(kTagVerseAssign, 5, 0, Assignment(1, 3));
  TWordExtOptions options = Options();
  options.punctuationOnLast = true;
  Run('W', options);
  const auto onTheNote = Assignments(kTagVerseAssign, 2);
  ASSERT_EQ(onTheNote.size(), 2u);
  EXPECT_EQ(onTheNote[0].hOffset, 55);
  EXPECT_EQ(onTheNote[0].extension, 78);
  EDTLyricDetail detail{};
  ASSERT_TRUE(fx_loaddetail(kTagLyricDetail, 0, 2, &detail, sizeof detail, 0));
  EXPECT_EQ(detail.justification, 2);
  EXPECT_EQ(detail.alignment, 2);
}

// A melisma across a system break in 'W': the first system's part ends at
// its last measure's end plus option 2; the continuation gets an option
// space appended to the text and an assignment of its own, with its offset
// and length, on the new system's first entry, which gets the lyric flag.
TEST_F(WordExtensionsTest, AMelismaAcrossASystemBreakContinuesOnAnOptionSpace) {
  Score("r/w | c5/q@100000 d5/q e5/q f5/q | g5/q a5/q r/h | r/w");
  PutText(kTagRawTextVerse, 1, u"Glo ri a");
  PutAssignment(kTagVerseAssign, 2, 0, Assignment(1, 1));
  EXPECT_EQ(Run('W', Options()), 1);
  // 480 + 1 - (240 + 12) - 4
  EXPECT_EQ(Assignments(kTagVerseAssign, 2)[0].extension, 225);
  EXPECT_EQ(Text(1), u"Glo ri a \u00A0 ");
  const auto continued = Assignments(kTagVerseAssign, 6);
  ASSERT_EQ(continued.size(), 1u);
  EXPECT_EQ(continued[0].lyric, 1);
  EXPECT_EQ(continued[0].syllable, 4);
  // (0 - 24) / 2 - 8 (the option space's width) - 11 - 30
  EXPECT_EQ(continued[0].hOffset, -61);
  // 60 + 24 + 11 - 12 = 83, less 4 + offset
  EXPECT_EQ(continued[0].extension, 140);
  EXPECT_NE(FlagsOf(6) & kEntryHasLyrics, 0u);

  // A text whose style at its end differs from the syllable's gets the caret
  // commands that switch back before the option space.
  Score("r/w | c5/q@100000 d5/q e5/q f5/q | g5/q a5/q r/h | r/w");
  PutText(kTagRawTextVerse, 1, u"^size(14)Glo ri a");
  PutAssignment(kTagVerseAssign, 2, 0, Assignment(1, 1));
  Run('W', Options());
  EXPECT_EQ(Text(1), u"^size(14)Glo ri a ^size(14)\u00A0 ");
}

// Two staves sing the same verse: the second staff's line, started after the
// first staff's continuation appended its option space, counts that syllable
// too, so that its own continuation names the option space it appends.
TEST_F(WordExtensionsTest, AStaffAfterAnotherThatWroteTheTextCountsItsSyllables) {
  const char* music = "r/w | c5/q@100000 d5/q e5/q f5/q | g5/q a5/q r/h | r/w";
  testkit::ScoreBuilder().Measures(4, "4/4").Staff("Soprano").Layer(1, music).Staff("Alto").Layer(1, music).Build();
  FX_UpdateLayout(0, 0, kVersionCurrent);
  PutText(kTagRawTextVerse, 1, u"Glo ri a");
  for (int16_t staff : {1, 2})
    PutAssignment(kTagVerseAssign, fs::GetCell(staff, 2, 0).at(0).entryNumber, 0, Assignment(1, 1));
  EREGION region = Whole();
  region.end.slot = 2;
  EXPECT_EQ(Run('W', Options(), region), 1);
  EXPECT_EQ(Text(1), u"Glo ri a \u00A0 \u00A0 ");
  for (const auto& [staff, syllable] : {std::pair<int16_t, int16_t>{1, 4}, {2, 5}}) {
    SCOPED_TRACE(staff);
    const auto continued = Assignments(kTagVerseAssign, fs::GetCell(staff, 3, 0).at(0).entryNumber);
    ASSERT_EQ(continued.size(), 1u);
    EXPECT_EQ(continued[0].syllable, syllable);
  }
}

// 'H': a hyphenated word split by a system break gets option 12's character
// and a hyphen on the new system's first entry, offset option 13; when the
// next syllable is closer than option 16, option 17's character with option
// 18's offset instead. Only that syllable is appended, a deliberate mend: the
// option-12 syllable, were it appended first, would stay behind in the text
// with no entry showing it.
TEST_F(WordExtensionsTest, AWordSplitByASystemBreakGetsItsHyphenCharacter) {
  struct Row {
    const char* what;
    const char* third;  // measure 3: its first entry continues, its second carries "le"
    std::u16string text;
    int offset;
  } rows[] = {
      {"far enough: option 12 and a hyphen", "c5/q g5/q@100000 r/h", u"Hal-le-lu-ja \u00A0-", -77},
      {"closer than option 16: option 17 alone", "c5/e g5/e@100000 r/q r/h", u"Hal-le-lu-ja \u00AD ", -12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Score(std::string("r/w | c5/q d5/q e5/q f5/q@100000 | ") + row.third + " | r/w");
    PutText(kTagRawTextVerse, 1, u"Hal-le-lu-ja");
    PutAssignment(kTagVerseAssign, 5, 0, Assignment(1, 1));
    PutAssignment(kTagVerseAssign, 7, 0, Assignment(1, 2));
    EXPECT_EQ(Run('H', Options()), 1);
    EXPECT_EQ(Text(1), row.text);
    const auto created = Assignments(kTagVerseAssign, 6);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].lyric, 1);
    EXPECT_EQ(created[0].syllable, 5);
    EXPECT_EQ(created[0].hOffset, row.offset);
    EXPECT_EQ(created[0].extension, 0);
    EXPECT_NE(FlagsOf(6) & kEntryHasLyrics, 0u);
  }
}

// 'J' does at every measure start what 'H' does at a system's.
TEST_F(WordExtensionsTest, AWordAcrossABarlineGetsItsCharacterInJ) {
  Score("c5/q d5/q e5/q f5/q@100000 | c5/q g5/q@100000 r/h | r/w | r/w");
  PutText(kTagRawTextVerse, 1, u"Hal-le");
  PutAssignment(kTagVerseAssign, 4, 0, Assignment(1, 1));
  PutAssignment(kTagVerseAssign, 6, 0, Assignment(1, 2));
  Run('H', Options());
  EXPECT_EQ(Text(1), u"Hal-le");  // no system break inside the word
  EXPECT_TRUE(Assignments(kTagVerseAssign, 5).empty());
  EXPECT_EQ(Run('J', Options()), 1);
  EXPECT_EQ(Text(1), u"Hal-le \u00A0-");
  const auto created = Assignments(kTagVerseAssign, 5);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].syllable, 3);
  EXPECT_EQ(created[0].hOffset, 0);

  // The next syllable close behind: option 26's character alone, with
  // option 27's offset, in place of option 21's.
  Score("c5/q d5/q e5/q f5/q@100000 | c5/e g5/e@100000 r/q r/h | r/w | r/w");
  PutText(kTagRawTextVerse, 1, u"Hal-le");
  PutAssignment(kTagVerseAssign, 4, 0, Assignment(1, 1));
  PutAssignment(kTagVerseAssign, 6, 0, Assignment(1, 2));
  EXPECT_EQ(Run('J', Options()), 1);
  EXPECT_EQ(Text(1), u"Hal-le \u00AD ");
  const auto close = Assignments(kTagVerseAssign, 5);
  ASSERT_EQ(close.size(), 1u);
  EXPECT_EQ(close[0].syllable, 3);
  EXPECT_EQ(close[0].hOffset, -12);
}

TEST_F(WordExtensionsTest, CaretTextSwitchesFontSizeAndEffects) {
  fs::NewDocument(u"Styles");
  const int16_t arial = FX_FontNameToNum_UTF16(u"Arial", kVersionCurrent);
  ASSERT_NE(arial, 0);
  struct Row {
    ETextStyle current;
    ETextStyle wanted;
    const char* caret;
  } rows[] = {
      {{1, 12, kFontStyleBold, {}}, {1, 14, kFontStyleItalic, {}}, "^size(14)^efx(italic)"},
      {{1, 12, kFontStyleBold, {}}, {1, 12, 0, {}}, "^efx(plain)"},
      {{1, 12, 0, {}}, {arial, 10, kFontStyleBold | kFontStyleUnderline, {}}, "^font(Arial)^size(10)^efx(bold)^efx(underline)"},
      {{1, 12, kFontStyleItalic, {}}, {1, 12, kFontStyleItalic | kFontStyleStrikeout | kFontStyleAbsolute, {}},
       "^efx(strikeout)^efx(absolute)"},
      {{1, 12, 0, {}}, {1, 12, 0, {}}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caret);
    char out[512] = {'x'};
    EXPECT_STREQ(TextStyleToCaretText(row.current, row.wanted, out, sizeof out), row.caret);
  }
  char shortBuffer[6] = {};
  EXPECT_STREQ(TextStyleToCaretText({1, 12, 0, {}}, {1, 14, 0, {}}, shortBuffer, sizeof shortBuffer), "^size");
}

// Texts numbered 1, 2 and 5: text 5 is followed as well.
TEST_F(WordExtensionsTest, TextsNumberedWithGapsAreAllFollowed) {
  Score("c5/q@100000 d5/q e5/q r/q | r/w | r/w | r/w");
  for (int number : {1, 2, 5}) PutText(kTagRawTextVerse, number, u"Glo ri a");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(5, 1));
  Run('W', Options());
  EXPECT_EQ(Assignments(kTagVerseAssign, 1)[0].extension, 139);
}

// An entry at 65536 EDU is no measure start: 'J' writes nothing there.
TEST_F(WordExtensionsTest, AnEntryAtSixtyFiveThousandEduIsNoMeasureStart) {
  std::string music;
  for (int i = 1; i <= 18; ++i) music += std::string(i > 1 ? " " : "") + (i == 16 || i == 18 ? "c5/w@100000" : "c5/w");
  Score(music, "18/1", 1);
  PutText(kTagRawTextVerse, 1, u"Hal-le");
  PutAssignment(kTagVerseAssign, 16, 0, Assignment(1, 1));
  PutAssignment(kTagVerseAssign, 18, 0, Assignment(1, 2));
  Run('J', Options(), Whole(1));
  EXPECT_EQ(Text(1), u"Hal-le");
  EXPECT_TRUE(Assignments(kTagVerseAssign, 17).empty());
}

// Page 3 with option 20 runs 'H' and 'J'; a change by either is a change.
TEST_F(WordExtensionsTest, HyphensPageReportsAChangeByEitherPass) {
  Score("c5/q d5/q e5/q f5/q@100000 | c5/q g5/q@100000 r/h | r/w | r/w");
  PutText(kTagRawTextVerse, 1, u"Hal-le");
  PutAssignment(kTagVerseAssign, 4, 0, Assignment(1, 1));
  PutAssignment(kTagVerseAssign, 6, 0, Assignment(1, 2));
  TWordExtOptions options = Options();
  const EREGION region = Whole();
  EXPECT_EQ(WordExtPage(&region, options, 3), 1);
  EXPECT_EQ(Text(1), u"Hal-le \u00A0-");
  EXPECT_EQ(Assignments(kTagVerseAssign, 5).size(), 1u);
  // Without option 20 only 'H' runs: the measure start gets nothing.
  options.avoidCollisions = false;
  PutText(kTagRawTextVerse, 1, u"Hal-le");
  fs::DeleteRecord(kTagVerseAssign, fs::EntryDetailKey(5, 0));
  WordExtPage(&region, options, 3);
  EXPECT_EQ(Text(1), u"Hal-le");
}

// A metrics scale of 0 reads as 1:1: the run divides by nothing. The stand-in
// then places every notehead at 0, so the length is 11 - 4.
TEST_F(WordExtensionsTest, AMetricsScaleOfZeroCountsAsOneToOne) {
  Score("c5/q@100000 d5/q e5/q r/q | r/w | r/w | r/w");
  PutText(kTagRawTextVerse, 1, u"Glo");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1, 0, 50));
  fs::SetMetricsScale(0);
  TWordExtOptions options = Options();
  options.minimumLength = 1;
  Run('W', options);
  EXPECT_EQ(Assignments(kTagVerseAssign, 1)[0].extension, 7);
}

// In 'W' option-space syllables that stand where no extension runs are
// deleted, each of them: the one after a deleted one moved to its index.
TEST_F(WordExtensionsTest, EveryStrayOptionSpaceIsDeleted) {
  Score("c5/q@100000 d5/q e5/q r/q | r/w | r/w | r/w");
  PutText(kTagRawTextVerse, 1, u"\u00A0");
  PutText(kTagRawTextVerse, 2, u"\u00A0");
  PutText(kTagRawTextVerse, 3, u"Glo");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1));
  PutAssignment(kTagVerseAssign, 1, 1, Assignment(2, 1));
  PutAssignment(kTagVerseAssign, 1, 2, Assignment(3, 1));
  Run('W', Options());
  const auto left = Assignments(kTagVerseAssign, 1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].lyric, 3);
  EXPECT_EQ(left[0].extension, 139);
}

}  // namespace

namespace {

// An assignment naming a text that does not exist, or a syllable its text
// does not have, is passed over; the lines around it go on.
TEST_F(WordExtensionsTest, AMissingTextOrSyllableIsPassedOver) {
  Score("c5/q@100000 d5/q@100000 e5/q f5/q r/q | r/w | r/w | r/w");
  PutText(kTagRawTextVerse, 1, u"Glo ri");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(9, 1, 0, 50));
  PutAssignment(kTagVerseAssign, 1, 1, Assignment(1, 99, 0, 50));
  PutAssignment(kTagVerseAssign, 2, 0, Assignment(1, 2, 0, 50));
  EXPECT_EQ(Run('W', Options()), 1);
  const auto first = Assignments(kTagVerseAssign, 1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].extension, 50);
  EXPECT_EQ(first[1].extension, 50);
  EXPECT_EQ(Assignments(kTagVerseAssign, 2)[0].extension, 120 + 19);
  EXPECT_EQ(Text(1), u"Glo ri");
}

// The run may always ask for the whole document, and leaves the engine's
// rule as it found it, also when the user says no.
TEST_F(WordExtensionsTest, TheRegionQuestionIsAlwaysAskedAndTheRuleRestored) {
  Score("c5/q@100000 d5/q e5/q r/q | r/w | r/w | r/w");
  PutText(kTagRawTextVerse, 1, u"Glo");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1));
  Defaults(kUtilityWordExtensions);
  fs::SetSelection(EREGION{});
  FX_GetCurERegions(&Host.Immediate_SelRegion, &Host.Immediate_DocRegion, kVersionCurrent);
  for (const char16_t* answer : {u"NoBtn", u"YesBtn"}) {
    SCOPED_TRACE(std::string(answer, answer + 2));
    Runs.selregioncanask = false;
    boxes_.clear();
    AnswerBox(answer);
    const bool ran = WordExtensionsSeat().run(run_, 1);
    EXPECT_EQ(ran, answer[0] == u'Y');
    EXPECT_FALSE(Runs.selregioncanask);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_.back(), u"No region selected. Process the whole document?");
  }
  EXPECT_EQ(Assignments(kTagVerseAssign, 1)[0].extension, 139);
}

}  // namespace
