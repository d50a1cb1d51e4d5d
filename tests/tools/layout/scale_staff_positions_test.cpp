// Scale Staff Positions (utility 14) through its seat: the Scale page
// stretching the distances of a system's staves, the Align page lining up
// facing pages at the same printed height.
#include "tools/layout/scale_staff_positions.h"

#include <gtest/gtest.h>

#include <finale_standin.h>

#include <string>
#include <utility>
#include <vector>

#include "forms/utility_ids.h"
#include "layout_fixture.h"
#include "menu_driver.h"

namespace {

using Staves = std::vector<std::pair<int, int>>;

// Scales or aligns the staves of small scores and compares the staff lists left behind, each a row
// of (staff, position) pairs whose positions become more negative further down. A test writes the
// systems first and their lists and pages after them; Run then selects a range of staff slots,
// puts one of these two constants into run_.Mode to choose the page, and passes the option changes
// to RunTool. The selection covers measure 1 alone, yet the runs also reach the systems after it.
constexpr int kAlign = 1;
constexpr int kScale = 2;

class ScaleStaffPositionsTest : public LayoutTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    LayoutTest::TearDown();
  }
  // `count` systems of one measure each over three staves; the host keeps them.
  static void Score(int count) {
    // The document has three staves in every test; which of them a system shows is decided by the
    // list written for it afterwards.
    Document(std::vector<int>(static_cast<size_t>(count), 100), "4/4", 3);
    std::vector<Range> ranges;
    for (int n = 1; n <= count; ++n) ranges.emplace_back(n, n + 1);
    Systems(ranges);
    finale_standin::KeepLayoutStale(true);
  }
  int Run(int page, int firstSlot, int lastSlot, const RowValues& changes) {
    Select(1, 0, 1, kEndOfMeasure, firstSlot, lastSlot);
    run_.Mode = page;
    return RunTool(run_, ScaleStaffPositionsOptionRows(), changes);
  }
};

TEST_F(ScaleStaffPositionsTest, ScaleOneSystem) {
  struct Row {
    const char* name;
    Staves before;
    int lastSlot;  // of the region; 3 = all staves
    RowValues options;
    Staves after;
  };
  // Distances are scaled from the top staff: -100 + (-1000 + 100) / 2 = -550. Without a percentage
  // the default height of 4000 is the target, so a span of 2000 doubles, and one of 8000 would
  // halve, which needs "compress"; a percentage of 50 does not need it. Staves at one height have
  // a span of 0, which gives no factor. In the partial row staff 2 rises by 500, and staff 3 below
  // the region rises by the same 500, from -1500 to -1000.
  const std::vector<Row> rows = {
      {"50 % moves every staff halfway toward the top one", {{1, -100}, {2, -1000}, {3, -2000}}, 3,
       {{"byPercentage", 1}, {"percentage", 50}}, {{1, -100}, {2, -550}, {3, -1050}}},
      {"4000 on negative positions expands to -4000", {{1, 0}, {2, -1000}, {3, -2000}}, 3, {},
       {{1, 0}, {2, -2000}, {3, -4000}}},
      {"a compression without field 11 changes nothing", {{1, 0}, {2, -2000}, {3, -8000}}, 3, {},
       {{1, 0}, {2, -2000}, {3, -8000}}},
      {"a compression with field 11", {{1, 0}, {2, -2000}, {3, -8000}}, 3, {{"compress", 1}},
       {{1, 0}, {2, -1000}, {3, -4000}}},
      {"staves at one height are left alone", {{1, -500}, {2, -500}, {3, -500}}, 3, {{"compress", 1}},
       {{1, -500}, {2, -500}, {3, -500}}},
      {"part of the staves: the ones below follow", {{1, 0}, {2, -1000}, {3, -1500}}, 2,
       {{"byPercentage", 1}, {"percentage", 50}},
       {{1, 0}, {2, -500}, {3, -1000}}},
      {"a list without the region's last staff is skipped", {{1, 0}, {3, -1500}}, 2,
       {{"byPercentage", 1}, {"percentage", 50}},
       {{1, 0}, {3, -1500}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    Score(1);
    List(1, row.before);
    ASSERT_EQ(Run(kScale, 1, row.lastSlot, row.options), 1);
    EXPECT_EQ(ListOf(1), row.after);
  }
}

TEST_F(ScaleStaffPositionsTest, UnoptimizedSystemsAreReportedOnceAfterTheRun) {
  Score(3);
  List(1, {{1, -100}, {2, -1000}, {3, -2000}});
  // An empty list is what makes a system count as not optimized. Two of the three are, but one
  // message has to cover both, and the first system is scaled all the same.
  List(2, {});
  List(3, {});
  AnswerBox(u"OkBtn");
  ASSERT_EQ(Run(kScale, 1, 3, {{"byPercentage", 1}, {"percentage", 50}}), 1);
  EXPECT_EQ(boxes_, (std::vector<std::u16string>{
                        u"At least one system could not be processed because it is not optimized."}));
  EXPECT_EQ(ListOf(1), (Staves{{1, -100}, {2, -550}, {3, -1050}}));
}

TEST_F(ScaleStaffPositionsTest, AlignFacingPages) {
  struct Row {
    const char* name;
    int rightScaling;
    std::vector<int> ticked;  // staff selection, one per slot
    bool subsequent;
    Staves right;
  };
  // The printed height is position times scaling, so -1000 at 100 % needs -1000 / 0.8 = -1250 at
  // 80 %. With no staff ticked, all are aligned. With "moveSubsequent" the ticked staff 1 moves by
  // -350, from -900 to -1250, and staff 2 follows by the same amount, from -1800 to -2150. A
  // scaling of 0 would leave nothing to divide by.
  const std::vector<Row> rows = {
      {"100 % and 80 %", 80, {}, false, {{1, -1250}, {2, -2500}}},
      {"only the ticked staff", 80, {0, 1, 0}, false, {{1, -900}, {2, -2500}}},
      {"the ticked staff and those below it", 80, {1, 0, 0}, true, {{1, -1250}, {2, -2150}}},
      {"a page without a scaling is skipped", 0, {}, false, {{1, -900}, {2, -1800}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    Score(2);
    Page(1, 1, 100);
    Page(2, 2, row.rightScaling);
    List(1, {{1, -1000}, {2, -2000}});
    List(2, {{1, -900}, {2, -1800}});
    run_.ListSelection = row.ticked;
    // Counting the first page as even makes it a left page, so pages 1 and 2 face each other and
    // page 2 is the one that moves.
    ASSERT_EQ(Run(kAlign, 1, 3, {{"firstPageEven", 1}, {"moveSubsequent", row.subsequent ? 1 : 0}}), 1);
    EXPECT_EQ(ListOf(1), (Staves{{1, -1000}, {2, -2000}})) << "the left page stands";
    EXPECT_EQ(ListOf(2), row.right);
  }
}

TEST_F(ScaleStaffPositionsTest, AlignSkipsASystemWithoutAFacingOne) {
  Score(3);
  Page(1, 1, 100);
  // Page 2 begins with system 3, so systems 1 and 2 share page 1. System 3 is the first on its
  // page and is matched with system 1: -900 / 0.8 = -1125, whatever its own -720 was.
  Page(2, 3, 80);
  List(1, {{1, -900}});
  List(2, {{1, -5000}});  // index 1 on its page: the facing page has no such system
  List(3, {{1, -720}});
  ASSERT_EQ(Run(kAlign, 1, 3, {{"firstPageEven", 1}}), 1);
  EXPECT_EQ(ListOf(1), (Staves{{1, -900}}));
  EXPECT_EQ(ListOf(2), (Staves{{1, -5000}}));
  EXPECT_EQ(ListOf(3), (Staves{{1, -1125}}));
}

}  // namespace
