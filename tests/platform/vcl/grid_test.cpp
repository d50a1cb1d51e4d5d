// Draw and string grids: current cell, selection events, painting, editor.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>
#include <vector>

namespace {

// Checks how a string grid selects, scrolls, paints and edits, and what a canvas records of the
// drawing done on it. The expected numbers rest on the geometry set here: four columns 40 wide and
// ten rows 17 high in a 200 by 100 box, with row 0 and column 0 fixed. The form starts hidden, so
// tests that need the focus, the mouse or painting by the pump show it first. Handlers write to
// logs, which pin down the order of events as well as their number.
class GridTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    Application->CreateForm(form);
    grid = new TStringGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 200, 100);
    grid->SetColCount(4);
    grid->SetRowCount(10);
    grid->SetDefaultColWidth(40);
    grid->SetDefaultRowHeight(17);
  }
  TForm* form = nullptr;
  TStringGrid* grid = nullptr;
};

TEST_F(GridTest, SettingColAsksOnSelectCellThenClicks) {
  std::vector<std::string> log;
  bool allow = true;
  grid->OnSelectCell = [&](TObject*, int c, int r, bool& can) {
    log.push_back("select " + std::to_string(c) + "," + std::to_string(r));
    can = allow;
  };
  grid->OnClick = [&](TObject*) { log.push_back("click"); };
  // The current cell starts at 1,1, the first one that is not fixed. The move asks about 2,1 and
  // then clicks.
  grid->SetCol(2);
  allow = false;
  // The handler is asked about 2,5 and refuses, so the row stays at 1 and no click follows.
  grid->SetRow(5);
  EXPECT_EQ(grid->Col(), 2);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"select 2,1", "click", "select 2,5"}));
  EXPECT_THROW(grid->SetCol(4), EInvalidGridOperation);
}

TEST_F(GridTest, MovingDownScrollsTopRowAndReportsIt) {
  int topLeftChanges = 0;
  grid->OnTopLeftChanged = [&](TObject*) { ++topLeftChanges; };
  const int visible = grid->VisibleRowCount();
  // Each row takes 17 pixels plus a line of one. The fixed row uses the first 18, and the
  // remaining 82 hold four whole rows.
  ASSERT_EQ(visible, (100 - 18) / 18);
  // Rows 1 to 4 are in view, so going to row 5 scrolls by one and the top row moves from 1 to 2.
  grid->SetRow(visible + 1);
  EXPECT_EQ(grid->TopRow(), 2);
  EXPECT_EQ(topLeftChanges, 1);
}

TEST_F(GridTest, CellGeometryAndMouseAgree) {
  grid->SetColWidths(0, 30);
  struct Row {
    int col, row;
    TRect rect;
  };
  // A one-pixel line follows each cell. Column 0 is 30 wide, so column 1 spans 31 to 71 and column
  // 2 starts at 72; row 3 starts at 3 * 18 = 54.
  const Row rows[] = {{0, 0, TRect(0, 0, 30, 17)}, {1, 0, TRect(31, 0, 71, 17)}, {2, 3, TRect(72, 54, 112, 71)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.col) + "," + std::to_string(r.row));
    EXPECT_EQ(grid->CellRect(r.col, r.row), r.rect);
    int c = -1, w = -1;
    // One pixel inside the corner, so that the point belongs to the cell and not to a grid line.
    grid->MouseToCell(r.rect.left + 1, r.rect.top + 1, c, w);
    EXPECT_EQ(c, r.col);
    EXPECT_EQ(w, r.row);
  }
}

TEST_F(GridTest, RepaintDrawsVisibleCellsWithTheirState) {
  std::vector<std::string> drawn;
  grid->OnDrawCell = [&](TObject*, int c, int r, const TRect&, TGridDrawState s) {
    // Keeps the log to the fixed row and the first data row; the rows below would only lengthen
    // the expected list.
    if (r == 0 || r == 1)
      drawn.push_back(std::to_string(c) + "," + std::to_string(r) + (s.Contains(gdFixed) ? "F" : "") +
                      (s.Contains(gdSelected) ? "S" : ""));
  };
  // Repaint draws at once, even though the form was never shown. InvalidateCell below also draws
  // without a pump, and only its one cell.
  grid->Repaint();
  EXPECT_EQ(drawn, (std::vector<std::string>{"0,0F", "1,0F", "2,0F", "3,0F", "0,1F", "1,1S", "2,1", "3,1"}));
  drawn.clear();
  grid->InvalidateCell(2, 1);
  EXPECT_EQ(drawn, std::vector<std::string>{"2,1"});
}

TEST_F(GridTest, EditorStoresTypedTextAndEscapeRestoresIt) {
  grid->SetCells(1, 1, u"3");
  std::vector<UnicodeString> setTexts;
  grid->OnSetEditText = [&](TObject*, int, int, const UnicodeString& v) { setTexts.push_back(v); };
  grid->SetEditorMode(true);
  EXPECT_FALSE(grid->EditorMode()) << "no goEditing";
  TGridOptions o = grid->Options();
  grid->SetOptions(o << goEditing);
  form->Show();
  vcl_standin::UserTypeInGrid(grid, u"7");
  EXPECT_EQ(grid->EditorText(), UnicodeString(u"7"));
  grid->SetEditorMode(false);
  EXPECT_EQ(grid->Cells(1, 1), UnicodeString(u"7"));
  // TypeKey names no target, so the grid needs the focus back before Escape is typed.
  grid->SetFocus();
  vcl_standin::UserTypeInGrid(grid, u"9");
  // Escape drops the 9 and leaves the 7 that was stored when the editor closed.
  win_standin::TypeKey(VK_ESCAPE);
  win_standin::Pump();
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 1), UnicodeString(u"7"));
  EXPECT_EQ(setTexts.front(), UnicodeString(u"7"));
}

TEST_F(GridTest, ShrinkingForgetsCellsAndOutOfRangeCellsThrow) {
  grid->SetCells(3, 9, u"x");
  // Five rows leave 0 to 4, so the text in row 9 is dropped. Growing back to ten must give an
  // empty cell, not the old text.
  grid->SetRowCount(5);
  grid->SetRowCount(10);
  EXPECT_TRUE(grid->Cells(3, 9).IsEmpty());
  EXPECT_THROW(grid->Cells(4, 0), EInvalidGridOperation);
  EXPECT_THROW(grid->SetCells(0, 10, u"y"), EInvalidGridOperation);
}

TEST_F(GridTest, ALookChangeRepaintsAtTheNextPumpAndEachCellKeepsItsLastPaint) {
  int paints = 0;
  grid->OnDrawCell = [&](TObject*, int c, int r, const TRect& rect, TGridDrawState) {
    ++paints;
    grid->Canvas()->TextRect(rect, rect.left + 2, rect.top, IntToStr(c) + u"/" + IntToStr(r));
  };
  grid->SetColWidths(1, 50);
  win_standin::Pump();
  EXPECT_EQ(paints, 0) << "a hidden grid paints nothing";
  form->Show();
  // A width other than the 50 set before, so that there is a change to paint.
  grid->SetColWidths(1, 60);
  EXPECT_EQ(paints, 0) << "not before the pump";
  win_standin::Pump();
  EXPECT_GT(paints, 0);
  const vcl_standin::PaintedCell cell = vcl_standin::PaintedCellOf(*grid, 2, 3);
  ASSERT_TRUE(cell.painted);
  // One item however often the cell was painted, since a new paint replaces the cell's last one.
  ASSERT_EQ(cell.items.size(), 1u);
  EXPECT_EQ(cell.items[0].text, u"2/3");
  EXPECT_TRUE(cell.items[0].clipped);
  EXPECT_EQ(cell.items[0].fontName, grid->Canvas()->Font()->Name());
  EXPECT_TRUE(vcl_standin::CanvasItems(*grid->Canvas()).empty()) << "the cells keep their own paint";
  EXPECT_FALSE(vcl_standin::PaintedCellOf(*grid, 3, 9).painted) << "below the visible rows";
  // Three rows leave 0 to 2, so row 3 and its kept paint are gone.
  grid->SetRowCount(3);
  EXPECT_FALSE(vcl_standin::PaintedCellOf(*grid, 2, 3).painted) << "forgotten with its row";
}

TEST_F(GridTest, ACanvasKeepsTextsFillsAndFocusRectangles) {
  TCanvas canvas;
  canvas.Font()->SetName(u"Arial");
  canvas.Font()->SetSize(14);
  canvas.Brush()->SetColor(clSilver);
  canvas.FillRect(TRect{0, 0, 10, 10});
  canvas.TextOut(3, 4, u"free");
  canvas.DrawFocusRect(TRect{1, 1, 5, 5});
  canvas.Rectangle(0, 0, 2, 2);
  const auto& items = vcl_standin::CanvasItems(canvas);
  ASSERT_EQ(items.size(), 3u) << "rectangles are not kept";
  EXPECT_EQ(items[0].kind, vcl_standin::DrawnItem::Kind::Fill);
  EXPECT_EQ(items[0].color, clSilver);
  EXPECT_EQ(items[1].text, u"free");
  EXPECT_EQ(items[1].fontSize, 14);
  EXPECT_FALSE(items[1].clipped);
  EXPECT_EQ(items[2].kind, vcl_standin::DrawnItem::Kind::FocusRect);
  vcl_standin::ClearCanvasItems(canvas);
  EXPECT_TRUE(vcl_standin::CanvasItems(canvas).empty());
}

TEST_F(GridTest, TheMouseDragsOverARangeAndTurnsTheWheel) {
  form->Show();
  std::vector<std::string> log;
  grid->OnSelectCell = [&](TObject*, int c, int r, bool&) {
    log.push_back("select " + std::to_string(c) + "," + std::to_string(r));
  };
  grid->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    int c = 0, r = 0;
    grid->MouseToCell(x, y, c, r);
    log.push_back("up " + std::to_string(c) + "," + std::to_string(r));
  };
  grid->SetOptions(grid->Options() >> goRangeSelect);
  // The arguments are column and row of the start, then of the end: a drag from 2,1 down to 2,3.
  vcl_standin::UserSelectCells(grid, 2, 1, 2, 3);
  EXPECT_EQ(grid->Selection().Top, 1) << "without goRangeSelect the selection stays one cell";
  EXPECT_EQ(grid->Selection().Bottom, 1);
  grid->SetOptions(grid->Options() << goRangeSelect);
  vcl_standin::UserSelectCells(grid, 1, 2, 1, 4);
  EXPECT_EQ(grid->Selection().Top, 2);
  EXPECT_EQ(grid->Selection().Bottom, 4);
  EXPECT_EQ(grid->Row(), 2) << "the current cell stays where the drag began";
  // A drag asks OnSelectCell once, for the cell where it starts, and the mouse goes up over the
  // cell where it ends.
  EXPECT_EQ(log, (std::vector<std::string>{"select 2,1", "up 2,3", "select 1,2", "up 1,4"}));
  vcl_standin::UserClickCell(grid, 1, 2);
  EXPECT_EQ(log.back(), "up 1,2");
  EXPECT_EQ(log[log.size() - 2], "select 1,2") << "a click on the current cell asks again";

  bool handled = false;
  // Reads handled at the time of the call, so one handler serves both turns: the first moves the
  // row from 2 to 3, the second is taken and moves nothing.
  grid->OnMouseWheelDown = [&](TObject*, TShiftState, const TPoint&, bool& h) { h = handled; };
  vcl_standin::UserWheel(grid, true);
  EXPECT_EQ(grid->Row(), 3);
  handled = true;
  vcl_standin::UserWheel(grid, true);
  EXPECT_EQ(grid->Row(), 3) << "a handler that takes the turn keeps the row";
  EXPECT_THROW(vcl_standin::UserClickCell(grid, 9, 0), std::logic_error);
}

TEST_F(GridTest, TypingOpensTheEditorAndLeavingTheGridStoresItsText) {
  std::vector<UnicodeString> setTexts;
  grid->OnSetEditText = [&](TObject*, int, int, const UnicodeString& v) { setTexts.push_back(v); };
  grid->SetCells(1, 1, u"old");
  // Gives the focus somewhere to go, so that the grid can lose it.
  TEdit* other = new TEdit(form);
  other->SetParent(form);
  form->Show();
  grid->SetFocus();
  win_standin::TypeKey('4');
  win_standin::Pump();
  EXPECT_FALSE(grid->EditorMode()) << "without goEditing";
  grid->SetOptions(grid->Options() << goEditing);
  // The text runs "4", "42", "4", "43", and OnSetEditText hears each step. The first digit
  // replaces "old" instead of adding to it.
  for (BYTE vk : {BYTE('4'), BYTE('2'), BYTE(VK_BACK), BYTE('3')}) win_standin::TypeKey(vk);
  win_standin::Pump();
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_EQ(grid->EditorText(), u"43") << "the first key replaced the text, Backspace took one back";
  EXPECT_EQ(setTexts, (std::vector<UnicodeString>{u"4", u"42", u"4", u"43"}));
  other->SetFocus();
  EXPECT_FALSE(grid->EditorMode()) << "the focus left the grid";
  EXPECT_EQ(grid->Cells(1, 1), u"43");
}

}  // namespace
