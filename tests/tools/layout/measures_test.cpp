// TMeasures: the widths a system counts (a multimeasure rest once, at its
// first measure), balancing neighbouring systems, and fitting a measure range
// into a number of systems.
#include "tools/layout/measures.h"

#include <gtest/gtest.h>

#include <finale_standin.h>

#include <string>
#include <vector>

#include "layout_fixture.h"

namespace {

// Writes measure widths, rests and staff systems as records, lets a TStaffSystems and the
// TMeasures bound to it balance or refit them, and compares the outcome with ranges worked out by
// hand. TMeasures changes the list it was given by pointer, so results are read from that list,
// from the stored records and from the locks. The records have to be in place before the two
// objects are constructed, because widths and measure specs are loaded by then. Ranges are
// half-open: {1, 5} is measures 1 to 4. The last test asks the host's layout directly.
class MeasuresTest : public LayoutTest {
 protected:
  // Reads the list held in memory, while StoredSystems reads the host's records; comparing both
  // finds a change made in one place but not in the other.
  static std::vector<Range> Ranges(const TStaffSystems& systems) {
    std::vector<Range> out;
    for (const auto& s : systems.Systems) out.emplace_back(s.startMeasure, s.endMeasure);
    return out;
  }
};

TEST_F(MeasuresTest, AMultimeasureRestWeighsOnceAndMovesWhole) {
  Document(std::vector<int>(10, 100));
  Rest(5, 9, 300);
  Systems({{1, 9}, {9, 11}});
  TStaffSystems systems;
  TMeasures measures(&systems);
  ASSERT_EQ(measures.Widths.size(), 10u);
  EXPECT_EQ(measures.Specs.size(), 10u);
  // Widths counts from 0, so offsets 4 to 7 are measures 5 to 8. The rest's 300 replaces their
  // four widths of 100 and sits on its first measure.
  EXPECT_EQ((std::vector<int>(measures.Widths.begin() + 4, measures.Widths.begin() + 8)),
            (std::vector<int>{300, 0, 0, 0}));
  // Offsets 3 to 8 are measures 4 to 9. Measure 5 carries the rest's width and is not marked; 6 to
  // 8 are marked, being the ones a system must not begin with.
  EXPECT_EQ((std::vector<bool>(measures.InMultimeasureRest.begin() + 3, measures.InMultimeasureRest.begin() + 9)),
            (std::vector<bool>{false, false, true, true, true, false}));
  // Four measures of 100 plus the rest's 300. The two further arguments shift the system's start
  // and end, so the -1 in the next call takes in measure 8, which weighs 0.
  EXPECT_EQ(measures.AddMeasureWidths(1, 0, 0), 700);
  EXPECT_EQ(measures.AddMeasureWidths(2, -1, 0), 200) << "the rest's last measure alone weighs nothing";
  EXPECT_EQ(measures.AddMeasureWidths(2, 0, 5), 200) << "measures past the end add nothing";

  // 700 against 200: the rest goes to the second system as one piece.
  EXPECT_TRUE(measures.RedistributeMeasures(1, 2, true, false));
  // Handing over measures 5 to 8 turns 700 and 200 into 400 and 500; breaking inside the rest
  // would leave a system starting on a measure without width.
  EXPECT_EQ(Ranges(systems), (std::vector<Range>{{1, 5}, {5, 11}}));
  EXPECT_EQ(StoredSystems(), (std::vector<Range>{{1, 5}, {5, 11}}));
  EXPECT_EQ(Locks(10), (std::vector<Range>{{1, 5}, {5, 11}}));
}

TEST_F(MeasuresTest, BalancingOneSystemOnlyLocksIt) {
  Document(std::vector<int>(8, 100));
  Systems({{1, 3}, {3, 9}});
  TStaffSystems systems;
  TMeasures measures(&systems);
  // With first and last system the same there is no neighbour to trade measures with, so the
  // result is false, yet the lock over measures 3 to 8 is still written.
  EXPECT_FALSE(measures.RedistributeMeasures(2, 2, true, true));
  EXPECT_EQ(Ranges(systems), (std::vector<Range>{{1, 3}, {3, 9}}));
  EXPECT_EQ(Locks(8), (std::vector<Range>{{3, 9}}));
  EXPECT_TRUE(finale_standin::MassEdits().empty()) << "no progress bar for a lock";
}

TEST_F(MeasuresTest, APassRepeatingAnEarlierOneEndsTheBalancing) {
  // Moving measure 2 back and forth between the first two systems: the third
  // pass repeats the first and ends the run instead of twenty passes.
  Document({200, 50, 200, 200});
  // The first two systems weigh 250 and 200, and with measure 2 moved 200 and 250. The difference
  // is 50 either way, so without a check for repeats the passes would swap for ever between the
  // two. Three passes end with measure 2 in the second system.
  Systems({{1, 3}, {3, 4}, {4, 5}});
  TStaffSystems systems;
  TMeasures measures(&systems);
  EXPECT_TRUE(measures.RedistributeMeasures(1, 3, true, false));
  EXPECT_EQ(measures.Passes(), 3);
  EXPECT_EQ(Ranges(systems), (std::vector<Range>{{1, 2}, {2, 4}, {4, 5}}));
}

TEST_F(MeasuresTest, BalancingReportsProgressAndStopsOnCancel) {
  Document({200, 50, 200, 200});
  Systems({{1, 3}, {3, 4}, {4, 5}});
  // Has to be set before the run: the first progress call then reports the cancel, and the systems
  // must come out as they went in.
  finale_standin::CancelMassEditAtProgressCall(1);
  TStaffSystems systems;
  TMeasures measures(&systems);
  EXPECT_FALSE(measures.RedistributeMeasures(1, 3, true, true));
  EXPECT_EQ(Ranges(systems), (std::vector<Range>{{1, 3}, {3, 4}, {4, 5}}));
  ASSERT_EQ(finale_standin::MassEdits().size(), 1u);
  EXPECT_TRUE(finale_standin::MassEdits()[0].endedCancelled);
}

TEST_F(MeasuresTest, FittingARangeIntoSystems) {
  struct Row {
    const char* name;
    std::vector<int> widths;
    std::vector<Range> systems;
    uint16_t beginsSystemAt;  // 0: no measure begins a system of its own
    int first, last, count;
    bool result;
    std::vector<Range> expected;  // the list after the fit; empty: unchanged
    const char16_t* alert;
  };
  // Row one: eight measures into three systems gives 3 + 2 + 3, and measures 1 to 2 and 11 to 12,
  // cut off from their old systems, form systems of their own, five in all. Row three: the break
  // at 6 splits ten measures into two halves of five, and each half gets two of the four systems.
  const std::vector<Row> rows = {
      {"3..10 into 3 of [1-4] [5-8] [9-12]", std::vector<int>(12, 100), {{1, 5}, {5, 9}, {9, 13}}, 0, 3, 10, 3,
       true, {{1, 3}, {3, 6}, {6, 8}, {8, 11}, {11, 13}}, nullptr},
      {"3 measures into 5 systems", std::vector<int>(6, 100), {{1, 4}, {4, 7}}, 0, 1, 3, 5, false, {}, 
       u"Error: the amount of systems does not seem appropriate for the number of measures."},
      {"a forced break at 6 gives 2 + 2", std::vector<int>(10, 100), {{1, 11}}, 6, 1, 10, 4, true,
       {{1, 4}, {4, 6}, {6, 8}, {8, 11}}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears what the row before left. Row one stores five systems and row three writes one, so
    // old records would otherwise be read as systems 2 to 5, and the earlier alert would still be
    // listed.
    finale_standin::Reset();
    Document(row.widths);
    // Room for far more than the 1200 that the widest row adds up to, so the stored breaks come
    // from the fit and not from a full line.
    finale_standin::SetLayoutGeometry({100000, 4});
    Systems(row.systems);
    if (row.beginsSystemAt != 0) {
      EDTMeasureSpec2014 spec{};
      // Loaded, changed and saved so that the measure's other fields survive, and done before
      // TMeasures is constructed, which reads the specs.
      ASSERT_TRUE(fx_loadmeasurespec(static_cast<short>(row.beginsSystemAt), spec));
      spec.flags |= kMeasureBeginsSystem;
      ASSERT_TRUE(fx_savemeasurespec(static_cast<short>(row.beginsSystemAt), spec));
    }
    TStaffSystems systems;
    TMeasures measures(&systems);
    EREGION doc{};
    doc.end.measure = static_cast<int16_t>(row.widths.size());
    EXPECT_EQ(measures.FitMeasures(row.first, row.last, row.count, &doc, false, true), row.result);
    if (!row.result) {
      EXPECT_EQ(AlertTexts(), (std::vector<std::u16string>{row.alert}));
      continue;
    }
    EXPECT_TRUE(AlertTexts().empty());
    EXPECT_EQ(Ranges(systems), row.expected);
    EXPECT_EQ(StoredSystems(), row.expected) << "laid out again as fitted";
  }
}

TEST_F(MeasuresTest, FittedSystemsAreLockedAndTheLayoutKeepsThem) {
  Document(std::vector<int>(12, 100));
  Systems({{1, 5}, {5, 9}, {9, 13}});
  TStaffSystems systems;
  TMeasures measures(&systems);
  EREGION doc{};
  doc.end.measure = 12;
  ASSERT_TRUE(measures.FitMeasures(3, 10, 3, &doc, false, false));
  // The systems around the fitted range may be locked too, so each fitted range is looked for
  // among the locks instead of comparing the whole list.
  const std::vector<Range> locks = Locks(12);
  for (const Range& fitted : {Range{3, 6}, Range{6, 8}, Range{8, 11}}) {
    SCOPED_TRACE(fitted.first);
    EXPECT_NE(std::find(locks.begin(), locks.end(), fitted), locks.end());
  }
  EXPECT_GE(finale_standin::LayoutRequests().size(), 1u);
}

// The host's layout as the fit relies on it: a rest is one unit, and a
// measure flagged to begin a system begins one.
TEST_F(MeasuresTest, TheHostNeverBreaksARestAndBreaksAtAFlaggedMeasure) {
  Document(std::vector<int>(10, 100));
  Rest(3, 7, 200);
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(9, spec));
  spec.flags |= kMeasureBeginsSystem;
  ASSERT_TRUE(fx_savemeasurespec(9, spec));
  // With room for 450, measures 1 and 2 and the rest take 400, and measure 7 would make it 500, so
  // the first break falls at 7. Measures 7 to 10 would fit in one system, but the flag on 9 starts
  // another.
  finale_standin::SetLayoutGeometry({450, 4});
  ASSERT_TRUE(FX_UpdateLayout(1, 0, kVersionCurrent));
  EXPECT_EQ(StoredSystems(), (std::vector<Range>{{1, 7}, {7, 9}, {9, 11}}));
}

}  // namespace
