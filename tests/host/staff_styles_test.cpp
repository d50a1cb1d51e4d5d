// Copying and clearing staff style assignments.
#include "host/staff_styles.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <utility>
#include <vector>

#include "frame/globals.h"
#include "host/fx_records.h"

namespace {

// Gives each test two staves of 40 measures and a fixed host version. The version sits in the
// global Host, so it is saved first and put back afterwards; otherwise the 1999 set by one test
// would leak into others.
class StaffStylesTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    savedVersion_ = Host.FinaleVersion;
    Host.FinaleVersion = 2025;
    testkit::ScoreBuilder().Measures(40).Staff("Violin").Staff("Viola").Build();
  }
  void TearDown() override {
    Host.FinaleVersion = savedVersion_;
    QdTest::TearDown();
  }
  // Appends one assignment, with the style number in the first reserved byte. A failing ASSERT
  // leaves just this helper, not the calling test.
  static void Add(int staff, int first, int last, uint8_t style) {
    EDTStaffStyleAssign a{};
    a.reserved0[0] = style;
    a.firstMeasure = static_cast<int16_t>(first);
    a.lastMeasure = static_cast<int16_t>(last);
    int cmper = staff;
    int inci = kNewInci;
    ASSERT_TRUE(fx_createother(kTagStaffStyleAssign, cmper, inci, &a, sizeof a));
  }
  // (style, first, last) of every assignment of the staff.
  static std::vector<std::vector<int>> Styles(int staff) {
    std::vector<std::vector<int>> out;
    EDTStaffStyleAssign a{};
    // Reads from index 0 up to the first failing load, so results come in stored order and a gap
    // would end the list early.
    for (int inci = 0; fx_loadother(kTagStaffStyleAssign, staff, inci, &a, sizeof a); ++inci)
      out.push_back({a.reserved0[0], a.firstMeasure, a.lastMeasure});
    return out;
  }

 private:
  int savedVersion_ = 0;
};

TEST_F(StaffStylesTest, CopyClipsToTheRangeAndReplacesOverlappingStylesWhole) {
  Add(1, 1, 20, 7);
  Add(1, 25, 30, 8);  // outside the range
  Add(2, 8, 30, 5);   // overlaps: deleted whole
  Add(2, 11, 12, 6);  // outside: kept

  CopyStaffStyles(1, 2, 5, 10);

  // Style 7 is cut from 1-20 to 5-10. Style 5 goes entirely, even its part from 11 to 30. The copy
  // stands last because it is created after the kept style 6.
  EXPECT_EQ(Styles(2), (std::vector<std::vector<int>>{{6, 11, 12}, {7, 5, 10}}));
  EXPECT_EQ(Styles(1).size(), 2u);
}

TEST_F(StaffStylesTest, ClearRemovesEveryOverlappingAssignment) {
  Add(1, 1, 4, 1);
  Add(1, 5, 5, 2);
  Add(1, 3, 9, 3);
  Add(1, 10, 12, 4);
  ClearStaffStylesRadically(1, 5, 9);
  // The neighbours ending at 4 and starting at 10 just miss the range 5-9. Style 3 overlaps it
  // from measure 3 on and goes whole.
  EXPECT_EQ(Styles(1), (std::vector<std::vector<int>>{{1, 1, 4}, {4, 10, 12}}));
}

TEST_F(StaffStylesTest, HostsBefore2000KeepTheirStyles) {
  Add(1, 1, 20, 7);
  Add(2, 8, 30, 5);
  // Set after the assignments exist, so that the version affects the copy alone: it neither
  // deletes nor adds.
  Host.FinaleVersion = 1999;
  CopyStaffStyles(1, 2, 5, 10);
  EXPECT_EQ(Styles(2), (std::vector<std::vector<int>>{{5, 8, 30}}));
}

}  // namespace
