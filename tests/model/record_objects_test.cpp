// The record objects: a text's plain text without its caret commands, the
// font its font commands give, and a definition's raw text loaded by number.
#include "model/cu_text_object.h"
#include "model/expression_text.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <optional>
#include <string>

#include "model_fixture.h"

namespace {

class RecordObjectsTest : public ModelTest {
 protected:
  static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
  // Stores the preference that GetFontInfo falls back to in the font test, under the global key 15
  // that its rows mention.
  static void PutDefaultFont(int16_t font, int16_t size, uint16_t effects) {
    EEnigmaFont preference{font, size, effects};
    finale_standin::PutRecord(kTagDefaultFonts, finale_standin::GlobalKey(15), Bytes(preference));
  }
};

// A command goes only when its parentheses are complete: "a^b(c" stays whole, and "a^b(c)^d" loses
// "^b(c)" but keeps "^d". An empty ^flat() leaves a "b" in its place, while "^flat(1)" leaves
// nothing.
TEST_F(RecordObjectsTest, PlainTextDropsCommandsAndKeepsAnIncompleteCaret) {
  struct Row {
    std::u16string text;
    std::u16string plain;
  } rows[] = {
      {u"A^flat()", u"Ab"},
      {u"x^", u"x^"},
      {u"a^b(c", u"a^b(c"},
      {u"^font(Maestro,0)^size(24)^nfx(0)p", u"p"},
      {u"B^sharp() major", u"B major"},
      {u"^flat(1)x", u"x"},
      {u"cresc.^size(9)", u"cresc."},
      {u"a^b()c^d()e", u"ace"},
      {u"^flat()^flat()", u"bb"},
      {u"a^b(c)^d", u"a^d"},
      {u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.text));
    CUTextObject object;
    object.Text = row.text;
    EXPECT_EQ(object.GetPlainText(), row.plain);
  }
  EXPECT_EQ(CUTextObject().GetPlainText(), u"") << "no text loaded";
}

// The number n counts runs from zero. When run n is missing, only an expression text asked for run
// 0 falls back to the default font and answers 1; the base class answers 0.
TEST_F(RecordObjectsTest, FontInfoReadsTheRunOfCommandsOrFallsBackToTheDefaultFont) {
  struct Row {
    const char* what;
    std::u16string text;
    int n;
    std::optional<EEnigmaFont> preference;  // 'pfdf' item 15
    int16_t baseAnswer;
    int16_t expressionAnswer;
    EEnigmaFont expressionFont;  // from a start of {9, 9, 9}
  } rows[] = {
      {"the leading run", u"^font(Times New Roman,1)^size(14)^nfx(1)Allegro", 0, std::nullopt, 1, 1, {1, 14, 1}},
      {"a second run asked of a text with one", u"^font(Maestro,0)^size(24)^nfx(0)p", 1, EEnigmaFont{2, 12, 0}, 0, 0,
       {9, 9, 9}},
      {"the second of two runs", u"^font(Arial,2)^size(10)^nfx(0)a ^font(Maestro,0)^size(24)^nfx(0)p", 1,
       std::nullopt, 1, 1, {0, 24, 0}},
      {"a run that sets the font only", u"^fontTxt(Courier New,7)x", 0, std::nullopt, 1, 1, {7, 9, 9}},
      {"no run: the default font of text expressions", u"dim.", 0, EEnigmaFont{2, 12, 4}, 0, 1, {2, 12, 4}},
      {"no run and no default font", u"dim.", 0, std::nullopt, 0, 1, {9, 9, 9}},
      {"no run, a second run asked", u"dim.", 1, EEnigmaFont{2, 12, 4}, 0, 0, {9, 9, 9}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh document per row keeps one row's default font from reaching the next. The row
    // without a default font depends on this, as the row before it stores one.
    finale_standin::NewDocument(u"Fonts");
    if (row.preference) PutDefaultFont(row.preference->font, row.preference->size, row.preference->effects);
    CUTextObject base;
    base.Text = row.text;
    // The nines show which fields were written: "^fontTxt(Courier New,7)" sets the font alone and
    // leaves {7, 9, 9}.
    EEnigmaFont font{9, 9, 9};
    EXPECT_EQ(base.GetFontInfo(font, row.n), row.baseAnswer);
    CExpressionText expression;
    expression.Text = row.text;
    // Reset, because the base object's call has already written into the same variable and could
    // hide a field that the expression text fails to set.
    font = EEnigmaFont{9, 9, 9};
    EXPECT_EQ(expression.GetFontInfo(font, row.n), row.expressionAnswer);
    EXPECT_EQ(font.font, row.expressionFont.font);
    EXPECT_EQ(font.size, row.expressionFont.size);
    EXPECT_EQ(font.effects, row.expressionFont.effects);
  }
}

TEST_F(RecordObjectsTest, AnExpressionTextLoadsByItsRawTextNumber) {
  testkit::ScoreBuilder()
      .Measures(1)
      .TextExpression({.number = 1, .text = "B^flat() Clarinet", .font = "Times New Roman", .size = 12})
      .Build();
  const auto definition = finale_standin::GetRecord(kTagTextExpressionDef, finale_standin::OtherKey(1)).value();
  // The number is reached in two steps: the definition's first word names the text block, and the
  // block's rawText names the raw text that Load takes.
  const auto block = Body_<EDTTextBlock2004>(
      finale_standin::GetRecord(kTagTextBlock, finale_standin::OtherKey(sodt::Word(definition.data(), 0))).value());

  CExpressionText text;
  EXPECT_EQ(text.Tag, kTagRawTextExpression);
  ASSERT_NE(text.Load(block.rawText, kVersionCurrent), 0);
  EXPECT_EQ(text.TextNumber, block.rawText);
  // The raw text keeps its commands, including the font run in front; GetPlainText then drops that
  // run and turns ^flat() into "b".
  EXPECT_EQ(text.Text, u"^font(Times New Roman,1)^size(12)^nfx(0)B^flat() Clarinet");
  EXPECT_EQ(text.GetPlainText(), u"Bb Clarinet");

  // The object that has just loaded is used again, so a text left over from the first load would
  // show up here. The number asked for is kept even though nothing loads.
  EXPECT_EQ(text.Load(99, kVersionCurrent), 0);
  EXPECT_FALSE(text.Text.has_value()) << "a text that does not load leaves none";
  EXPECT_EQ(text.TextNumber, 99);
}

}  // namespace
