// The options dialog as a window: page hints and the help button, the three
// boxes below the buttons, and the size limits.
#include <gtest/gtest.h>

#include "dact_opt_fixture.h"
#include "forms/utility_ids.h"
#include "host/text_helpers.h"

namespace {


// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class DActOptWindowTest : public DActOptTest {};

TEST_F(DActOptWindowTest, PageHintsDecideTheHelpButton) {
  {
    SCOPED_TRACE("a page with hint lines");
    TDActOpt& dialog = OpenModeless(kUtilityFind);
    EXPECT_EQ(dialog.TabSheet1->Caption(), u"Find");
    // The page's hint lines are joined with newlines into the form's Hint, and the help button
    // shows only if there are some.
    EXPECT_EQ(dialog.Hint(), u"This plug-in will list measures where specific items\n"
                             u"are found. Double-click any listed measure to display it.\n"
                             u"'Enharmonic oddities' can detect wrong clefs.");
    EXPECT_TRUE(dialog.LMDSpeedButton1->Visible());
    EXPECT_EQ(dialog.ListControl->Parent(), dialog.TabSheet1);
  }
  {
    SCOPED_TRACE("pages without hints");
    TDActOpt& dialog = OpenModeless(kUtilityRemove);
    EXPECT_TRUE(dialog.Hint().IsEmpty());
    EXPECT_FALSE(dialog.LMDSpeedButton1->Visible());
    // Changing the page decides the button anew, so it must stay hidden here as well.
    vcl_standin::UserSelectPage(dialog.PageControl1, 1);
    EXPECT_FALSE(dialog.LMDSpeedButton1->Visible());
  }
}

TEST_F(DActOptWindowTest, TheFirstShownDialogLendsItsCanvasUntilItIsGone) {
  TDActOpt& first = OpenModeless(kUtilityTranspose);
  EXPECT_EQ(Plugin.DActOpt, &first);
  EXPECT_EQ(Host.MeasuringCanvas, first.Canvas());
  TDActOpt& second = OpenModeless(kUtilityRemove);
  EXPECT_EQ(Host.MeasuringCanvas, first.Canvas()) << "the current dialog keeps lending";
  // Deleted directly, without Close, so the destructor itself must withdraw the canvas. The second
  // dialog does not take over the lending, though it is still open.
  delete &first;
  EXPECT_EQ(Plugin.DActOpt, nullptr);
  EXPECT_EQ(Host.MeasuringCanvas, nullptr);
  second.Close();
}

TEST_F(DActOptWindowTest, BoxesSetCollapseAndInactivate) {
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);
  struct Row {
    TCheckBoxState collapse;
    // The grayed third state stands for -1, so CollapseMode is not a plain yes or no.
    int mode;
  } rows[] = {{cbUnchecked, 0}, {cbChecked, 1}, {cbGrayed, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    dialog.cbCollapse->SetState(row.collapse);
    EXPECT_EQ(dialog.CollapseMode, row.mode);
  }
  // Ticking first and clearing afterwards checks that the hidden box comes back.
  for (bool close : {true, false}) {
    SCOPED_TRACE(close);
    dialog.cbAutoClose->SetChecked(close);
    EXPECT_EQ(dialog.cbInactivate->Visible(), !close);
  }
}

TEST_F(DActOptWindowTest, ShownDialogKeepsItsHeightAndMinimumWidth) {
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);
  const int width = dialog.Width(), height = dialog.Height();
  // Both changes are refused in one call: the width may not shrink by 100, nor the height grow by
  // 50. Growing wider by 40 is allowed below.
  dialog.SetBounds(dialog.Left(), dialog.Top(), width - 100, height + 50);
  EXPECT_EQ(dialog.Width(), width);
  EXPECT_EQ(dialog.Height(), height);
  dialog.SetBounds(dialog.Left(), dialog.Top(), width + 40, height);
  EXPECT_EQ(dialog.Width(), width + 40);
}

}  // namespace
