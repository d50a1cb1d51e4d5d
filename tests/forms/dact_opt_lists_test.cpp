// The list field of the options dialog: the host's fonts (and the clipboard),
// and the tool's result lines that scroll Finale to their measure.
#include <gtest/gtest.h>

#include "dact_opt_fixture.h"
#include "host/fx_calls.h"

namespace {

constexpr int kFontInfo = 39;
constexpr int kErrors = 32;

class DActOptListsTest : public DActOptTest {};

TEST_F(DActOptListsTest, FontListShowsTheHostsFontsAndCopiesThem) {
  finale_standin::SetFontTable({u"Maestro", u"Times New Roman", u"Arial"});
  TDActOpt& dialog = OpenModeless(kFontInfo);
  ASSERT_NE(dialog.ListControl, nullptr);
  ASSERT_EQ(dialog.ListControl->Count(), 3);
  const char16_t* names[] = {u"Maestro", u"Times New Roman", u"Arial"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dialog.ListControl->Items()->Strings(i), UnicodeString(names[i]));
  }
  EXPECT_EQ(win_standin::ClipboardText().value_or(u"-"), u"Maestro\nTimes New Roman\nArial\n");
}

TEST_F(DActOptListsTest, ResultLinesScrollFinaleToTheirMeasure) {
  TDActOpt& dialog = OpenModeless(kErrors);
  ASSERT_NE(dialog.ListControl, nullptr);
  TStrings* lines = dialog.ListControl->Items();
  struct Row {
    const char16_t* line;
    bool selected;
    int measure;  // 0: no scroll
  } rows[] = {{u"meas 12-15", true, 12}, {u"12", true, 12},      {u"meas x", true, 0},
              {u"meas 0", true, 0},      {u"meas 40", false, 0}, {u"bar 7", true, 7}};
  for (const Row& row : rows) lines->Add(row.line);
  for (int i = 0; i < lines->Count(); ++i) dialog.ListControl->SetSelected(i, rows[i].selected);

  vcl_standin::UserDblClick(dialog.ListControl);

  std::vector<int> expected;
  for (const Row& row : rows)
    if (row.measure != 0) expected.push_back(row.measure);
  std::vector<int> scrolled;
  for (const auto& request : finale_standin::ScrollRequests()) scrolled.push_back(request.measure);
  EXPECT_EQ(scrolled, expected);
}

TEST_F(DActOptListsTest, GoReportsTheSelectedRows) {
  finale_standin::SetFontTable({u"Maestro", u"Times New Roman", u"Arial"});
  TDActOpt& dialog = OpenModeless(kErrors);
  for (const char16_t* line : {u"meas 1", u"meas 2", u"meas 3"}) dialog.ListControl->Items()->Add(line);
  dialog.ListControl->SetSelected(1, true);
  dialog.OKBtnClick(nullptr);
  EXPECT_EQ(dialog.Kernel->ListSelection, (std::vector<int>{0, 1, 0}));
}

}  // namespace
