// The browser's cells: header words, style letters, playback types and
// values, and the expression fitted into its cell.
#include "tools/text_expressions/browser/grid_draw_cell.h"

#include <gtest/gtest.h>

#include <cstring>

#include "browser_fixture.h"
#include "host/host_globals.h"

namespace {

using vcl_standin::DrawnItem;

// Scrolls first because a cell's drawn items exist only once it has been painted in view. Items of
// other kinds are left out, so the result's size is the number of text pieces drawn.
std::vector<DrawnItem> Texts(const TTextExprForm& form, int col, int row) {
  BrowserTest::ScrollTo(form, col, row);
  std::vector<DrawnItem> texts;
  for (const DrawnItem& item : vcl_standin::PaintedCellOf(*form.Grid, col, row).items)
    if (item.kind == DrawnItem::Kind::Text) texts.push_back(item);
  return texts;
}

// Brings the form to a known state whatever it opened with. The two-dimensional box and the
// all-styles box are toggles, so each is clicked only when its present state is the wrong one; a
// blind click could switch it the other way.
void OneDimensional(TTextExprForm& form) {
  if (form.twoDimensional) vcl_standin::UserClick(form.xTwoDim);
  vcl_standin::UserClick(form.dAllBtn);
  if (!form.dAllStyles->Checked()) vcl_standin::UserClick(form.dAllStyles);
}

// The grid column of a field code in the one-dimensional view.
int ColumnOf(const TTextExprForm& form, int code) {
  // A field's index in fieldCodes is its grid column. A missing code is recorded as a failure
  // without stopping the test, and the caller goes on with column 0, the number column, so further
  // mismatches may follow from the first.
  for (size_t c = 0; c < form.fieldCodes.size(); ++c)
    if (form.fieldCodes[c] == code) return static_cast<int>(c);
  ADD_FAILURE() << "no column for field " << code;
  return 0;
}

// Changes a definition in the model the browser shows, and repaints.
void Change(TTextExprForm& form, int index, const std::function<void(TTxtExprRec&)>& change) {
  // The index counts from 0 while grid rows count from 1 below the header, so index 0 shows in row
  // 1. Forget comes before the repaint so that the cell is drawn from the changed record and not
  // from what was prepared earlier.
  change(*TE->Get(index));
  form.DrawCell->Forget();
  form.Grid->Repaint();
}

TEST_F(BrowserTest, HeaderWordsAndStyleLettersInBothLanguages) {
  for (int lang : {0, 1}) {
    SCOPED_TRACE(lang == 1 ? "German" : "English");
    Host.language = lang;
    // Style 5 is 1 + 4, two bits set, which is why just the bold and underline columns expect a
    // letter below and italic and strikeout stay empty.
    Build({{.text = "a", .font = "Times New Roman", .size = 12, .style = 5}});
    Open([lang](TTextExprForm& form) {
      OneDimensional(form);
      const bool de = lang == 1;
      struct Cell {
        int code;
        std::string header;
        std::string value;
      } cells[] = {
          {kFieldFont, de ? "Schriftart" : "Font", "Times New Roman"},
          {kFieldSize, de ? "pk" : "siz", "12"},
          {kFieldBold, de ? "F" : "B", de ? "F" : "B"},
          {kFieldItalic, de ? "K" : "I", ""},
          {kFieldUnderline, "U", "U"},
          {kFieldStrikeout, de ? "D" : "T", ""},
          {kFieldAbsolute, de ? "f" : "A", ""},
          {kFieldPlaybackType, de ? "Wiedergabe" : "playback", ""},
          {kFieldUsage, de ? "verw." : "usage", ""},
          {kFieldMetatool, de ? "Taste" : "meta", ""},
      };
      for (const Cell& c : cells) {
        SCOPED_TRACE(c.code);
        const int col = ColumnOf(form, c.code);
        EXPECT_EQ(CellText(form, col, 0), c.header);
        EXPECT_EQ(CellText(form, col, 1), c.value);
      }
      EXPECT_EQ(CellText(form, 0, 1), " 1") << "the number column";
      const std::vector<DrawnItem> font = Texts(form, ColumnOf(form, kFieldFont), 1);
      ASSERT_EQ(font.size(), 1u);
      EXPECT_TRUE(font[0].clipped);
      EXPECT_EQ(font[0].x, form.Grid->CellRect(ColumnOf(form, kFieldFont), 1).left + 5);
    });
  }
}

TEST_F(BrowserTest, PlaybackTypesShowTheirNamesAndValues) {
  // One definition serves all rows: each row overwrites its type and all four value bytes, so
  // nothing carries over. Words are read low byte first and pitch is signed: 0x38, 0xFF gives
  // 0xFF38, which is 65336 - 65536 = -200.
  Build({{.text = "a", .font = "Times New Roman", .size = 12}});
  struct Row {
    const char* what;
    uint8_t type;
    std::vector<uint8_t> bytes4to7;
    std::string name;
    std::vector<std::string> values;
  } rows[] = {
      {"Controller: the word at 6-7, then the one at 4-5", 0xB3, {5, 0, 64, 0}, "Controller", {"64", "5", "", ""}},
      {"Patch: bytes 5, 4, 7, 6", 0xC1, {1, 2, 3, 4}, "Patch", {"2", "1", "4", "3"}},
      {"Play Tempos: a name only", 7, {1, 2, 3, 4}, "Play Tempos", {"", "", "", ""}},
      {"Ignore Tempos: a name only", 8, {1, 2, 3, 4}, "Ignore Tempos", {"", "", "", ""}},
      {"Pitch: a signed word", 0xE0, {0x38, 0xFF, 0, 0}, "Pitch", {"-200", "", "", ""}},
      {"no type: nothing", 0, {1, 2, 3, 4}, "", {"", "", "", ""}},
  };
  Open([&rows](TTextExprForm& form) {
    OneDimensional(form);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      Change(form, 0, [&row](TTxtExprRec& rec) {
        rec.SetOldWord(TTxtExprRec::kFlagWord, row.type);
        // Copies over bytes 4 to 7 in place without growing the target, so oldAttributes must
        // already hold at least eight bytes.
        std::copy(row.bytes4to7.begin(), row.bytes4to7.end(), rec.oldAttributes.begin() + 4);
      });
      EXPECT_EQ(CellText(form, ColumnOf(form, kFieldPlaybackType), 1), row.name);
      // Relies on the four playback value fields having consecutive codes from kFieldPlayback1.
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CellText(form, ColumnOf(form, kFieldPlayback1 + i), 1), row.values[static_cast<size_t>(i)]) << i;
    }
  });
}

TEST_F(BrowserTest, AnExpressionIsFittedIntoItsCell) {
  Build({{.text = "alpha beta gamma delta epsilon", .font = "Times New Roman", .size = 8},
         {.text = "abcdefghijklmnopqrstuvwxyzabcdefghij", .font = "Times New Roman", .size = 8},
         {.text = "ABCDEFGHIJ", .font = "Maestro", .size = 24},
         {.text = "short", .font = "Times New Roman", .size = 8}});
  Open([](TTextExprForm& form) {
    // A failed ASSERT leaves only this lambda; Open then still cancels the form.
    ASSERT_TRUE(form.twoDimensional);
    const TRect cell = form.Grid->CellRect(1, 1);
    const int width = cell.Width();
    // A separate canvas set to the definitions' font serves as the ruler, so measuring does not
    // disturb the grid's own canvas.
    TCanvas measure;
    measure.Font()->SetName(u"Times New Roman");
    measure.Font()->SetSize(8);

    {
      SCOPED_TRACE("too wide: broken at its last fitting blank, at its own size");
      const std::vector<DrawnItem> lines = Texts(form, 1, 1);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0].fontSize, 8);
      EXPECT_EQ(lines[1].fontSize, 8);
      // The blank at the break is drawn on neither line; putting it back must give the whole text,
      // so no word is lost.
      EXPECT_EQ(lines[0].text + u" " + lines[1].text, u"alpha beta gamma delta epsilon");
      EXPECT_LE(measure.TextWidth(lines[0].text) + 2, width);
      // Pos counts from 1 and gives 0 when there is no blank. If the second line were "delta
      // epsilon", Pos would give 6 and SubString(1, 5) "delta": the first line plus that word must
      // be too wide. With a single word left, the whole second line is used.
      const int nextBlank = lines[1].text.Pos(u" ");
      const UnicodeString longer =
          lines[0].text + u" " + (nextBlank > 0 ? lines[1].text.SubString(1, nextBlank - 1) : lines[1].text);
      EXPECT_GT(measure.TextWidth(longer) + 2, width) << "the break is the last that fits";
    }
    {
      SCOPED_TRACE("no blank: broken inside the word");
      const std::vector<DrawnItem> lines = Texts(form, 1, 2);
      ASSERT_EQ(lines.size(), 2u);
      // Joined without a separator, since a break inside a word must neither drop a character nor
      // add a hyphen.
      EXPECT_EQ(lines[0].text + lines[1].text, u"abcdefghijklmnopqrstuvwxyzabcdefghij");
    }
    {
      SCOPED_TRACE("a one-line music-font text too big shrinks with shrink to fit");
      const std::vector<DrawnItem> lines = Texts(form, 1, 3);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_LT(lines[0].fontSize, 24);
      EXPECT_EQ(lines[0].fontName, u"Maestro");
      // Guards against shrinking that builds up, where each paint would start from the size the
      // last one reached.
      form.Grid->Repaint();
      EXPECT_EQ(Texts(form, 1, 3)[0].fontSize, lines[0].fontSize) << "repainting keeps the size";
    }
    // Turns shrinking off for the rest of this test, so the blocks that need it on must stay
    // above.
    vcl_standin::UserClick(form.xShrinkToFit);
    {
      SCOPED_TRACE("without shrink to fit: cut off at the cell's edge");
      const std::vector<DrawnItem> lines = Texts(form, 1, 3);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].fontSize, 24);
      EXPECT_TRUE(lines[0].clipped);
      // The rectangle was taken from row 1, but cells of one column share their right edge, so it
      // holds for row 3 too.
      EXPECT_EQ(lines[0].rect.right, cell.right);
    }
    EXPECT_EQ(CellText(form, 1, 4), "short");
    EXPECT_EQ(form.Grid->Canvas()->Font()->Name(), u"MS Sans Serif") << "the canvas font is restored";
  });
}

TEST_F(BrowserTest, AdjustWidthWidensAColumnToItsText) {
  Build({{.text = "a rather long expression text", .font = "Times New Roman", .size = 12}});
  Open([](TTextExprForm& form) {
    // The last entry of the column count list is the one that fits the width to the text.
    vcl_standin::UserSelect(form.xColCount, form.xColCount->Items()->Count() - 1);
    vcl_standin::PaintPending();
    TCanvas measure;
    measure.Font()->SetName(u"Times New Roman");
    measure.Font()->SetSize(12);
    // The margin is half the font size: 12 / 2 = 6 pixels beyond the measured text.
    EXPECT_EQ(form.Grid->ColWidths(1), measure.TextWidth(u"a rather long expression text") + 12 / 2);
    const std::vector<DrawnItem> lines = Texts(form, 1, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].fontSize, 12) << "painted again at the new width, unshrunk";
  });
}

TEST_F(BrowserTest, AMetatoolKeyShowsSmallAtTheTopRight) {
  Build({{.text = "dolce", .font = "Times New Roman", .size = 12}});
  Open([](TTextExprForm& form) {
    Change(form, 0, [](TTxtExprRec& rec) { rec.metatoolKey = '1'; });
    const std::vector<DrawnItem> texts = Texts(form, 1, 1);
    // The expression is drawn first and the key second, so index 1 below is the key.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, u"1");
    EXPECT_EQ(texts[1].fontSize, 6);
    const TRect cell = form.Grid->CellRect(1, 1);
    EXPECT_EQ(texts[1].y, cell.top);
    TCanvas measure;
    measure.Font()->SetName(u"MS Sans Serif");
    measure.Font()->SetSize(6);
    // The key is right-aligned: its start plus its measured width ends one pixel inside the cell's
    // right edge.
    EXPECT_EQ(texts[1].x + measure.TextWidth(u"1"), cell.right - 1);
  });
}

}  // namespace
