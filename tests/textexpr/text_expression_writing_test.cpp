// Finding or making the text expression definition a tool writes into the
// score (GetDy), writing one definition (SaveOne) and the caret commands of
// a definition's font, size and style.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>

#include "host/fonts.h"
#include "library_state.h"
#include "model/text_expressions_2012.h"
#include "textexpr/text_expressions.h"

namespace {

// Starts each test with a one-measure score and the model loaded from it, then drives GetDy and
// SaveOne through the shared TE. GetDy first looks for a definition equal in text, font, size,
// style and flags, and makes and stores one when there is none. It returns a number counted from
// 1, or 0 on failure, so the matching index for Get is one less.
class TextExpressionWritingTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    testkit::ScoreBuilder().Measures(1).Staff("One").Build();
    TE->Load();
  }
};

TEST_F(TextExpressionWritingTest, GetDyFindsTheDefinitionOrMakesOneThatTheDocumentKeeps) {
  const int made = TE->GetDy("pizz.", "Times New Roman", 12, 0, 0, 0, 0, 0);
  ASSERT_GT(made, 0);
  EXPECT_EQ(TE->GetDy("pizz.", "Times New Roman", 12, 0, 0, 0, 0, 0), made) << "found, not made again";
  // Size and style are part of the match, so these two calls each add a definition beside the
  // first.
  EXPECT_NE(TE->GetDy("pizz.", "Times New Roman", 14, 0, 0, 0, 0, 0), made) << "another size";
  EXPECT_NE(TE->GetDy("pizz.", "Times New Roman", 12, 1, 0, 0, 0, 0), made) << "another style";

  // Read afresh from the document, by both models.
  TE->Load();
  ASSERT_GE(TE->Count(), made);
  const TTxtExprRec& rec = *TE->Get(made - 1);
  EXPECT_EQ(rec.Text(), "pizz.");
  // Word 0 packs the font number into the low byte and the size into the high byte, so 12 points
  // adds 12 * 256 = 3072.
  EXPECT_EQ(rec.OldWord(TTxtExprRec::kFontSizeWord), FX_FontNameToNum("Times New Roman") + 12 * 256);
  TE2012->Load();
  EXPECT_EQ(TE->GetDy("pizz.", "Times New Roman", 12, 0, 0, 0, 0, 0), made);
}

TEST_F(TextExpressionWritingTest, GetDyClassifiesTheDefinitionItMakes) {
  // The classification relies on these tables, so they are loaded before GetDy makes a definition.
  TE->sortTables.Load("");
  struct Row {
    const char* text;
    const char* font;
    int size;
    // The second sort key tells music fonts from text fonts: "01" for the first, "1" for the
    // second. The dynamic flag is independent of it, as "cresc." in a text font shows.
    std::string second;
    bool music, dynamic;
  } rows[] = {
      {"pizz.", "Times New Roman", 12, "1", false, false},
      {"cresc.", "Times New Roman", 12, "1", false, true},
      {"p", "Engraver Font Set", 24, "01", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const int made = TE->GetDy(row.text, row.font, row.size, 0, 0, 0, 0, 0);
    ASSERT_GT(made, 0);
    const TTxtExprRec& rec = *TE->Get(made - 1);
    EXPECT_EQ(rec.secondSortKey, row.second);
    EXPECT_EQ(rec.musicFont != 0, row.music);
    EXPECT_EQ(rec.dynamic != 0, row.dynamic);
    EXPECT_FALSE(rec.firstSortKey.empty());
  }
}

TEST_F(TextExpressionWritingTest, GetDyWithoutFlagsNeverReturnsADefinitionWithAnEnclosure) {
  const int made = TE->GetDy("ff", "Times New Roman", 12, 0, 0, 0, 0, 0);
  ASSERT_GT(made, 0);
  TTxtExprRec& rec = *TE->Get(made - 1);
  // The bit is set on the loaded definition only and nothing is saved, so the lookups below must
  // compare against the model's own copy.
  rec.SetFlag(static_cast<uint16_t>(rec.Flags() | 0x0800));
  const int again = TE->GetDy("ff", "Times New Roman", 12, 0, 0, 0, 0, 0);
  EXPECT_NE(again, made) << "an enclosed definition is not what flags 0 asks for";
  EXPECT_EQ(TE->GetDy("ff", "Times New Roman", 12, 0, 0x0800, 0, 0, 0), made) << "asked for by its flags";
}

TEST_F(TextExpressionWritingTest, SaveOneWritesAnEmptyTextAsOneBlank) {
  TTxtExprRec& rec = *TE->New();
  rec.writeOldLayout = 1;
  // New appends its definition, so Count() is the number, from 1, of the one just made.
  ASSERT_TRUE(TE->SaveOne(TE->Count(), false));
  TE->Load();
  EXPECT_EQ(TE->Get(TE->Count() - 1)->Text(), " ");
}

TEST_F(TextExpressionWritingTest, ADefinitionFinaleRefusesIsNotHandedOut) {
  const int before = TE->Count();
  // With the save function withdrawn the new definition cannot be stored. GetDy must then return 0
  // and take the definition out of the model again.
  finale_standin::WithdrawFunction("FX_SaveEData");
  EXPECT_EQ(TE->GetDy("sul pont.", "Times New Roman", 12, 0, 0, 0, 0, 0), 0);
  // Put back before the last check, so that the withdrawn function does not reach into later code.
  finale_standin::RestoreFunctions();
  EXPECT_EQ(TE->Count(), before) << "the model holds no definition the document lacks";
}

TEST(MakeFontSizeEFXStringTest, FontSizeAndStyleCommandsWhereKnown) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Build();
  const int times = FX_FontNameToNum("Times");
  struct Row {
    uint16_t fontAndSize;
    uint16_t style;
    // Parts without a value leave no command: the second row has size 0 and style 0 and gives the
    // font alone. The third has font number 250, which yields no name, so only size 10 and style 2
    // appear.
    std::string commands;
  } rows[] = {
      {static_cast<uint16_t>(times + 12 * 256), 1, "^font(Times)^size(12)^nfx(1)"},
      {static_cast<uint16_t>(times), 0, "^font(Times)"},
      {static_cast<uint16_t>(250 + 10 * 256), 2, "^size(10)^nfx(2)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.commands);
    EXPECT_EQ(MakeFontSizeEFXString(row.fontAndSize, row.style), row.commands);
  }
}

}  // namespace
