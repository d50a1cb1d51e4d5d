// The caret-command parser: one command read into a text style, other
// commands passed over, and nothing parsed where no complete command starts.
#include "finale_test_support.h"

#include <string>

namespace {

using namespace finale_standin;

// Each test starts with a new document named Carets. The parser writes a style and a flag through
// pointers and returns the position where it stopped, so a table checks all three for single
// commands, and a loop feeds the returned position back in until it no longer moves.
class CaretCommandsTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    NewDocument(u"Carets");
  }
  PFX_ParseCaretCommand_UTF16 parse = RequiredHostFunction<PFX_ParseCaretCommand_UTF16>("FX_ParseCaretCommand_UTF16");
};

TEST_F(CaretCommandsTest, ReadsOneCommandAndAnswersThePositionAfterIt) {
  struct Row {
    std::u16string text;
    size_t consumed;  // units the command takes; 0 = nothing parsed
    // A complete command can be consumed without being parsed: "^size(big)" takes its 10 units and
    // leaves 0 here, while the unclosed "^size(9" takes none.
    uint16_t parsed;
    // The number after an unknown font name does not stand in for it: "^font(Unknown Font,3)"
    // leaves font at -1.
    int16_t font, size;
    uint16_t effects;
  } rows[] = {
      {u"^font(Times New Roman,1)^size(12)p", 24, 1, 1, -1, 0xFFFF},
      {u"^font(Arial)x", 12, 1, 2, -1, 0xFFFF},
      {u"^fontMus(Maestro,0)", 19, 1, 0, -1, 0xFFFF},
      {u"^fontTxt(Courier New,7)", 23, 1, 7, -1, 0xFFFF},
      {u"^size(24)", 9, 1, -1, 24, 0xFFFF},
      {u"^nfx(3)dim.", 7, 1, -1, -1, 3},
      {u"^font(Unknown Font,3)", 21, 0, -1, -1, 0xFFFF},
      {u"^size(big)", 10, 0, -1, -1, 0xFFFF},
      {u"^flat()x", 7, 0, -1, -1, 0xFFFF},
      {u"^efx(bold italic)", 17, 0, -1, -1, 0xFFFF},
      {u"p^size(9)", 0, 0, -1, -1, 0xFFFF},
      {u"^size(9", 0, 0, -1, -1, 0xFFFF},
      {u"^^", 0, 0, -1, -1, 0xFFFF},
      {u"^", 0, 0, -1, -1, 0xFFFF},
      {u"^ size(9)", 0, 0, -1, -1, 0xFFFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text.begin(), row.text.end()));
    ETextStyle style{};
    // These presets differ from every value a row's command sets, so a field the parser should
    // leave alone shows up if it is written.
    style.font = -1;
    style.size = -1;
    style.effects = 0xFFFF;
    // 7 is neither expected answer, so the parser has to write the flag even when it consumes
    // nothing.
    uint16_t parsed = 7;
    const WCHAR* after = parse(row.text.c_str(), &parsed, kTagRawTextBlock, &style, kVersionCurrent);
    EXPECT_EQ(static_cast<size_t>(after - row.text.c_str()), row.consumed);
    EXPECT_EQ(parsed, row.parsed);
    EXPECT_EQ(style.font, row.font);
    EXPECT_EQ(style.size, row.size);
    EXPECT_EQ(style.effects, row.effects);
  }
}

TEST_F(CaretCommandsTest, ARunOfCommandsIsReadOneByOne) {
  const std::u16string text = u"^font(Petrucci,6)^size(14)^nfx(1)^flat()";
  ETextStyle style{};
  const WCHAR* p = text.c_str();
  int commands = 0;
  for (;;) {
    uint16_t parsed = 0;
    // The same style goes into each call, so it gathers the font, size and effects of successive
    // commands.
    const WCHAR* next = parse(p, &parsed, kTagRawTextBlock, &style, kVersionCurrent);
    if (next == p) break;
    p = next;
    ++commands;
  }
  // "^flat()" sets nothing in the style but still counts, because the loop goes by movement and
  // not by the parsed flag.
  EXPECT_EQ(commands, 4);
  EXPECT_EQ(*p, u'\0');
  EXPECT_EQ(style.font, 6);
  EXPECT_EQ(style.size, 14);
  EXPECT_EQ(style.effects, 1);
}

}  // namespace
