// The browser window: opening from tool 5, the layout of its grid in both
// views, the view controls, its stored settings and closing with OK, Cancel
// and "Reload now".
#include "tools/text_expressions/browser/text_expr_form.h"

#include <gtest/gtest.h>

#include <testkit/typed_records.h>

#include "browser_fixture.h"
#include "forms/plugin_state.h"
#include "frame/callform.h"
#include "frame/tool_table.h"
#include "host/host_globals.h"

namespace {

// A grid this high leaves room for 6 rows of the two-dimensional view at
// scale 10: (240 - 24 - 17 * 12 / 10) / 37 + 1.
constexpr int kSixRowsHigh = 240;

// Setting the height is not enough: CalcDimensions lays the grid out for it. One of the six rows
// is the fixed one, so each column holds five definitions.
void SixRows(TTextExprForm& form) {
  form.Grid->SetHeight(kSixRowsHigh);
  form.CalcDimensions(0);
}

// A value that does not exist is returned as an empty text, so callers need no separate case for
// it.
std::u16string StoredSettings() {
  return win_standin::RegistryString(kBrowserSettingsKey, u"TextExprForm").value_or(u"");
}

// Runs the tool through callform and not through the fixture, to check its answer and that the
// browser and its sorter are both created and destroyed. Only the second row changes something, so
// only that one answers true.
TEST_F(BrowserTest, ToolFiveOpensTheBrowserAndAnswersWhetherItWroteTheDocument) {
  BuildNumbered(3);
  struct Row {
    const char* what;
    std::function<void(TTextExprForm&)> act;
    bool answer;
  } rows[] = {
      {"OK without changes writes nothing", [](TTextExprForm& f) { vcl_standin::UserClick(f.OkBtn); }, false},
      {"a changed size written with OK",
       [](TTextExprForm& f) {
         vcl_standin::UserClick(f.xTwoDim);  // one-dimensional: column 3 is the size
         // The cell is selected by code first, so the one click below already counts as the second
         // and opens the editor.
         f.Grid->SetRow(2);
         f.Grid->SetCol(3);
         vcl_standin::UserClickCell(f.Grid, 3, 2);
         vcl_standin::UserTypeInGrid(f.Grid, u"14");
         vcl_standin::UserClick(f.OkBtn);
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The expectation comes before callform, which runs the window and returns only after it has
    // closed.
    testkit::ExpectModalOf<TTextExprForm>([&row](TTextExprForm& form) {
      EXPECT_NE(Tools.TextExprSorter, nullptr) << "the sorter serves the browser";
      EXPECT_FALSE(Tools.TextExprSorter->Active);
      row.act(form);
    });
    EXPECT_EQ(callform(nullptr, kToolBrowser, false, false, true, nullptr, true), row.answer);
    EXPECT_EQ(Tools.TextExprForm, nullptr);
    EXPECT_EQ(Tools.TextExprSorter, nullptr);
    EXPECT_EQ(Screen->FormCount(), 0) << "both forms destroyed";
  }
  EXPECT_TRUE(finale_standin::UndoSteps().empty()) << "the browser opens no undo step";
  EXPECT_EQ(DocumentTexts(), (std::vector<std::string>{"e1", "e2", "e3"}));
  EXPECT_EQ(TE->Get(1)->OldWord(TTxtExprRec::kFontSizeWord) >> 8, 14);
}

// The free cell follows the last definition like one more entry. With 5 data rows, entry 6 comes
// to column (6 - 1) / 5 + 1 = 2, row 1, so a full column always brings another with it.
TEST_F(BrowserTest, TheTwoDimensionalGridFillsColumnsAndLeavesAFreeCell) {
  struct Row {
    const char* what;
    int definitions;
    int columns;       // grid columns, the fixed one included
    int freeColumn, freeRow;
  } rows[] = {
      {"10 definitions, 5 data rows: 4 columns, the free cell in the third data column", 10, 4, 3, 1},
      {"an empty document: one data column starting with the free cell", 0, 2, 1, 1},
      {"5 definitions fill one column; the free cell opens the next", 5, 3, 2, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BuildNumbered(row.definitions);
    Open([&row](TTextExprForm& form) {
      SixRows(form);
      EXPECT_EQ(form.Grid->RowCount(), 6);
      EXPECT_EQ(form.Grid->ColCount(), row.columns);
      EXPECT_EQ(form.shownCount, row.definitions);
      // The divisor 5 is the column count setting and not the number of columns present: the
      // widths are the same with 2, 3 or 4 grid columns. The 1 taken off at the end is outside the
      // cell's own width.
      const int width = (form.Grid->Width() - form.Grid->ColWidths(0) - 4) / 5 - 1;
      EXPECT_EQ(form.Grid->ColWidths(1), width) << "the width follows the column count setting";
      EXPECT_EQ(form.Grid->RowHeights(1), 36);
      // The number after the last definition stands for the free cell.
      form.GotoExpression(row.definitions + 1);
      EXPECT_EQ(form.Grid->Col(), row.freeColumn);
      EXPECT_EQ(form.Grid->Row(), row.freeRow);
      EXPECT_EQ(CellText(form, row.freeColumn, row.freeRow), "") << "the free cell shows nothing";
    });
  }
}

// An empty document is enough, since the columns depend on the detail boxes alone. Columns 0 and 1
// are there in every case; the ticked boxes add the others.
TEST_F(BrowserTest, TheOneDimensionalGridHasAHeaderAFreeRowAndTheDetailColumns) {
  BuildNumbered(0);
  Open([](TTextExprForm& form) {
    vcl_standin::UserClick(form.xTwoDim);
    EXPECT_EQ(form.Grid->RowCount(), 2) << "the header and the free row";
    EXPECT_TRUE(form.DetailBox->Visible());
    EXPECT_FALSE(form.xColCount->Visible());

    TCanvas measure;
    // The expected widths are measured in this font, each from a sample text with 1 pixel added.
    measure.Font()->SetName(u"MS Sans Serif");
    measure.Font()->SetSize(10);
    struct Case {
      const char* what;
      std::vector<TCheckBox*> ticked;
      std::vector<uint8_t> codes;
      std::vector<const char16_t*> samples;  // of the columns from 2 on
    } cases[] = {
        {"fonts and others", {form.dFonts, form.dOthers}, {0, 1, 2, 3, 4, 5, 20, 21},
         {u"Times New Roman Set", u"8822", u"aaa", u"aaa", u"1sd23345", u"**meta**"}},
        {"all styles tick fonts", {form.dAllStyles}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {u"Times New Roman Set", u"8822", u"aaa", u"aaa", u"aaa", u"aaa", u"aaa", u"aaa", u"aaa"}},
        {"playback only", {form.dPlayback}, {0, 1, 11, 12, 13, 14, 15},
         {u"key velocityXX", u"123345", u"123345", u"123345", u"123345"}},
        {"nothing", {}, {0, 1}, {}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Unticks whatever the previous case left on, so that each case starts without details.
      for (TCheckBox* box : {form.dFonts, form.dAllStyles, form.dPlayback, form.dOthers})
        if (box->Checked()) vcl_standin::UserClick(box);
      for (TCheckBox* box : c.ticked) vcl_standin::UserClick(box);
      EXPECT_EQ(form.fieldCodes, c.codes);
      ASSERT_EQ(form.Grid->ColCount(), static_cast<int>(c.codes.size()));
      // The text column takes a quarter of the grid and is not measured from a sample, so the
      // samples start with column 2.
      EXPECT_EQ(form.Grid->ColWidths(1), form.Grid->Width() / 4);
      for (size_t i = 0; i < c.samples.size(); ++i)
        EXPECT_EQ(form.Grid->ColWidths(static_cast<int>(i) + 2), measure.TextWidth(c.samples[i]) + 1) << i;
    }
  });
}

// Changing the view changes the cell of a definition. With five to a column, the cell in column 3,
// row 4 holds number 14, and the selection has to follow it to row 14.
TEST_F(BrowserTest, SwitchingToOneDimensionKeepsTheSelectedDefinition) {
  BuildNumbered(20);
  Open([](TTextExprForm& form) {
    SixRows(form);
    vcl_standin::UserClickCell(form.Grid, 3, 4);
    vcl_standin::UserClick(form.xTwoDim);
    EXPECT_EQ(form.Grid->Row(), 14) << "(3 - 1) * 5 + 4";
    EXPECT_EQ(form.Grid->Col(), 1);
    EXPECT_EQ(CellText(form, 1, 14), "e14");
    vcl_standin::UserClick(form.xTwoDim);
    // Reads whichever cell is selected now, since it is the definition that has to be kept.
    EXPECT_EQ(CellText(form, form.Grid->Col(), form.Grid->Row()), "e14") << "and back";
  });
}

// Row heights are worked out only around the visible part, so a long list need not be measured as
// a whole. The flags are indexed by grid row, with the header as row 0.
TEST_F(BrowserTest, OnlyTheRowsNearTheVisibleOnesAreMeasured) {
  BuildNumbered(300);
  Open([](TTextExprForm& form) {
    vcl_standin::UserClick(form.xTwoDim);
    const int visible = form.Grid->VisibleRowCount();
    ASSERT_GT(visible, 0);
    const int measured = static_cast<int>(std::count(form.rowMeasured.begin(), form.rowMeasured.end(), true));
    // Allows the visible rows, as many again around them, and one more.
    EXPECT_LE(measured, 2 * visible + 1);
    EXPECT_TRUE(form.rowMeasured[1]);
    EXPECT_FALSE(form.rowMeasured[200]);
    // 12 * 96 / 72 is 16 pixels for the font, and 4 more make a height of 20.
    EXPECT_EQ(form.Grid->RowHeights(1), 12 * 96 / 72 + 4) << "12 points at 96 pixels per inch, and 4";
    form.Grid->SetTopRow(200);
    EXPECT_TRUE(form.rowMeasured[200]) << "measured after the scroll";
    // Jumping from the top to row 200 passes over this one, which was never near the visible rows.
    EXPECT_FALSE(form.rowMeasured[100]);
  });
}

// The limits for clicking and for restoring differ. The buttons go down to 1 and up to 20, but a
// stored scale below 5 is replaced by 10 when the browser opens.
TEST_F(BrowserTest, TheScaleStaysBetweenOneAndTwentyAndBelowFiveIsNotRestored) {
  BuildNumbered(2);
  Open([](TTextExprForm& form) {
    // Set directly to the limit, so that a single click shows whether it is kept.
    form.scale = 20;
    vcl_standin::UserClick(form.xLarger);
    EXPECT_EQ(form.scale, 20);
    // The row height grows with the scale: 36 pixels at scale 10 become 72 at scale 20.
    EXPECT_EQ(form.Grid->RowHeights(1), 20 * 36 / 10);
    form.scale = 1;
    vcl_standin::UserClick(form.xSmaller);
    EXPECT_EQ(form.scale, 1);
    form.scale = 4;
    vcl_standin::UserClick(form.xSmaller);
    EXPECT_EQ(form.scale, 3);
    vcl_standin::UserClick(form.OkBtn);
  });
  EXPECT_EQ(StoredSettings().substr(0, 3), u"C3.") << "the scale is stored as it is";
  Open([](TTextExprForm& form) { EXPECT_EQ(form.scale, 10); });
}

// Each choice switches the other off. "Adjust width" is the last entry of the column list, so
// ticking the shrink box also has to take the list back to a real column count, which is 5.
TEST_F(BrowserTest, AdjustWidthAndShrinkToFitExcludeEachOther) {
  BuildNumbered(2);
  Open([](TTextExprForm& form) {
    vcl_standin::UserSelect(form.xColCount, form.xColCount->Items()->Count() - 1);
    EXPECT_EQ(form.xColCount->Text(), u"adjust width");
    EXPECT_TRUE(form.adjustWidth);
    EXPECT_FALSE(form.xShrinkToFit->Checked());
    vcl_standin::UserClick(form.xShrinkToFit);
    EXPECT_FALSE(form.adjustWidth);
    EXPECT_EQ(form.xColCount->Text(), u"5 columns");
    vcl_standin::UserSelect(form.xColCount, 2);
    EXPECT_EQ(form.columnCount, 3);
    // The same formula as for five columns, now divided by 3, so the new setting took effect at
    // once.
    EXPECT_EQ(form.Grid->ColWidths(1), (form.Grid->Width() - form.Grid->ColWidths(0) - 4) / 3 - 1);
  });
}

TEST_F(BrowserTest, GermanCaptionsAndColumnList) {
  // Set before the form opens, as the captions and lists are filled in the chosen language by
  // then.
  Host.language = 1;
  BuildNumbered(2);
  Open([](TTextExprForm& form) {
    EXPECT_EQ(form.Caption(), u"Explorer f\u00FCr Vortragsbezeichnungen 3.00rc10");
    EXPECT_EQ(form.xColCount->Items()->Strings(0), u"2 Spalten");
    EXPECT_EQ(form.xColCount->Items()->Strings(form.xColCount->Items()->Count() - 1), u"anpassen");
    EXPECT_EQ(form.xColCount->Items()->Count(), 12);
    EXPECT_EQ(form.xUsage->Items()->Strings(2), u">=           x");
    EXPECT_EQ(form.xUsage->ItemIndex(), 4);
    EXPECT_EQ(form.xSearchText->Items()->Strings(6), u"(leere Bezeichnungen)");
    EXPECT_EQ(form.CancelBtn->Caption(), u"Abbruch");
    EXPECT_EQ(form.OkBtn->Caption(), u"Ok");
    // Two clicks return the box to its former state. The column list must still show its entry in
    // German afterwards, not in English.
    vcl_standin::UserClick(form.xShrinkToFit);
    vcl_standin::UserClick(form.xShrinkToFit);
    EXPECT_EQ(form.xColCount->Text(), u"5 Spalten");
  });
}

// Settings saved by one use, damaged the ways another version or a broken
// registry could, open with the fallbacks and keep the rest.
TEST_F(BrowserTest, DamagedSettingsOpenWithTheFallbacks) {
  // The first session saves settings that differ from the fallbacks in scale, columns and size. A
  // field that was wrongly reset together with a damaged one can therefore be seen.
  BuildNumbered(12);
  Open([](TTextExprForm& form) {
    vcl_standin::UserClick(form.xLarger);  // scale 11
    vcl_standin::UserSelect(form.xColCount, 2);  // 3 columns
    form.fontSizeForNew = 14;
    form.fontNameForNew = "Arial";
    vcl_standin::UserClick(form.OkBtn);
  });
  const std::u16string good = StoredSettings();
  // The replacements below rely on this beginning, so the test stops here if it differs.
  ASSERT_EQ(good.substr(0, 14), u"C11.C14.TArial");
  // Makes a damaged copy of the good settings by replacing one part. If that part is not found,
  // the failure is recorded and the copy stays whole.
  auto replaced = [&good](std::u16string_view from, std::u16string_view to) {
    std::u16string s = good;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::u16string::npos) << std::string(from.begin(), from.end());
    if (at != std::u16string::npos) s.replace(at, from.size(), to);
    return s;
  };
  struct Row {
    const char* what;
    std::u16string stored;
    int scale;
    int columns;
    int sizeForNew;
  } rows[] = {
      {"text where the scale belongs", replaced(u"C11.", u"Cxy."), 10, 3, 14},
      {"scale 99", replaced(u"C11.", u"C99."), 10, 3, 14},
      {"a column count without a number", replaced(u"3 columns", u"many"), 11, 5, 14},
      {"nothing stored", u"", 10, 5, 0},
  };
  // Only the damaged field falls back. With "Cxy." the scale becomes 10 while 3 columns and size
  // 14 stay. A scale of 99 also gives 10 and is not cut to the upper limit of 20.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.stored.empty())
      win_standin::SetRegistryString(kBrowserSettingsKey, u"TextExprForm", u"");
    else
      win_standin::SetRegistryString(kBrowserSettingsKey, u"TextExprForm", row.stored);
    Open([&row](TTextExprForm& form) {
      EXPECT_EQ(form.scale, row.scale);
      EXPECT_EQ(form.columnCount, row.columns);
      EXPECT_EQ(form.fontSizeForNew, row.sizeForNew);
      // Whatever was stored, the selection must be below the header and inside the grid.
      EXPECT_GE(form.Grid->Row(), 1);
      EXPECT_LT(form.Grid->Row(), form.Grid->RowCount());
    });
  }
}

// The position is saved with 300 definitions and restored with 3, where rows 280 and 290 do not
// exist. The browser then has to select row 1 instead of pointing the grid past its end.
TEST_F(BrowserTest, AStoredFirstRowBeyondTheGridSelectsTheFirstDefinition) {
  BuildNumbered(300);
  Open([](TTextExprForm& form) {
    vcl_standin::UserClick(form.xTwoDim);
    form.Grid->SetTopRow(280);
    form.Grid->SetRow(290);
    vcl_standin::UserClick(form.OkBtn);
  });
  BuildNumbered(3);  // another document with fewer definitions
  Open([](TTextExprForm& form) {
    EXPECT_LT(form.Grid->TopRow(), form.Grid->RowCount());
    EXPECT_EQ(form.Grid->Row(), 1);
    EXPECT_EQ(CellText(form, 1, 1), "e1");
  });
}

// The metatool key the plug-in was started with goes to the definition selected when OK is
// clicked. The rows share one document and build on each other: the key moves from 1 to 3, then to
// 2, and stays there when no definition's own cell is selected.
TEST_F(BrowserTest, OkWritesTheChangesAndGivesTheMetatoolKeyToTheSelectedDefinition) {
  // Set before the browser opens, as the key the plug-in was called with.
  Plugin.metatool = '1';
  BuildNumbered(4);
  TE->Load();
  TE->Get(0)->metatoolKey = '1';
  // Writes the first holder into the document, so that the first pass has a key to take away.
  // SaveOne counts from 1, while Get counts from 0.
  TE->SaveOne(1, false);
  struct Row {
    const char* what;
    int col, row;  // selected in the one-dimensional view
    int16_t holder;  // of key 1 afterwards
  } rows[] = {
      {"the expression of definition 3", 1, 3, 3},
      {"a size cell of definition 2", 3, 2, 2},
      {"the number column moves no key", 0, 4, 2},
      {"the free row moves no key", 1, 5, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Open([&row](TTextExprForm& form) {
      // The view is stored with the settings, so a later pass can open in one dimension already,
      // and a click would then switch it back.
      if (form.twoDimensional) vcl_standin::UserClick(form.xTwoDim);
      form.Grid->SetRow(row.row);
      form.Grid->SetCol(row.col);
      vcl_standin::UserClick(form.OkBtn);
    });
    // Looks the shortcut up in the document itself; the loop below then checks that the loaded
    // definitions agree and that no second one holds the key.
    const auto shortcut = testkit::ExpressionShortcut('1');
    ASSERT_TRUE(shortcut.has_value());
    EXPECT_EQ(shortcut->first, row.holder);
    EXPECT_EQ(shortcut->second, 1) << "a text expression";
    TE->Load();
    for (int i = 0; i < TE->Count(); ++i)
      EXPECT_EQ(TE->Get(i)->metatoolKey, i + 1 == row.holder ? '1' : 0) << "definition " << i + 1;
  }
}

// The question comes only when more than one definition was changed, so two rows are edited. "No"
// has to leave the window open with its changes, and "Yes" drops both.
TEST_F(BrowserTest, CancelWithTwoChangesAsksAndNoKeepsTheWindowOpen) {
  BuildNumbered(3);
  Open([this](TTextExprForm& form) {
    vcl_standin::UserClick(form.xTwoDim);
    for (int row : {1, 2}) {
      vcl_standin::UserClickCell(form.Grid, 3, row);
      vcl_standin::UserClickCell(form.Grid, 3, row);
      vcl_standin::UserTypeInGrid(form.Grid, u"20");
    }
    EXPECT_EQ(form.changedCount, 2);
    // The answer is prepared first, because the box opens and closes within the click on Cancel.
    AnswerBox(u"NoBtn");
    vcl_standin::UserClick(form.CancelBtn);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], u"You made changes to more than one text expression. Are you sure to cancel all changes?");
    EXPECT_EQ(form.ModalResult(), mrNone) << "still open";
    AnswerBox(u"YesBtn");
    vcl_standin::UserClick(form.CancelBtn);
    EXPECT_EQ(form.ModalResult(), mrCancel);
  });
  // The records in memory still hold the cancelled sizes, so they must not be used again before a
  // reload.
  EXPECT_EQ(TE->reloadNeeded, 1) << "the next use reads the document again";
  TE->Load();
  EXPECT_EQ(TE->Get(0)->OldWord(TTxtExprRec::kFontSizeWord) >> 8, 12) << "nothing written";
}

// The two edits end differently: the first is dropped by "Reload now", the second is written by
// the close box. Definition 1 therefore keeps 12 points and definition 2 has 9.
TEST_F(BrowserTest, TheCloseBoxEndsLikeOkAndReloadNowRereads) {
  BuildNumbered(2);
  Open([](TTextExprForm& form) {
    vcl_standin::UserClick(form.xTwoDim);
    vcl_standin::UserClickCell(form.Grid, 3, 1);
    vcl_standin::UserClickCell(form.Grid, 3, 1);
    vcl_standin::UserTypeInGrid(form.Grid, u"9");
    vcl_standin::UserClick(form.UpdateBtn);  // one change: no question
    // The counter has to start again after a reload, or a later Cancel would count changes that
    // are gone.
    EXPECT_EQ(form.changedCount, 0);
    EXPECT_EQ(CellText(form, 3, 1), "12") << "read again from the document";
    vcl_standin::UserClickCell(form.Grid, 3, 2);
    vcl_standin::UserClickCell(form.Grid, 3, 2);
    vcl_standin::UserTypeInGrid(form.Grid, u"9");
    form.Close();
  });
  TE->Load();
  EXPECT_EQ(TE->Get(0)->OldWord(TTxtExprRec::kFontSizeWord) >> 8, 12);
  EXPECT_EQ(TE->Get(1)->OldWord(TTxtExprRec::kFontSizeWord) >> 8, 9) << "written as with OK";
}

}  // namespace

namespace {

// Extra width and height go to the grid alone; the boxes beside and below it keep their size and
// move by the same amount.
TEST_F(BrowserTest, ResizingMovesTheBoxesAndKeepsTheMinimumSize) {
  BuildNumbered(30);
  Open([](TTextExprForm& form) {
    const int gridWidth = form.Grid->Width();
    const int gridHeight = form.Grid->Height();
    const int boxLeft = form.ShowBox->Left();
    const int panelTop = form.Panel1->Top();
    form.SetBounds(form.Left(), form.Top(), form.Width() + 100, form.Height() + 50);
    EXPECT_EQ(form.Grid->Width(), gridWidth + 100);
    EXPECT_EQ(form.Grid->Height(), gridHeight + 50);
    EXPECT_EQ(form.ShowBox->Left(), boxLeft + 100);
    EXPECT_EQ(form.Panel1->Top(), panelTop + 50);
    // The formula of the constant above at scale 10, where 17 * 12 / 10 gives the 20.
    EXPECT_EQ(form.Grid->RowCount(), (form.Grid->Height() - 24 - 20) / 37 + 1) << "laid out again";

    // Far too small on purpose; the form has to correct the size itself.
    form.SetBounds(form.Left(), form.Top(), 100, 100);
    // Measured after the resize, to turn the panel's position in the client area into an outer
    // width.
    const int borderWidth = form.Width() - form.ClientWidth();
    const int borderHeight = form.Height() - form.ClientHeight();
    EXPECT_EQ(form.Width(), form.Panel1->Left() + form.Panel1->Width() + borderWidth) << "the panel's width at least";
    EXPECT_GE(form.Height(), form.DetailBox->Top() + form.DetailBox->Height() + borderHeight);
  });
}

}  // namespace

namespace {

// Three ways to close that must all write like OK. Each pass edits the size of one definition,
// closes the window its own way and then reads the document again.
TEST_F(BrowserTest, EnterADoubleClickAndTheCloseBoxEndLikeOk) {
  struct Row {
    const char* what;
    std::function<void(TTextExprForm&)> close;
  } rows[] = {
      {"Enter outside the editor",
       [](TTextExprForm&) {
         // Both keys are queued before the pump. The first Return finds the editor open and only
         // closes it, so a second one is needed for the window.
         win_standin::TypeKey(VK_RETURN);  // closes the editor
         win_standin::TypeKey(VK_RETURN);  // closes the window
         win_standin::Pump();
       }},
      {"a double click in the grid", [](TTextExprForm& f) { vcl_standin::UserDblClick(f.Grid); }},
      {"the close box", [](TTextExprForm& f) { f.Close(); }},
  };
  // Raised before each pass, giving 21, 22 and 23, so that a value left by an earlier pass cannot
  // satisfy the check.
  int size = 20;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BuildNumbered(1);
    ++size;
    Open([&row, size](TTextExprForm& form) {
      if (form.twoDimensional) vcl_standin::UserClick(form.xTwoDim);
      vcl_standin::UserClickCell(form.Grid, 3, 1);
      vcl_standin::UserClickCell(form.Grid, 3, 1);
      vcl_standin::UserTypeInGrid(form.Grid, IntToStr(size));
      row.close(form);
      EXPECT_NE(form.ModalResult(), mrNone);
    });
    TE->Load();
    EXPECT_EQ(TE->Get(0)->OldWord(TTxtExprRec::kFontSizeWord) >> 8, size);
  }
}

}  // namespace
