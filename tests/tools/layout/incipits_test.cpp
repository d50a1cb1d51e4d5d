// Incipits (utility 68) through its seat: each system of the selection made
// as wide as its measures in scroll view, by its right margin, and the
// support library's layout calls it needs.
#include "tools/layout/incipits.h"

#include <gtest/gtest.h>

#include <finale_standin.h>

#include <string>
#include <vector>

#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "layout_fixture.h"
#include "menu_driver.h"
#include "named_options.h"

namespace {

class IncipitsTest : public LayoutTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    LayoutTest::TearDown();
  }
  // Two systems of two measures on one page 3000 wide, every scaling 100 %;
  // the host keeps them as they are. Without the second system's staff list
  // its layout cannot be read.
  static void Score(int width, int systemScaling = 100, bool secondList = true) {
    Document(std::vector<int>(4, width));
    Systems({{1, 3}, {3, 5}});
    for (int n = 1; n <= 2; ++n) {
      EDTStaffSystemSpec2005 spec = SystemRecord(n);
      spec.scaling = static_cast<int16_t>(systemScaling);
      spec.right = 0;
      Put(kTagStaffSystemSpec, n, 0, spec);
      if (n == 1 || secondList) List(n, {{1, 0}, {2, -300}});
    }
    EDTPageSpec page{};
    page.firstSystem = 1;
    page.width = 3000;
    page.height = 4000;
    page.scaling = 100;
    Put(kTagPageSpec, 1, 0, page);
    finale_standin::KeepLayoutStale(true);
    Host.VarnolixPresent = true;
  }
  bool Run(int from, int to, bool respectPage) {
    Select(from, 0, to, kEndOfMeasure, 1, 2);
    Host._SelRegion = finale_standin::Selection();
    Host.PSelRegion = &Host._SelRegion;
    Defaults(kUtilityIncipits);
    EXPECT_TRUE(SetRows(run_.OptionValues, IncipitsOptionRows(), {{"respectPage", respectPage ? 1 : 0}}));
    return IncipitsSeat().run(run_, 1);
  }
};

TEST_F(IncipitsTest, ASystemAtItsScrollWidthStaysAsItIs) {
  Score(400);
  ASSERT_TRUE(Run(1, 2, true));
  const int16_t right = SystemRecord(1).right;
  EXPECT_NE(right, 0) << "the first run narrows the system to its two measures";
  EXPECT_EQ(SystemRecord(2).right, 0) << "the second system is not selected";
  ASSERT_TRUE(Run(1, 2, true));
  EXPECT_EQ(SystemRecord(1).right, right);
}

TEST_F(IncipitsTest, FieldZeroKeepsTheSystemWithinThePage) {
  struct Row {
    bool respectPage;
    bool withinPage;
  };
  for (const Row row : {Row{true, true}, Row{false, false}}) {
    SCOPED_TRACE(row.respectPage);
    finale_standin::Reset();
    Score(4000);  // two measures of 4000: far more than the page holds
    ASSERT_TRUE(Run(1, 2, row.respectPage));
    if (row.withinPage)
      EXPECT_EQ(SystemRecord(1).right, 0) << "as wide as the page allows";
    else
      EXPECT_GT(SystemRecord(1).right, 0) << "beyond the margin";
  }
}

// From the menu, the page's limits not respected: two measures of 20000
// EVPU on a page 3000 wide. The right margin that would make the system as
// wide as its measures (37000 EVPU beyond the page) passes what the record's
// 16-bit field holds, and stops at its end.
TEST_F(IncipitsTest, AMarginBeyondWhatItsFieldHoldsStopsAtItsEnd) {
  Score(20000);
  Select(1, 0, 2, kEndOfMeasure, 1, 2);
  StartPluginIn(finale_standin::Language::English);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Incipits..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  SetCheck(*dialog, RowField(IncipitsOptionRows(), "respectPage"), false);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(SystemRecord(1).right, 32767);
}

// A layout that cannot be read stops the run with its message; the run
// still counts as done, with the systems it reached before.
TEST_F(IncipitsTest, WithoutTheSupportLibraryTheRunSaysSoOnceAndStops) {
  Score(400);
  Host.VarnolixPresent = false;
  AnswerBox(u"OkBtn");
  EXPECT_TRUE(Run(1, 4, true));
  EXPECT_EQ(boxes_, (std::vector<std::u16string>{u"Failed to get the page layout info. You may need to get a newer "
                                                 u"version of the Varnolix plug-in."}));
  EXPECT_EQ(SystemRecord(1).right, 0);
  EXPECT_EQ(SystemRecord(2).right, 0);
}

// From the menu: the first system is made as wide as its measures, the
// second system's layout cannot be read. The message comes once, the first
// system keeps its width, and the run's mass edit ends as done, not as
// cancelled.
TEST_F(IncipitsTest, AFailedLayoutQueryKeepsTheSystemsDoneBefore) {
  Score(400, 100, false);
  Select(1, 0, 4, kEndOfMeasure, 1, 2);
  AnswerBox(u"OkBtn");
  ASSERT_TRUE(GoFromMenu(u"QD &Incipits..."));
  EXPECT_EQ(boxes_, (std::vector<std::u16string>{u"Failed to get the page layout info. You may need to get a newer "
                                                 u"version of the Varnolix plug-in."}));
  EXPECT_NE(SystemRecord(1).right, 0) << "the first system is narrowed to its two measures";
  EXPECT_EQ(SystemRecord(2).right, 0);
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().ended);
  EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled);
}

TEST_F(IncipitsTest, ASystemScaledToNothingIsSkipped) {
  Score(400, 0);
  EXPECT_TRUE(Run(1, 4, true));
  EXPECT_EQ(SystemRecord(1).right, 0);
  EXPECT_EQ(SystemRecord(2).right, 0);
}

}  // namespace
