// Finding text expression definitions by text and font or by playback type,
// making new ones, and finding or making a marking category by name.
#include "model/text_expression_lookup.h"
#include "model/human_playback_markers.h"
#include "model/marking_categories.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>

#include "model_fixture.h"

namespace {

namespace fs = finale_standin;
using testkit::ScoreBuilder;

// A font word holds the font number in the low byte and the size in the high byte. The shift binds
// tighter than the or, so this is 1 + 16 * 256 = 4097.
constexpr int kTimes16 = 1 | 16 << 8;  // Times New Roman (font 1), 16 points
constexpr int kMaestro24 = 0 | 24 << 8;

class TextExpressionLookupTest : public ModelTest {
 protected:
  // Returns the raw bytes, and an empty vector for a missing record, so that the checks work on
  // offsets instead of struct fields.
  static std::vector<uint8_t> Stored(EXTAG tag, uint16_t number) {
    return fs::GetRecord(tag, fs::OtherKey(number)).value_or(std::vector<uint8_t>{});
  }
  // No 16-bit word can equal -99999, so a missing or short record fails the comparison without a
  // read past the end.
  static int Word(const std::vector<uint8_t>& bytes, size_t offset) {
    return offset + 2 <= bytes.size() ? sodt::Word(bytes.data(), offset) : -99999;
  }
  // The raw text of definition `number`, through its text block.
  static std::u16string RawText(uint16_t number) {
    // Follows two links: the definition's first word is the number of its text block, and the
    // block names the raw text record.
    const auto block = Body_<EDTTextBlock2004>(Stored(kTagTextBlock, static_cast<uint16_t>(Word(Stored(kTagTextExpressionDef, number), 0))));
    const auto raw = Stored(kTagRawTextExpression, static_cast<uint16_t>(block.rawText));
    // The last character is the terminating zero and is left off. The definition must exist: with
    // an empty record the length would wrap below zero.
    return std::u16string(reinterpret_cast<const char16_t*>(raw.data()), raw.size() / 2 - 1);
  }
};

// Definitions 1 to 4, and 6 after a gap when `withGap`.
ScoreBuilder Markers(bool withGap = true) {
  // Definitions 1 and 2 share playback type 17 and differ in length, 7 and 8 characters, which is
  // what the search by type relies on.
  ScoreBuilder b;
  b.Measures(1)
      .TextExpression({.number = 1, .text = "<HP on>", .font = "Times New Roman", .size = 16, .style = 0x80,
                       .playbackType = 17})
      .TextExpression({.number = 2, .text = "<HP off>", .font = "Times New Roman", .size = 16, .style = 0x80,
                       .playbackType = 17})
      .TextExpression({.number = 3, .text = "p", .font = "Maestro", .size = 24})
      .TextExpression({.number = 4, .text = "B^flat()", .font = "Times New Roman", .size = 16});
  if (withGap) b.TextExpression({.number = 6, .text = "sfz", .font = "Maestro", .size = 24});
  return b;
}

// A search by playback type ignores font and style and tells definitions apart by text length:
// "<HP on!!!" has 9 characters and matches neither marker. Otherwise plain text, font, size and
// style must all agree. Asking for the kind 30 further limits the search to definitions that carry
// that word, which the ones built here do not.
TEST_F(TextExpressionLookupTest, FindsByPlaybackTypeOrByPlainTextAndFont) {
  Markers().Build();
  struct Row {
    const char* what;
    std::u16string text;
    int fontWord, style, playbackType;
    bool byPlaybackType, requireKind30;
    int found;
  } rows[] = {
      {"by playback type: the type and the length decide", u"<HP off>", 0, 0, 17, true, false, 2},
      {"by playback type: no definition of that length", u"<HP on!!!", 0, 0, 17, true, false, 0},
      {"by text, font, size and style", u"p", kMaestro24, 0, 0, false, false, 3},
      {"another style", u"p", kMaestro24, 1, 0, false, false, 0},
      {"another size", u"p", 0 | 12 << 8, 0, 0, false, false, 0},
      {"the plain text: ^flat() reads as b", u"Bb", kTimes16, 0, 0, false, false, 4},
      {"a definition this program did not make lacks the 30", u"p", kMaestro24, 0, 0, false, true, 0},
      {"a definition above a deleted one is found", u"sfz", kMaestro24, 0, 0, false, false, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(FindTextExpression(row.text, row.fontWord, row.style, row.playbackType, row.byPlaybackType,
                                 row.requireKind30),
              row.found);
  }
}

// The text is cleaned before it is stored, and the font word and style become commands in front of
// it: 16 << 8 turns into ^size(16), 0x80 into ^nfx(128). The second call passes the cleaned text
// and must get the same definition back.
TEST_F(TextExpressionLookupTest, CreatesARawTextATextBlockAndADefinitionOnce) {
  Markers(false).Build();
  const int made = CreateTextExpression(u"pi\nu\rf", kTimes16, 0x80, 5, false, true, false, 0);
  ASSERT_EQ(made, 5) << "one past the highest definition";
  EXPECT_EQ(RawText(5), u"^font(Times New Roman,1)^size(16)^nfx(128)piu f")
      << "line feeds dropped, carriage returns as blanks";
  const std::vector<uint8_t> definition = Stored(kTagTextExpressionDef, 5);
  EXPECT_EQ(definition.size(), 38u);
  // This is the mark that a search with requireKind30 looks for; without it the second call would
  // not recognise its own definition.
  EXPECT_EQ(Word(definition, 4), 30);
  EXPECT_EQ(Word(definition, 10), 5);
  EXPECT_EQ(Word(definition, 12), 3);
  EXPECT_EQ(Word(definition, 24), 2) << "placement above the staff's baseline offset alone";
  EXPECT_EQ(Word(definition, 26), 0);
  const std::vector<uint8_t> block = Stored(kTagTextBlock, static_cast<uint16_t>(Word(definition, 0)));
  EXPECT_EQ(Word(block, 8), 100);
  EXPECT_EQ(Word(block, 14), 6152);
  EXPECT_EQ(Word(block, 24), 0x7870);

  // The same text again finds it: with the kind 30, by its font and plain text.
  EXPECT_EQ(CreateTextExpression(u"piu f", kTimes16, 0x80, 5, false, true, false, 0), 5);
  EXPECT_FALSE(fs::GetRecord(kTagTextExpressionDef, fs::OtherKey(6)).has_value());
}

TEST_F(TextExpressionLookupTest, DefinitionsAboveADeletedOneAreFoundNotMadeAgain) {
  // Definition 5 is missing: 6 and the markers above it must still be found,
  // else every call adds another copy of the same definition.
  Markers().Build();
  ASSERT_EQ(CreateTextExpression(u"sfz", kMaestro24, 0, 0, false, false, false, 0), 6);
  // A definition takes the number after the highest one, 7, and does not fill the gap at 5.
  const int made = CreateTextExpression(u"cresc.", kTimes16, 0, 0, false, true, false, 0);
  ASSERT_EQ(made, 7);
  EXPECT_EQ(CreateTextExpression(u"cresc.", kTimes16, 0, 0, false, true, false, 0), made);
  // Now even number 1 is missing. A search that stopped at the first absent record would find
  // nothing and add a marker on each run.
  ASSERT_TRUE(fs::DeleteRecord(kTagTextExpressionDef, fs::OtherKey(1)));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_TRUE(AddLabel(u"<HP off>", 1, 1, kPlaybackTypeHumanPlaybackOff, true));
    // Every run places one more expression in measure 1, at the zero-based index run - 1, while
    // both point to the one definition 2.
    const auto placed = fs::GetRecord(kTagScoreExpression, fs::OtherKey(1, static_cast<int16_t>(run - 1)));
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(Body_<EDTScoreExpression2009>(*placed).definition, 2) << "the marker's definition above the gap";
  }
  EXPECT_FALSE(fs::GetRecord(kTagTextExpressionDef, fs::OtherKey(8)).has_value()) << "nothing was added twice";
}

// The fields have distinct values so that a swapped pair shows up. Without a category, words 12
// and 24 would be the fixed 3 and 2; here they are the category's 12 and 8.
TEST_F(TextExpressionLookupTest, ADefinitionMadeFromACategoryTakesItsLayout) {
  ScoreBuilder().Measures(1).Build();
  EDTMarkingCategory2012 category{};
  category.number = 4;
  category.layout14 = 11;
  category.layout12 = 12;
  category.placement = 8;
  category.entryOffset = -24;
  category.baselineOffset = 36;
  fs::PutRecord(kTagMarkingCategory, fs::OtherKey(4), Bytes(category));
  // The low bits of 0x4004 select category 4, and the whole value is stored unchanged in word 26.
  // The document has no definitions yet, so the result is 1.
  ASSERT_EQ(CreateTextExpression(u"cue", kTimes16, 0, 0, false, false, true, 0x4004), 1);
  const std::vector<uint8_t> definition = Stored(kTagTextExpressionDef, 1);
  EXPECT_EQ(Word(definition, 12), 12);
  EXPECT_EQ(Word(definition, 14), 11);
  EXPECT_EQ(Word(definition, 24), 8);
  EXPECT_EQ(Word(definition, 26), 0x4004);
  EXPECT_EQ(Word(definition, 30), 36);
  EXPECT_EQ(Word(definition, 32), -24);
}

class MarkingCategoryTest : public ModelTest {
 protected:
  static void Category(uint16_t number, const std::u16string& name) {
    EDTMarkingCategory2012 category{};
    category.number = static_cast<int16_t>(number);
    std::vector<uint8_t> bytes = Bytes(category);
    // Copies the characters without a terminator, which the zeroed struct supplies. The copy does
    // not check the length, so the name must be shorter than its field.
    std::memcpy(bytes.data() + offsetof(EDTMarkingCategory2012, name), name.data(), name.size() * 2);
    fs::PutRecord(kTagMarkingCategory, fs::OtherKey(number), bytes);
    EDTCategorySettings settings{};
    // Stamps the settings with their category's number, so a test can tell which category a copy
    // was made from.
    settings.reserved0[0] = static_cast<uint8_t>(number);
    fs::PutRecord(kTagCategorySettings, fs::OtherKey(number), Bytes(settings));
  }
  // The first word also names a category that has to be made; any of the five is enough to
  // recognise an existing one.
  static int FindCues() { return FindOrCreateMarkingCategory(u"Cues", u"Cue", u"cue", u"CUE", u"Stich"); }
};

// Neither name holds a cue word, so category 3 is made after the last one, with settings copied
// from category 2 and the flag kCategoryNew added. The second call must find it and leave number 4
// unused.
TEST_F(MarkingCategoryTest, TheCueWordsCreateCuesOnce) {
  Category(1, u"Dynamics");
  Category(2, u"Tempo Marks");
  const int made = FindCues();
  ASSERT_EQ(made, 3);
  const auto settings = Stored<EDTCategorySettings>(kTagCategorySettings, fs::OtherKey(3));
  EXPECT_EQ(settings.flags32 & kCategoryNew, kCategoryNew);
  EXPECT_EQ(settings.reserved0[0], 2) << "made from the settings of the last category found";
  const auto name = Stored<EDTCategoryName>(kTagCategoryName, fs::OtherKey(3));
  EXPECT_EQ(std::u16string(name.name, name.name + 4), u"Cues");
  EXPECT_EQ(name.name[4], 0);
  EXPECT_EQ(FindCues(), 3) << "found by its name the second time";
  EXPECT_FALSE(fs::GetRecord(kTagCategorySettings, fs::OtherKey(4)).has_value());
}

// Index order decides, not the order of the words: "Stichnoten" at 5 comes before "Cue notes" at
// 6, although "Stich" is the last word given. The gap from 2 to 4 does not stop the search.
TEST_F(MarkingCategoryTest, FindsTheFirstCategoryHoldingAWordAndFailsWithoutAnyCategory) {
  Category(1, u"Dynamics");
  Category(5, u"Stichnoten");
  Category(6, u"Cue notes");
  EXPECT_EQ(FindCues(), 5) << "the first category in index order, whichever word it holds";
  // A new category copies its settings from an existing one. With none to copy from, the result is
  // 0, which callers must not take for a category number.
  finale_standin::NewDocument(u"No categories");
  EXPECT_EQ(FindCues(), 0);
}

}  // namespace
