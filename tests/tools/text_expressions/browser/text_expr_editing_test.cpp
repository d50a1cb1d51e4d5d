// Editing in the browser's grid: typed values with their limits, metatool
// keys, style clicks on one or a range of definitions, the font box, the
// playback values, Escape, New and Duplicate.
#include <gtest/gtest.h>

#include <cstring>

#include "browser_fixture.h"
#include "host/fonts.h"

namespace {

// Builds one definition for Build(). The defaults give plain 12-point Times New Roman, so a test
// names only what it varies. The style is a set of bits: the tests below read 1 back as bold and 2
// as italic.
scoredoc::TextExpression Def(const char* text, const char* font = "Times New Roman", int size = 12, int style = 0) {
  return {.text = text, .font = font, .size = size, .style = style};
}

// Clicks the view's check box only if the form opened in the two-dimensional view, because a click
// in the other view would switch back. Afterwards every field has its own column and, unfiltered,
// the definition with index i stands in row i + 1 under the header.
void OneDimensional(TTextExprForm& form) {
  if (form.twoDimensional) vcl_standin::UserClick(form.xTwoDim);
}

// Searches the form's current column list, because the detail check boxes decide which columns
// exist and a fixed number would be wrong after one of them is clicked.
int ColumnOf(const TTextExprForm& form, int code) {
  for (size_t c = 0; c < form.fieldCodes.size(); ++c)
    if (form.fieldCodes[c] == code) return static_cast<int>(c);
  // ASSERT macros need a function without a result, so the failure is only recorded here and the
  // caller goes on with column 0.
  ADD_FAILURE() << "no column for field " << code;
  return 0;
}

// Clicks a cell twice (select, then edit) and types the value into its editor.
void TypeInto(TTextExprForm& form, int col, int row, const UnicodeString& value) {
  // The cell has to be in view before the clicks can reach it.
  BrowserTest::ScrollTo(form, col, row);
  win_standin::Advance(1);  // the user's clicks come after any key
  vcl_standin::UserClickCell(form.Grid, col, row);
  vcl_standin::UserClickCell(form.Grid, col, row);
  // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
  ASSERT_TRUE(form.Grid->EditorMode()) << "the second click opens the editor";
  vcl_standin::UserTypeInGrid(form.Grid, value);
}

// Pumps the queue right after the key, so that its effects are complete when the next line checks
// them.
void Key(BYTE vk) {
  win_standin::TypeKey(vk);
  win_standin::Pump();
}

// The font and its size share one word, the size in the high byte: 17 points in font 1 is 0x1101,
// and shifting by 8 leaves 17. One byte is also why a size ends at 255.
int SizeOf(int index) { return TE->Get(index)->OldWord(TTxtExprRec::kFontSizeWord) >> 8; }
// The low byte is the font's number. In these tests 0 is Maestro, 1 Times New Roman and 2 Arial.
int FontOf(int index) { return TE->Get(index)->OldWord(TTxtExprRec::kFontSizeWord) & 0xFF; }
// Returns the whole word, so comparing it with 1 also proves that no other style bit is set.
int StyleOf(int index) { return TE->Get(index)->OldWord(TTxtExprRec::kStyleWord); }

// All rows type into the same definition, one after the other: 300 is cut to 255, -4 raised to 0,
// text without a number gives 11, and the blanks around 17 are ignored.
TEST_F(BrowserTest, ASizeIsANumberFromZeroTo255AndElevenWithoutOne) {
  Build({Def("a")});
  struct Row {
    std::u16string typed;
    int size;
  } rows[] = {{u"300", 255}, {u"-4", 0}, {u"abc", 11}, {u" 17 ", 17}};
  Open([&rows](TTextExprForm& form) {
    OneDimensional(form);
    for (const Row& row : rows) {
      SCOPED_TRACE(UnicodeString(row.typed).Utf8());
      TypeInto(form, ColumnOf(form, kFieldSize), 1, row.typed);
      // Checked before Return is pressed: the typed value reaches the record while the editor is
      // still open.
      EXPECT_EQ(SizeOf(0), row.size);
      EXPECT_EQ(FontOf(0), 1) << "the font stays";
      EXPECT_TRUE(TE->Get(0)->changed);
      Key(VK_RETURN);  // closes the editor
      EXPECT_FALSE(form.Grid->EditorMode());
    }
    // The last accepted size is kept for new definitions, here the 17 of the last row.
    EXPECT_EQ(form.fontSizeForNew, 17) << "the size for new definitions";
    // The counter counts definitions and not edits, so four edits of one definition give 1.
    EXPECT_EQ(form.changedCount, 1) << "one definition changed";
  });
}

TEST_F(BrowserTest, TypingIntoTheFreeRowMakesADefinitionInTheFontAndSizeForNewOnes) {
  Build({Def("a"), Def("b")});
  // Must be stored before Open, which restores from it. The fields are the scale 10, then the size
  // 14 and the font Arial for new definitions.
  win_standin::SetRegistryString(kBrowserSettingsKey, u"TextExprForm", u"C10.C14.TArial.");
  Open([](TTextExprForm& form) {
    EXPECT_EQ(form.fontNameForNew, "Arial");
    OneDimensional(form);
    // Row 0 is the header and rows 1 and 2 hold the two definitions, so row 3 is the free row.
    form.Grid->SetRow(3);
    form.Grid->SetCol(ColumnOf(form, kFieldSize));
    form.Grid->SetFocus();
    Key('7');  // typed into the free row: no click opens its size cell
    EXPECT_TRUE(form.Grid->EditorMode());
    ASSERT_EQ(TE->Count(), 3);
    EXPECT_EQ(TE->Get(2)->number, 3);
    EXPECT_EQ(FontOf(2), 2) << "Arial";
    // The typed 7 replaces the stored size of 14, while the font still comes from the settings.
    EXPECT_EQ(SizeOf(2), 7);
    // The header, three definitions and the next free row make 5.
    EXPECT_EQ(form.Grid->RowCount(), 5) << "a new free row";
    Key(VK_RETURN);
    // The definition was made from its size cell, so its text in column 1 is typed afterwards.
    TypeInto(form, 1, 3, u"new text");
    vcl_standin::UserClick(form.OkBtn);
  });
  EXPECT_EQ(DocumentTexts(), (std::vector<std::string>{"a", "b", "new text"}));
  EXPECT_EQ(SizeOf(2), 7);
}

// A key belongs to one definition at a time. Giving it to another has to clear the first one, and
// input that is no valid key must leave the present key alone.
TEST_F(BrowserTest, AMetatoolKeyIsOneDigitOrLetterAndLeavesItsFormerHolder) {
  Build({Def("a"), Def("b")});
  Open([](TTextExprForm& form) {
    OneDimensional(form);
    // Set directly in the record, so that there is a holder before the grid is used.
    TE->Get(0)->metatoolKey = 'B';
    const int col = ColumnOf(form, kFieldMetatool);
    // The small b is stored as a capital B, which is why it collides with the key of definition 1.
    TypeInto(form, col, 2, u"b");
    EXPECT_EQ(TE->Get(1)->metatoolKey, 'B');
    EXPECT_EQ(TE->Get(0)->metatoolKey, 0) << "taken from its former holder";
    Key(VK_RETURN);
    for (const char16_t* typed : {u"10", u"-", u""}) {
      SCOPED_TRACE(UnicodeString(typed).Utf8());
      // Clears the mark left by the previous edit; otherwise the check below would pass without
      // this edit setting it.
      TE->Get(1)->changed = 0;
      TypeInto(form, col, 2, typed);
      Key(VK_RETURN);
      EXPECT_EQ(TE->Get(1)->metatoolKey, 'B') << "no key changes";
      EXPECT_TRUE(TE->Get(1)->changed) << "but the definition counts as changed";
    }
    vcl_standin::UserClick(form.OkBtn);
  });
  // Reads the definitions from the document again, so the key found below was really written and
  // is not just left in memory.
  TE->Load();
  EXPECT_EQ(TE->Get(1)->metatoolKey, 'B') << "written with the definition";
}

// The arrows and the wheel also select a style cell, and that must not be taken for the click that
// toggles it. All three rows start bold, so a stray toggle would show as 0 in the row reached.
TEST_F(BrowserTest, AClickTogglesAStyleAndTheArrowsAndTheWheelDoNot) {
  Build({Def("a", "Times New Roman", 12, 1), Def("b", "Times New Roman", 12, 1), Def("c", "Times New Roman", 12, 1)});
  Open([](TTextExprForm& form) {
    OneDimensional(form);
    const int bold = ColumnOf(form, kFieldBold);
    // One click is enough here: a style cell toggles at once and needs no second click to edit.
    vcl_standin::UserClickCell(form.Grid, bold, 1);
    EXPECT_EQ(StyleOf(0), 0) << "bold removed";
    EXPECT_TRUE(TE->Get(0)->changed);
    EXPECT_EQ(CellText(form, bold, 1), "");
    form.Grid->SetFocus();
    Key(VK_DOWN);
    EXPECT_EQ(form.Grid->Row(), 2);
    EXPECT_EQ(StyleOf(1), 1) << "the arrow moved onto it";
    vcl_standin::UserWheel(form.Grid, true);
    EXPECT_EQ(form.Grid->Row(), 3);
    EXPECT_EQ(StyleOf(2), 1) << "the wheel moved onto it";
    // Lets time pass after the wheel, so that the click on the cell it selected counts as a click
    // of its own.
    win_standin::Advance(1);
    vcl_standin::UserClickCell(form.Grid, bold, 3);
    EXPECT_EQ(StyleOf(2), 0) << "a click later toggles";
    Key(VK_SPACE);
    EXPECT_EQ(StyleOf(2), 1) << "space toggles";
  });
}

TEST_F(BrowserTest, AClickOnACellThatCannotBeEditedMarksNothingChanged) {
  Build({Def("a", "Times New Roman", 12, 1), Def("b"), Def("c")});
  // Taken after Build and before the browser opens, so the comparison at the end covers whatever
  // the window writes.
  const std::vector<finale_standin::Record> before = finale_standin::AllRecords();
  Open([this](TTextExprForm& form) {
    OneDimensional(form);
    // The outline, shadow and playback columns exist only while these boxes are ticked, and
    // ColumnOf would fail without them.
    for (TCheckBox* details : {form.dAllStyles, form.dPlayback})
      if (!details->Checked()) vcl_standin::UserClick(details);
    // One click on a cell of these fields may select it but must not mark the definition. A false
    // mark would make OK write a definition that nobody edited.
    const int codes[] = {kFieldNumber, kFieldFont,         kFieldOutline, kFieldShadow,
                         kFieldUsage,  kFieldPlaybackType, kFieldPlayback1};
    for (int row = 1; row <= 3; ++row) {
      for (const int code : codes) {
        SCOPED_TRACE(::testing::Message() << "row " << row << ", field " << code);
        ScrollTo(form, ColumnOf(form, code), row);
        win_standin::Advance(1);
        vcl_standin::UserClickCell(form.Grid, ColumnOf(form, code), row);
        EXPECT_FALSE(TE->Get(row - 1)->changed);
      }
    }
    // Moved onto a style cell with the arrow keys: no toggle, no change.
    vcl_standin::UserClickCell(form.Grid, ColumnOf(form, kFieldSize), 1);
    form.Grid->SetFocus();
    Key(VK_RIGHT);
    // Makes sure the key really reached the bold cell; otherwise the two checks below would prove
    // nothing.
    ASSERT_EQ(form.Grid->Col(), ColumnOf(form, kFieldBold));
    EXPECT_EQ(StyleOf(0), 1);
    EXPECT_FALSE(TE->Get(0)->changed);
    EXPECT_EQ(form.changedCount, 0);
    vcl_standin::UserClick(form.OkBtn);
  });
  // No message box appeared in the whole session either.
  EXPECT_TRUE(boxes_.empty());
  const std::vector<finale_standin::Record> after = finale_standin::AllRecords();
  // Has to hold before the loop, which uses the index of one list in the other.
  ASSERT_EQ(after.size(), before.size()) << "OK wrote nothing";
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes);
}

// A range gets one common state and is not toggled cell by cell. Rows 3 to 6 start as 0, 2, 0, 2:
// row 3 toggles to 2 and the others take its state, where single toggles would give 2, 0, 2, 0.
// Space then reverses row 3 again, and all four become 0.
TEST_F(BrowserTest, AStyleOverARangeFollowsTheFirstRowOrItsOpposite) {
  std::vector<scoredoc::TextExpression> defs;
  for (int style : {0, 0, 0, 2, 0, 2}) defs.push_back(Def("x", "Times New Roman", 12, style));
  Build(defs);
  Open([](TTextExprForm& form) {
    OneDimensional(form);
    const int italic = ColumnOf(form, kFieldItalic);
    win_standin::Advance(1);
    vcl_standin::UserSelectCells(form.Grid, italic, 3, italic, 6);
    for (int i : {2, 3, 4, 5}) EXPECT_EQ(StyleOf(i), 2) << "row 3 turned italic, and so did the range: " << i;
    // Row 2 lies just above the range and must keep its state.
    EXPECT_EQ(StyleOf(1), 0);
    form.Grid->SetFocus();
    Key(VK_SPACE);
    for (int i : {2, 3, 4, 5}) EXPECT_EQ(StyleOf(i), 0) << "space: the opposite of row 3's state: " << i;
  });
}

// Six definitions but a range of five, so the last one shows that the font does not spread beyond
// the selection.
TEST_F(BrowserTest, AFontChosenForARangeReachesEveryCellOfIt) {
  Build({Def("a"), Def("b"), Def("c"), Def("d"), Def("e"), Def("f")});
  Open([](TTextExprForm& form) {
    OneDimensional(form);
    const int font = ColumnOf(form, kFieldFont);
    win_standin::Advance(1);
    vcl_standin::UserSelectCells(form.Grid, font, 1, font, 5);
    ASSERT_TRUE(form.FontBox->Visible()) << "the end of the range opens the font box";
    EXPECT_EQ(form.FontBox->Text(), u"Times New Roman");
    vcl_standin::UserSelect(form.FontBox, form.FontBox->Items()->IndexOf(u"Maestro"));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FontOf(i), 0) << "Maestro: " << i;
    EXPECT_EQ(FontOf(5), 1);
    // Choosing Maestro changes the cells but not the font kept for new definitions; Arial below
    // changes both.
    EXPECT_EQ(form.fontNameForNew, "") << "a music font is no font for new definitions";
    vcl_standin::UserSelect(form.FontBox, form.FontBox->Items()->IndexOf(u"Arial"));
    EXPECT_EQ(form.fontNameForNew, "Arial");

    // A font of the document whose name is no plain ASCII.
    const int number = FX_FontNameToNum("B\xE4renschrift");
    ASSERT_GT(number, 9);
    win_standin::Advance(1);
    vcl_standin::UserClickCell(form.Grid, font, 6);
    // A single cell needs the second click to open the font box, while a range opened it as soon
    // as it was selected.
    vcl_standin::UserClickCell(form.Grid, font, 6);
    ASSERT_TRUE(form.FontBox->Visible());
    const int item = form.FontBox->Items()->IndexOf(u"B\u00E4renschrift");
    ASSERT_GE(item, 0);
    vcl_standin::UserSelect(form.FontBox, item);
    // The chosen name has to be turned back into the host's bytes to find its number. A wrong
    // conversion would look up a different name.
    EXPECT_EQ(FontOf(5), number) << "the name keeps its number";
    EXPECT_EQ(CellText(form, font, 6), "B\xC3\xA4renschrift");
  });
}

// The limits depend on the kind of playback: a controller value stays within 0 to 127, while pitch
// runs from -32768 to 16383. Each row checks both the stored word and the text shown in the cell.
TEST_F(BrowserTest, PlaybackValuesKeepTheirLimits) {
  Build({Def("ctl"), Def("pitch"), Def("vel")});
  Open([](TTextExprForm& form) {
    OneDimensional(form);
    if (!form.dPlayback->Checked()) vcl_standin::UserClick(form.dPlayback);
    // The flag word decides which kind of playback a definition has. Setting it here makes row 1 a
    // controller, row 2 a pitch and row 3 a key velocity.
    TE->Get(0)->SetOldWord(TTxtExprRec::kFlagWord, 0xB3);
    TE->Get(1)->SetOldWord(TTxtExprRec::kFlagWord, 0xE0);
    TE->Get(2)->SetOldWord(TTxtExprRec::kFlagWord, 2);
    // The flag words were changed without the form knowing, so this comes before any cell is read.
    form.DrawCell->Forget();
    struct Row {
      const char* what;
      int row;
      int value;  // 0..3
      std::u16string typed;
      std::string shown;
      // The controller keeps its first value at byte 6 and its second at byte 4, so mixing up the
      // two would show.
      int at;        // the word's offset in the old attributes
      int16_t word;  // what it holds afterwards
    } rows[] = {
        {"Controller value 1 up to 127", 1, 0, u"200", "127", 6, 127},
        {"Controller value 2", 1, 1, u"64", "64", 4, 64},
        {"Controller value 2 not below 0", 1, 1, u"-3", "0", 4, 0},
        {"Pitch below the lowest word", 2, 0, u"-40000", "-32768", 4, -32768},
        {"Pitch within", 2, 0, u"-200", "-200", 4, -200},
        {"Pitch up to 16383", 2, 0, u"20000", "16383", 4, 16383},
        {"Key velocity without a number", 3, 0, u"loud", "0", 4, 0},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      // The codes of the playback values follow each other, so adding 0 to 3 picks the column.
      const int col = ColumnOf(form, kFieldPlayback1 + row.value);
      TypeInto(form, col, row.row, row.typed);
      Key(VK_RETURN);
      int16_t word = 0;
      // Copies the two bytes instead of casting the pointer, because a byte buffer need not be
      // aligned for a 16-bit read.
      std::memcpy(&word, TE->Get(row.row - 1)->oldAttributes.data() + row.at, 2);
      EXPECT_EQ(word, row.word);
      EXPECT_EQ(CellText(form, col, row.row), row.shown);
    }
    SCOPED_TRACE("the Controller's third value takes the editor and stores nothing");
    // Keeps a copy of all the attributes, so a value stored at any offset would be noticed.
    const auto before = TE->Get(0)->oldAttributes;
    form.Grid->SetRow(1);
    form.Grid->SetCol(ColumnOf(form, kFieldPlayback1 + 2));
    form.Grid->SetFocus();
    Key('5');
    EXPECT_TRUE(form.Grid->EditorMode()) << "typing opens the editor";
    Key(VK_RETURN);
    EXPECT_EQ(TE->Get(0)->oldAttributes, before);
  });
}

TEST_F(BrowserTest, EscapeRestoresTheTextTheEditBeganWith) {
  Build({Def("dolce")});
  Open([](TTextExprForm& form) {
    OneDimensional(form);
    TypeInto(form, 1, 1, u"changed");
    // The text reaches the record while it is being typed, so Escape has to put the old text back
    // and not merely close the editor.
    EXPECT_EQ(TE->Get(0)->Text(), "changed");
    Key(VK_ESCAPE);
    EXPECT_FALSE(form.Grid->EditorMode());
    EXPECT_EQ(TE->Get(0)->Text(), "dolce");
    EXPECT_EQ(form.ModalResult(), mrNone) << "Escape in the editor does not cancel the window";
    // The other way to end up with the old text: the cell is emptied and closed with Return
    // instead of Escape.
    TypeInto(form, 1, 1, u"");
    Key(VK_RETURN);
    EXPECT_EQ(TE->Get(0)->Text(), "dolce") << "an empty text changes nothing";
  });
}

TEST_F(BrowserTest, DuplicateMakesAKeylessCopyAfterTheLastWithATextBlockOfItsOwn) {
  Build({Def("keyed"), Def("other")});
  Open([](TTextExprForm& form) {
    // Gives the source a key, so that the 0 checked in the copy shows that the key was left out.
    TE->Get(0)->metatoolKey = '1';
    OneDimensional(form);
    win_standin::Advance(1);
    vcl_standin::UserClickCell(form.Grid, 1, 1);
    vcl_standin::UserClick(form.DuplicateBtn);
    ASSERT_EQ(TE->Count(), 3);
    const TTxtExprRec& copy = *TE->Get(2);
    EXPECT_EQ(copy.Text(), "keyed");
    EXPECT_EQ(copy.number, 3);
    EXPECT_EQ(copy.metatoolKey, 0);
    EXPECT_TRUE(copy.changed);
    // Starts at 1, so the 0 expected below can only come from the copied bytes.
    uint16_t block = 1;
    // The first two bytes hold the number of the text block. The copy must not keep its source's
    // number, or both definitions would share one text.
    std::memcpy(&block, copy.Specs2004().data(), 2);
    EXPECT_EQ(block, 0) << "a new text block when written";
    EXPECT_EQ(form.Grid->Row(), 3) << "selected in the row that was the free row";
    EXPECT_EQ(form.Grid->RowCount(), 5);
    // New only moves to the free row and makes no definition, so OK still leaves three in the
    // document.
    vcl_standin::UserClick(form.NewBtn);
    EXPECT_EQ(form.Grid->Row(), 4) << "New selects the free row";
    vcl_standin::UserClick(form.OkBtn);
  });
  EXPECT_EQ(DocumentTexts(), (std::vector<std::string>{"keyed", "other", "keyed"}));
  // Compares the source with its copy after OK, when the 0 has been replaced by a real block
  // number.
  uint16_t blocks[2] = {};
  std::memcpy(&blocks[0], TE->Get(0)->Specs2004().data(), 2);
  std::memcpy(&blocks[1], TE->Get(2)->Specs2004().data(), 2);
  EXPECT_NE(blocks[0], blocks[1]) << "the copy has a text block of its own";
}

}  // namespace

namespace {

// Opening restores the selected cell, and here that is a bold cell. Selecting it from the settings
// must not toggle it as a click would, so the style, the counter and the changed mark are checked
// in the second session.
TEST_F(BrowserTest, AStoredSelectedStyleCellChangesNothingWhenTheBrowserOpens) {
  Build({Def("a", "Times New Roman", 12, 1)});
  Open([](TTextExprForm& form) {
    OneDimensional(form);
    form.Grid->SetFocus();
    while (form.Grid->Col() < ColumnOf(form, kFieldBold)) Key(VK_RIGHT);  // the keys toggle nothing
    EXPECT_EQ(StyleOf(0), 1);
    vcl_standin::UserClick(form.OkBtn);
  });
  Open([](TTextExprForm& form) {
    EXPECT_EQ(form.Grid->Col(), ColumnOf(form, kFieldBold)) << "the cell is restored";
    EXPECT_EQ(StyleOf(0), 1);
    EXPECT_EQ(form.changedCount, 0);
    EXPECT_FALSE(TE->Get(0)->changed);
  });
}

}  // namespace

namespace {

// Duplicate selects the copy in the same column. In a style column that selection lands on a style
// cell, and if it counted as a click the copy would lose its bold.
TEST_F(BrowserTest, DuplicateInAStyleColumnKeepsTheSourcesStyle) {
  Build({Def("bold", "Times New Roman", 12, 1)});
  Open([](TTextExprForm& form) {
    OneDimensional(form);
    form.Grid->SetFocus();
    while (form.Grid->Col() < ColumnOf(form, kFieldBold)) Key(VK_RIGHT);
    win_standin::Advance(1);
    vcl_standin::UserClick(form.DuplicateBtn);
    ASSERT_EQ(TE->Count(), 2);
    EXPECT_EQ(StyleOf(0), 1);
    EXPECT_EQ(StyleOf(1), 1) << "the copy is bold as its source";
    EXPECT_EQ(form.Grid->Col(), ColumnOf(form, kFieldBold)) << "the column is kept";
  });
}

}  // namespace

namespace {

// With 5 data rows the five definitions fill column 1, so the free cell is the top of column 2.
// New only selects it, and the first typed key makes the definition.
TEST_F(BrowserTest, NewInTheTwoDimensionalViewTakesTypingIntoTheFreeCell) {
  Build({Def("a"), Def("b"), Def("c"), Def("d"), Def("e")});
  Open([](TTextExprForm& form) {
    form.Grid->SetHeight(240);  // 5 data rows
    form.CalcDimensions(0);
    // The fixed column, the full one and the one opened by the free cell.
    ASSERT_EQ(form.Grid->ColCount(), 3);
    vcl_standin::UserClick(form.NewBtn);
    EXPECT_EQ(form.Grid->Col(), 2);
    EXPECT_EQ(form.Grid->Row(), 1);
    EXPECT_EQ(TE->Count(), 5) << "nothing made yet";
    // These are key codes, which equal the capital letters; without Shift they type small ones.
    // The first key makes the definition and opens its editor, the second goes on in the same
    // text.
    for (BYTE vk : {BYTE('F'), BYTE('F')}) Key(vk);
    Key(VK_RETURN);
    ASSERT_EQ(TE->Count(), 6);
    EXPECT_EQ(TE->Get(5)->Text(), "ff");
    EXPECT_EQ(CellText(form, 2, 1), "ff");
    vcl_standin::UserClick(form.OkBtn);
  });
  EXPECT_EQ(DocumentTexts(), (std::vector<std::string>{"a", "b", "c", "d", "e", "ff"}));
}

}  // namespace

namespace {

// Nine definitions put five in column 1 and four in column 2, so the free cell is row 5 of column
// 2. Filling it leaves no free cell in the grid, which then has to grow from 3 to 4 columns.
TEST_F(BrowserTest, ADefinitionMadeInTheLastRowOpensAnotherColumn) {
  std::vector<scoredoc::TextExpression> defs;
  for (const char* text : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) defs.push_back(Def(text));
  Build(defs);
  Open([](TTextExprForm& form) {
    form.Grid->SetHeight(240);  // 5 data rows: the free cell is the last of column 2
    form.CalcDimensions(0);
    ASSERT_EQ(form.Grid->ColCount(), 3);
    vcl_standin::UserClick(form.NewBtn);
    ASSERT_EQ(form.Grid->Row(), 5);
    // Taken before the grid grows, to compare the new column with an existing one.
    const int width = form.Grid->ColWidths(2);
    Key('J');
    Key(VK_RETURN);
    EXPECT_EQ(TE->Count(), 10);
    EXPECT_EQ(form.Grid->ColCount(), 4) << "room for the next free cell";
    EXPECT_EQ(form.Grid->ColWidths(3), width);
  });
}

}  // namespace
