// Special Measure Regions (utility 74) through its seat: where sections end,
// the measure-number regions that follow, and the model region it copies.
#include "tools/layout/special_measure_regions.h"

#include <gtest/gtest.h>

#include <finale_standin.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "forms/utility_ids.h"
#include "layout_fixture.h"
#include "menu_driver.h"

namespace {

// A region as (first measure, end measure, number of its first measure).
using Region = std::tuple<int, int, int>;

// Places one model region in a document, runs the tool over a range of measures and compares all
// measure-number regions left afterwards. The chosen options decide where sections end: at
// barlines, at backward repeats, every so many measures or at the end of the selection. Each
// section gets a closed region of one measure at its start, numbered one higher than the section
// before, and an open region after the last section keeps the model's end. The model, barlines and
// repeats have to be stored before Run, which selects the measures and passes the option changes
// to RunTool.
class SpecialMeasureRegionsTest : public LayoutTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    LayoutTest::TearDown();
  }
  static void Model(int number, int first, int end, int startNumber) {
    EDTMeasureNumberRegion region{};
    region.startMeasure = static_cast<int16_t>(first);
    region.endMeasure = static_cast<int16_t>(end);
    region.startNumber = static_cast<int16_t>(startNumber);
    // These two flag bits and the 9 below are there to be cleared: AClosedRegionIsMarkedAsSuch
    // expects 0x0080 and 0 in their place.
    region.flags = 0x0140;
    region.word84 = 9;
    Put(kTagMeasureNumberRegion, number, 0, region);
  }
  static void Barline(int measure, int style) {
    EDTMeasureSpec2014 spec{};
    ASSERT_TRUE(fx_loadmeasurespec(static_cast<short>(measure), spec));
    // The old style is masked out first, or its bits would mix with the new one. The shift binds
    // tighter than the |, so the style is moved into place before it is merged.
    spec.flags = static_cast<uint16_t>((spec.flags & ~kMeasureBarlineStyleMask) | style << kMeasureBarlineStyleShift);
    ASSERT_TRUE(fx_savemeasurespec(static_cast<short>(measure), spec));
  }
  static int BarlineOf(int measure) {
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(measure), spec);
    return (spec.flags & kMeasureBarlineStyleMask) >> kMeasureBarlineStyleShift;
  }
  // Every region of the document, in the order of their first measures.
  static std::vector<Region> Regions() {
    std::vector<Region> out;
    // Goes through every 16-bit number instead of stopping at the first gap, so no region is
    // missed however the numbers are spread. The sort then makes the result independent of the
    // numbers the tool picked.
    for (int n = 0; n < 0x10000; ++n) {
      EDTMeasureNumberRegion region{};
      if (Get(kTagMeasureNumberRegion, n, 0, region))
        out.emplace_back(region.startMeasure, region.endMeasure, region.startNumber);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  int Run(int from, int to, const RowValues& changes) {
    Select(from, 0, to, kEndOfMeasure, 1, 1);
    return RunTool(run_, SpecialMeasureRegionsOptionRows(), changes);
  }
};

TEST_F(SpecialMeasureRegionsTest, SectionsAndTheirRegions) {
  struct Row {
    const char* name;
    int measures, to;
    std::vector<int> finalBarlines;  // style 5
    int backwardRepeat;              // 0: none
    RowValues options;
    std::vector<Region> expected;
    std::vector<int> doubleBarlines;  // measures with style 2 afterwards
  };
  // Row one: sections end at 4, 8 and 12, so closed regions start at 1, 5 and 9 with numbers 7, 8
  // and 9, and the open one starts at 13 with 10. Measure 12 ends both a barline section and the
  // selection but counts once. In row three the barline at 4 and the repeat at 6 are switched off,
  // leaving the selection's end at 5. In row four the repeat at 6 counts and the selection's end
  // at 8 does not.
  const std::vector<Row> rows = {
      {"three exercises ending in final barlines", 12, 12, {4, 8, 12}, 0, {{"afterRepeats", 0}},
       {{1, 2, 7}, {5, 6, 8}, {9, 10, 9}, {13, 100, 10}}, {}},
      {"every 3 measures with double barlines", 9, 9, {}, 0,
       {{"afterBarlines", 0}, {"afterRepeats", 0}, {"every", 3}, {"doubleBarlines", 1}},
       {{1, 2, 7}, {4, 5, 8}, {7, 8, 9}, {10, 100, 10}}, {3, 6, 9}},
      {"after the selection alone", 8, 5, {4}, 6, {{"afterBarlines", 0}, {"afterRepeats", 0}},
       {{1, 2, 7}, {6, 100, 8}}, {}},
      {"after a backward repeat", 8, 8, {}, 6, {{"afterBarlines", 0}, {"afterSelection", 0}},
       {{1, 2, 7}, {7, 100, 8}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    Document(std::vector<int>(static_cast<size_t>(row.measures), 200));
    for (int m : row.finalBarlines) Barline(m, 5);
    if (row.backwardRepeat != 0) Put(kTagBackwardRepeat, row.backwardRepeat, 0, EDTBackwardRepeat{});
    Model(1, 1, 100, 7);
    ASSERT_EQ(Run(1, row.to, row.options), 1);
    EXPECT_EQ(Regions(), row.expected);
    for (int m : row.doubleBarlines) {
      SCOPED_TRACE(m);
      EXPECT_EQ(BarlineOf(m), 2);
    }
  }
}

TEST_F(SpecialMeasureRegionsTest, AClosedRegionIsMarkedAsSuch) {
  Document(std::vector<int>(4, 200));
  Model(1, 1, 100, 7);
  ASSERT_EQ(Run(1, 2, {}), 1);
  EDTMeasureNumberRegion region{};
  // The model's own record, number 1, is rewritten as the closed region of the first section, so
  // the changed flags are looked for there.
  ASSERT_TRUE(Get(kTagMeasureNumberRegion, 1, 0, region));
  EXPECT_EQ(region.flags, 0x0080) << "0x0040 and 0x0100 cleared, 0x0080 set";
  EXPECT_EQ(region.word10, 1);
  EXPECT_EQ(region.word84, 0);
}

TEST_F(SpecialMeasureRegionsTest, WithoutAModelRegionNothingChanges) {
  Document(std::vector<int>(6, 200));
  // The one region begins at measure 3, after the selection's first measure, so it does not cover
  // the place where the first section starts and cannot serve as a model.
  Model(1, 3, 6, 1);
  AnswerBox(u"OkBtn");
  Run(1, 5, {});
  EXPECT_EQ(boxes_, (std::vector<std::u16string>{u"No measure region found that could be used as a model"}));
  EXPECT_EQ(Regions(), (std::vector<Region>{{3, 6, 1}}));
}

// A model ending soon after the selection starts: once the next section would
// start after the model's end, no region is made that ends before it starts.
TEST_F(SpecialMeasureRegionsTest, NoRegionEndsBeforeItStarts) {
  Document(std::vector<int>(8, 200));
  // Sections of two measures start at 1, 3, 5 and 7, and the model ends at 3. A start at 3 is
  // still accepted and gives {3, 4}; a start at 5 lies past the model's end, so the series stops
  // after two regions.
  Model(1, 1, 3, 1);
  ASSERT_EQ(Run(1, 8, {{"afterBarlines", 0}, {"afterRepeats", 0}, {"every", 2}}), 1);
  for (const auto& [first, end, number] : Regions()) {
    SCOPED_TRACE(first);
    EXPECT_LE(first, end);
  }
  EXPECT_EQ(Regions(), (std::vector<Region>{{1, 2, 1}, {3, 4, 2}}));
}

}  // namespace
