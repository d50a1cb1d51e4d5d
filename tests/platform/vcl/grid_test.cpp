// Draw and string grids: current cell, selection events, painting, editor.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>
#include <vector>

namespace {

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
  grid->SetCol(2);
  allow = false;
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
  ASSERT_EQ(visible, (100 - 18) / 18);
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
  const Row rows[] = {{0, 0, TRect(0, 0, 30, 17)}, {1, 0, TRect(31, 0, 71, 17)}, {2, 3, TRect(72, 54, 112, 71)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.col) + "," + std::to_string(r.row));
    EXPECT_EQ(grid->CellRect(r.col, r.row), r.rect);
    int c = -1, w = -1;
    grid->MouseToCell(r.rect.left + 1, r.rect.top + 1, c, w);
    EXPECT_EQ(c, r.col);
    EXPECT_EQ(w, r.row);
  }
}

TEST_F(GridTest, RepaintDrawsVisibleCellsWithTheirState) {
  std::vector<std::string> drawn;
  grid->OnDrawCell = [&](TObject*, int c, int r, const TRect&, TGridDrawState s) {
    if (r == 0 || r == 1)
      drawn.push_back(std::to_string(c) + "," + std::to_string(r) + (s.Contains(gdFixed) ? "F" : "") +
                      (s.Contains(gdSelected) ? "S" : ""));
  };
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
  grid->SetFocus();
  vcl_standin::UserTypeInGrid(grid, u"9");
  win_standin::TypeKey(VK_ESCAPE);
  win_standin::Pump();
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 1), UnicodeString(u"7"));
  EXPECT_EQ(setTexts.front(), UnicodeString(u"7"));
}

TEST_F(GridTest, ShrinkingForgetsCellsAndOutOfRangeCellsThrow) {
  grid->SetCells(3, 9, u"x");
  grid->SetRowCount(5);
  grid->SetRowCount(10);
  EXPECT_TRUE(grid->Cells(3, 9).IsEmpty());
  EXPECT_THROW(grid->Cells(4, 0), EInvalidGridOperation);
  EXPECT_THROW(grid->SetCells(0, 10, u"y"), EInvalidGridOperation);
}

}  // namespace
