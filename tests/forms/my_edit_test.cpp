/*
 * Checks edit fields that hold a distance in EVPUs but show it in a unit the user picks. SetMyText
 * turns EVPUs into shown text, rounding down to three decimals, and GetMyText turns the shown or
 * typed text back, rounding to the nearest whole EVPU. Plain and EVPU edits pass their text
 * through untouched. The unit label is a separate control that exists after MakeUnitLabel, and a
 * click on it moves the edit to the next unit. A fixed-pitch edit and a grid that repaints one
 * cell are covered at the end.
 */
#include "forms/my_edit.h"

#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl_standin.h>

#include <string>
#include <vector>

#include "forms/courier_edit.h"
#include "forms/my_draw_grid.h"

namespace {

class MyEditTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    form = new TForm(Application);
    form->SetBounds(10, 10, 400, 300);
    form->Show();
  }

  // The label test computes its expected position from the bounds set here, so a change to them
  // must be made there too. The form owns the edit, so the tests don't delete it.
  TMyEdit* MakeEdit(int unit, int language = 0) {
    auto* edit = new TMyEdit(form, unit, language, &units, &UnitNames);
    edit->SetParent(form);
    edit->SetBounds(20, 30, 80, 21);
    return edit;
  }

  static std::string Utf8(const UnicodeString& text) { return text.Utf8(); }

  TForm* form = nullptr;
};

TEST_F(MyEditTest, ShowsEvpuValuesInItsUnitRoundedDownToThreeDecimals) {
  struct Row {
    int unit;
    const char* evpus;
    const char* shown;
    const char* readBack;
  };
  const Row rows[] = {
      {kUnitInches, "144", "0.5", "144"},
      {kUnitCentimetres, "100", "0.881", "100"},  // 0.88199... rounded down
      {kUnitInches, "-144", "-0.5", "-144"},
      {kUnitInches, "1", "0.003", "1"},           // 0.00347 rounded down
      {kUnitPoints, "10", "2.5", "10"},
      {kUnitPicas, "48", "1", "48"},
      {kUnitSpaces, "25", "1.041", "25"},
      {kUnitInches, "abc", "0", "0"},
  };
  // Reading back gives the starting number although the shown text has lost digits. One EVPU in
  // inches is 1/288, shown as 0.003; 0.003 times 288 is 0.864, which rounds to 1 again.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.unit) + " " + row.evpus);
    TMyEdit* edit = MakeEdit(row.unit);
    edit->SetMyText(row.evpus);
    EXPECT_EQ(Utf8(edit->Text()), row.shown);
    EXPECT_EQ(Utf8(edit->GetMyText()), row.readBack);
  }
}

TEST_F(MyEditTest, ReadsTypedTextIntoEvpusRoundingHalfAwayFromZero) {
  struct Row {
    int unit;
    const char* typed;
    const char* evpus;
  };
  const Row rows[] = {
      {kUnitInches, "0.5", "144"},
      {kUnitInches, "-0.5", "-144"},
      {kUnitInches, "1.0001", "288"},
      {kUnitPoints, "", "0"},
      {kUnitPoints, "x1", "0"},
      {kUnitPoints, "0.125", "1"},      // 0.5 goes away from zero
      {kUnitPoints, "-0.125", "-1"},
      {kUnitCentimetres, "0.881", "100"},  // 99.89
      {kUnitInches, "9999999999", "2147483647"},  // kept within 32 bits
  };
  // Text that is no number, the empty text included, counts as 0. Otherwise the number is
  // multiplied by the EVPUs in a unit and rounded: 1.0001 inches are 288.03 EVPUs and give 288.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.unit) + " '" + row.typed + "'");
    TMyEdit* edit = MakeEdit(row.unit);
    edit->SetText(UnicodeString::FromUtf8(row.typed));
    EXPECT_EQ(Utf8(edit->GetMyText()), row.evpus);
  }
}

TEST_F(MyEditTest, PlainAndEvpuEditsKeepTheirTextAsIs) {
  for (int unit : {kUnitPlain, kUnitEvpu}) {
    SCOPED_TRACE(unit);
    TMyEdit* edit = MakeEdit(unit);
    edit->SetMyText(u"1.5, x");
    EXPECT_EQ(Utf8(edit->Text()), "1.5, x");
    EXPECT_EQ(Utf8(edit->GetMyText()), "1.5, x");
  }
}

TEST_F(MyEditTest, UsesTheUsersDecimalSeparator) {
  FormatSettings.DecimalSeparator = u',';
  TMyEdit* edit = MakeEdit(kUnitInches);
  edit->SetMyText(u"144");
  EXPECT_EQ(Utf8(edit->Text()), "0,5");
  // The separator counts for reading as well as showing: 0,25 inches times 288 is 72.
  edit->SetText(u"0,25");
  EXPECT_EQ(Utf8(edit->GetMyText()), "72");
}

TEST_F(MyEditTest, UnitLabelSitsRightOfTheEdit) {
  TMyEdit* edit = MakeEdit(kUnitInches, 1);
  EXPECT_EQ(edit->UnitLabel(), nullptr);
  edit->MakeUnitLabel(40);
  TStaticText* label = edit->UnitLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Owner(), edit);
  EXPECT_EQ(label->Parent(), form);
  EXPECT_EQ(Utf8(label->Text()), "Zoll");
  EXPECT_EQ(label->BorderStyle(), sbsSunken);
  // With the bounds from MakeEdit the label starts at 103, three pixels after the edit's right
  // edge. It is two pixels lower than the edit's top and four pixels less high, so it sits centred
  // beside it.
  EXPECT_EQ(label->Left(), 20 + 80 + 3);
  EXPECT_EQ(label->Top(), 30 + 2);
  EXPECT_EQ(label->Height(), 21 - 4);
  // The 40 passed to MakeUnitLabel is a lower limit; a longer unit name may make the label wider.
  EXPECT_GE(label->Width(), 40);
}

TEST_F(MyEditTest, ClickingTheLabelCyclesUnitsAndKeepsTheDistance) {
  TMyEdit* edit = MakeEdit(kUnitInches);
  edit->MakeUnitLabel(40);
  edit->SetMyText(u"288");  // 1 inch
  struct Step {
    int unit;
    const char* label;
    const char* shown;
  };
  // The rows stand in the order of the clicks, and each shows the same 288 EVPUs: 72 points of 4,
  // 6 picas of 48, 12 spaces of 24.
  const Step steps[] = {
      {kUnitCentimetres, "cm", "2.54"},  // 2.5401... rounded down
      {kUnitPoints, "Pt", "72"},
      {kUnitPicas, "Picas", "6"},
      {kUnitSpaces, "Spc", "12"},
      {kUnitEvpu, "EVPUs", "288"},
      {kUnitInches, "Inches", "1"},  // six clicks: back to inches
  };
  // Taken before the first click, so each step is compared with the starting width and not with
  // that of the step before.
  const int labelWidth = edit->UnitLabel()->Width();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    vcl_standin::UserClick(edit->UnitLabel());
    EXPECT_EQ(edit->Unit(), step.unit);
    EXPECT_EQ(Utf8(edit->UnitLabel()->Text()), step.label);
    EXPECT_EQ(Utf8(edit->Text()), step.shown);
    EXPECT_GE(edit->UnitLabel()->Width(), labelWidth);  // never narrower
  }
}

TEST_F(MyEditTest, ClickingAPlainEditsLabelChangesNothing) {
  TMyEdit* edit = MakeEdit(kUnitPlain);
  edit->MakeUnitLabel(40);
  edit->SetText(u"12");
  vcl_standin::UserClick(edit->UnitLabel());
  EXPECT_EQ(edit->Unit(), kUnitPlain);
  EXPECT_EQ(Utf8(edit->Text()), "12");
}

TEST_F(MyEditTest, CourierEditIsAFixedPitchPlainEdit) {
  auto* edit = new TCourierEdit(form);
  edit->SetParent(form);
  EXPECT_EQ(edit->ClassName(), UnicodeString(u"TCourierEdit"));
  EXPECT_EQ(edit->Font()->Name(), UnicodeString(u"Courier New"));
  edit->SetMyText(u"a.b,c:1");
  EXPECT_EQ(Utf8(edit->GetMyText()), "a.b,c:1");
}

TEST_F(MyEditTest, DrawGridRepaintsOneCell) {
  auto* grid = new MyDrawGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 360, 200);
  std::vector<std::pair<int, int>> drawn;
  // The handler notes each cell it is asked to draw. The comparison below wants exactly one entry,
  // so a repaint of the whole grid would fail, and so would one that comes later than the call.
  grid->OnDrawCell = [&](TObject*, int col, int row, const TRect&, TGridDrawState) { drawn.emplace_back(col, row); };
  grid->InvalidateCell(2, 3);
  EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{2, 3}}));
  EXPECT_EQ(grid->ClassName(), UnicodeString(u"MyDrawGrid"));
}

}  // namespace
