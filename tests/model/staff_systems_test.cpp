// Staff systems (TStaffSystems) and pages (TPages) against the stand-in
// Finale, whose layout update lays measures out by their widths.
#include <gtest/gtest.h>

#include <finale_standin.h>

#include "model/instruments.h"
#include "model/pages.h"
#include "model/staff_systems.h"
#include <testkit/score_builder.h>
#include "model_fixture.h"

namespace {

using finale_standin::OtherKey;

// The end is exclusive: it is the first measure of the next system, so {1, 4} covers measures 1 to
// 3.
std::vector<std::pair<int, int>> Ranges(const TStaffSystems& systems) {
  std::vector<std::pair<int, int>> out;
  for (const auto& s : systems.Systems) out.emplace_back(s.startMeasure, s.endMeasure);
  return out;
}

// Alerts come in the order they were raised, so back() is the latest.
std::vector<std::u16string> AlertTexts() {
  std::vector<std::u16string> out;
  for (const auto& a : finale_standin::Alerts()) out.push_back(a.text);
  return out;
}

class StaffSystemsTest : public ModelTest {};

// Because ends are exclusive, measure 5 belongs to system 2, not system 1. Measures before the
// first system give 0, while those from 12 on, past the last system's end, are assigned to the
// last system.
TEST_F(StaffSystemsTest, SystemOfAMeasure) {
  AddMeasures(14);
  PutSystem(1, 3, 5);
  PutSystem(2, 5, 9);
  PutSystem(3, 9, 12);
  const TStaffSystems systems;
  ASSERT_EQ(systems.Count(), 3);
  struct Row {
    int measure;
    int system;
  };
  for (const Row row : {Row{1, 0}, Row{2, 0}, Row{3, 1}, Row{4, 1}, Row{5, 2}, Row{8, 2}, Row{9, 3}, Row{11, 3},
                        Row{12, 3}, Row{40, 3}}) {
    SCOPED_TRACE(row.measure);
    EXPECT_EQ(systems.GetSystemOfMeasure(row.measure), row.system);
  }
}

TEST_F(StaffSystemsTest, AnEmptyDocumentHasNoSystemForAnyMeasure) {
  const TStaffSystems systems;
  EXPECT_EQ(systems.Count(), 0);
  EXPECT_EQ(systems.GetSystemOfMeasure(1), 0);
}

// A system with the range 0 to 0 has not been laid out. Loading asks the host for one layout
// update and then reads all systems again, not just the stale one.
TEST_F(StaffSystemsTest, AStaleSystemCausesOneLayoutRefreshAndAFullReload) {
  // A line is 1000 wide and a page holds two systems. Measures of 300 therefore go three to a
  // system: 900 fits, 1200 does not.
  finale_standin::SetLayoutGeometry({1000, 2});
  AddMeasures(9, 300);  // three measures fit a system
  PutSystem(1, 1, 4);
  PutSystem(2, 0, 0);
  PutSystem(3, 7, 10);
  const TStaffSystems systems;
  EXPECT_EQ(finale_standin::LayoutUpdateCount(), 1);
  EXPECT_EQ(Ranges(systems), (std::vector<std::pair<int, int>>{{1, 4}, {4, 7}, {7, 10}}));
}

// Without a limit, loading would never end against a host that keeps returning the stale system.
// After the last attempt the system is kept as it is, with 0 to 0.
TEST_F(StaffSystemsTest, RefreshesAreBoundedWhenTheHostStaysStale) {
  // A Finale whose layout stays stale: the system stays stale.
  finale_standin::KeepLayoutStale(true);
  AddMeasures(6);
  PutSystem(1, 1, 4);
  PutSystem(2, 0, 0);
  PutSystem(3, 5, 7);
  const TStaffSystems systems;
  EXPECT_EQ(finale_standin::LayoutRequests().size(), static_cast<size_t>(TStaffSystems::kMaxLayoutRefreshes));
  EXPECT_EQ(Ranges(systems), (std::vector<std::pair<int, int>>{{1, 4}, {0, 0}, {5, 7}}));
}

// With 8 measures, measures 4 to 8 still lack a system, so only the flag prevents the request.
// With 3 measures, system 1 already covers them all, and the empty system after it is legitimate.
// In both cases the empty system stays in the list.
TEST_F(StaffSystemsTest, NoRefreshWhileAvoidedOrAfterTheLastMeasure) {
  struct Row {
    const char* name;
    bool avoid;
    int measures;
  };
  for (const Row row : {Row{"avoided", true, 8}, Row{"empty system after the last measure", false, 3}}) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    finale_standin::NewDocument(u"Stale");
    Host.GAvoidUpdateLayout = row.avoid;
    AddMeasures(row.measures);
    PutSystem(1, 1, 4);
    PutSystem(2, 0, 0);
    const TStaffSystems systems;
    EXPECT_TRUE(finale_standin::LayoutRequests().empty());
    EXPECT_EQ(systems.Count(), 2);
  }
}

// Four measures split three ways give 1, 1 and 2, the odd measure going to the last part. The old
// system 3 is pushed to number 5 with its range unchanged.
TEST_F(StaffSystemsTest, SplitIntoThreeCutsFromTheEnd) {
  AddMeasures(16);
  PutSystem(1, 1, 10);
  PutSystem(2, 10, 14);
  PutSystem(3, 14, 17);
  TStaffSystems systems;
  // A split measure of 0 lets the code choose the cuts.
  ASSERT_TRUE(systems.SplitSystem(2, 3, true, 0, false));
  EXPECT_EQ(Ranges(systems), (std::vector<std::pair<int, int>>{{1, 10}, {10, 11}, {11, 12}, {12, 14}, {14, 17}}));
  // Written back, with a lock on each new system's first measure.
  const TStaffSystems reloaded;
  EXPECT_EQ(Ranges(reloaded), Ranges(systems));
  struct Lock {
    uint16_t measure;
    int16_t end;
  };
  for (const Lock lock : {Lock{10, 11}, Lock{11, 12}, Lock{12, 14}}) {
    SCOPED_TRACE(lock.measure);
    EXPECT_EQ(Stored<EDTMeasureLock>(kTagMeasureLock, OtherKey(lock.measure)).endMeasure, lock.end);
  }
  // Measure 13 lies inside the last new system, and locks belong only on first measures.
  EXPECT_FALSE(finale_standin::GetRecord(kTagMeasureLock, OtherKey(13)).has_value());
}

// The split measure becomes the first measure of the second half. With 0 the midpoint is used: (1
// + 9) / 2 = 5 for system 1, and (9 + 13) / 2 = 11 for the last system, which has no successor to
// measure towards.
TEST_F(StaffSystemsTest, SplitIntoTwo) {
  struct Row {
    const char* name;
    int system;
    int splitMeasure;
    std::vector<std::pair<int, int>> ranges;
  };
  const Row rows[] = {
      {"given measure", 1, 3, {{1, 3}, {3, 9}, {9, 13}}},
      {"midpoint towards the next system", 1, 0, {{1, 5}, {5, 9}, {9, 13}}},
      {"last system: midpoint of its range", 2, 0, {{1, 9}, {9, 11}, {11, 13}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    finale_standin::NewDocument(u"Split");
    AddMeasures(12);
    PutSystem(1, 1, 9);
    PutSystem(2, 9, 13);
    TStaffSystems systems;
    ASSERT_TRUE(systems.SplitSystem(row.system, 2, true, row.splitMeasure, false));
    EXPECT_EQ(Ranges(systems), row.ranges);
  }
}

// The new system 2 takes its margins, 20 and 21, from the system that followed and is now number
// 3. The first half keeps its own left margin of 10.
TEST_F(StaffSystemsTest, SplitCopiesMarginsOfTheFollowingSystem) {
  AddMeasures(12);
  PutSystem(1, 1, 9);
  PutSystem(2, 9, 13);
  TStaffSystems systems;
  ASSERT_TRUE(systems.SplitSystem(1, 2, true, 5, true));
  EXPECT_EQ(System(2).left, 20);
  EXPECT_EQ(System(2).right, 21);
  EXPECT_EQ(System(1).left, 10);
}

// System 1 holds a single measure and cannot be divided; system 2 has four measures, too few for
// five systems. Both must be refused before anything is written, in the snapshot as well as in the
// records.
TEST_F(StaffSystemsTest, RefusedSplitsChangeNothing) {
  struct Row {
    int system;
    int count;
    std::u16string alert;
  };
  const Row rows[] = {
      {1, 2, u"Cannot split this system"},
      {2, 5, u"Number of systems specified is too high"},
  };
  AddMeasures(6);
  PutSystem(1, 1, 2);
  PutSystem(2, 2, 6);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.alert.begin(), row.alert.end()));
    const auto before = finale_standin::AllRecords().size();
    TStaffSystems systems;
    EXPECT_FALSE(systems.SplitSystem(row.system, row.count, false, 0, false));
    // Checked with ASSERT because back() on an empty vector is undefined. Alerts pile up over the
    // rows, so the latest one belongs to the current row.
    ASSERT_FALSE(finale_standin::Alerts().empty());
    EXPECT_EQ(finale_standin::Alerts().back().text, row.alert);
    EXPECT_EQ(Ranges(systems), (std::vector<std::pair<int, int>>{{1, 2}, {2, 6}}));
    EXPECT_EQ(finale_standin::AllRecords().size(), before);
  }
}

// Staff lists are stored by system number, so they must be renumbered along with the systems. The
// old list 2 has to reach number 3 before list 1 is copied onto number 2; in the reverse order
// staff 3 would be lost.
TEST_F(StaffSystemsTest, SplitMovesTheSystemsStaffLists) {
  AddMeasures(12);
  for (int i = 0; i < 3; ++i) finale_standin::AddStaff();
  PutSystem(1, 1, 9);
  PutSystem(2, 9, 13);
  PutStaffList(1, {{1, 0}, {2, -300}});
  PutStaffList(2, {{3, 0}});
  TStaffSystems systems;
  ASSERT_TRUE(systems.SplitSystem(1, 2, false, 5, false));
  EXPECT_EQ(finale_standin::GetStaffList(1), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(finale_standin::GetStaffList(2), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(finale_standin::GetStaffList(3), (std::vector<int16_t>{3}));
}

// Locking writes one record on the system's first measure, holding its exclusive end. Unlocking
// clears every measure in the range, since stray locks can sit on inner measures.
TEST_F(StaffSystemsTest, LockingMeasures) {
  AddMeasures(8);
  PutSystem(1, 1, 2);
  PutSystem(2, 2, 6);
  PutSystem(3, 7, 6);  // an invalid range
  EDTMeasureLock lock{};
  lock.endMeasure = 5;
  // Measures 3 and 4 lie inside system 2, which covers 2 to 5. Measure 7 lies beyond it, so its
  // lock must survive the unlocking.
  for (uint16_t m : {3, 4, 7}) finale_standin::PutRecord(kTagMeasureLock, OtherKey(m), Bytes(lock));
  TStaffSystems systems;

  EXPECT_TRUE(systems.AdjustFitMeasures(1, true));
  EXPECT_EQ(Stored<EDTMeasureLock>(kTagMeasureLock, OtherKey(1)).endMeasure, 2);

  EXPECT_TRUE(systems.AdjustFitMeasures(2, false));
  EXPECT_FALSE(finale_standin::GetRecord(kTagMeasureLock, OtherKey(3)).has_value());
  EXPECT_FALSE(finale_standin::GetRecord(kTagMeasureLock, OtherKey(4)).has_value());
  EXPECT_FALSE(finale_standin::GetRecord(kTagMeasureLock, OtherKey(2)).has_value());
  EXPECT_TRUE(finale_standin::GetRecord(kTagMeasureLock, OtherKey(7)).has_value());

  // The range starts at 7 and ends at 6. It must be reported and refused, not written as a lock
  // that ends before it begins.
  EXPECT_FALSE(systems.AdjustFitMeasures(3, true));
  EXPECT_EQ(AlertTexts().back(), u"Internal error: trying to lock invalid measure group.");
}

// Rests are left out and a chord counts once. System 1 gives 2 from the first layer of measure 1
// plus 1 for the two-note chord in the second layer of measure 2, so 3. System numbers 0 and 3 do
// not exist and give 0.
TEST_F(StaffSystemsTest, CountEntriesCountsNotesOfEveryLayer) {
  AddMeasures(4);
  const int16_t staff = finale_standin::AddStaff();
  PutSystem(1, 1, 3);
  PutSystem(2, 3, 5);
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  using finale_standin::MakeRest;
  finale_standin::SetCell(staff, 1, 0, {MakeEntry(1024, {MakeNote(0)}), MakeRest(1024), MakeEntry(2048, {MakeNote(2)})});
  finale_standin::SetCell(staff, 2, 1, {MakeEntry(4096, {MakeNote(4), MakeNote(6)})});
  finale_standin::SetCell(staff, 3, 0, {MakeEntry(4096, {MakeNote(1)})});
  const TStaffSystems systems;
  EXPECT_EQ(systems.CountEntries(0, 1, 1), 3);
  EXPECT_EQ(systems.CountEntries(0, 1, 2), 1);
  EXPECT_EQ(systems.CountEntries(0, 1, 3), 0);
  EXPECT_EQ(systems.CountEntries(0, 1, 0), 0);
}

// Measures 1 and 2 take 800, and a third would make 1200. Measure 3 cannot share a line with 900,
// nor measure 4 with the 200 after it. The lock keeps 5 and 6 together, and measure 7, at 1500
// wider than a line, still gets a system of its own. Five systems at two a page need three pages.
TEST_F(StaffSystemsTest, LayoutUpdateLaysMeasuresOutByWidth) {
  finale_standin::SetLayoutGeometry({1000, 2});
  for (int16_t width : {400, 400, 400, 900, 200, 200, 1500}) {
    finale_standin::MeasureSpec spec;
    spec.width = width;
    finale_standin::AddMeasure(spec);
  }
  EDTMeasureLock lock{};
  lock.endMeasure = 7;
  finale_standin::PutRecord(kTagMeasureLock, OtherKey(5), Bytes(lock));
  ASSERT_NE(FX_UpdateLayout(1, 0, kVersionCurrent), 0);
  const TStaffSystems systems;
  EXPECT_EQ(Ranges(systems), (std::vector<std::pair<int, int>>{{1, 3}, {3, 4}, {4, 5}, {5, 7}, {7, 8}}));
  const TPages pages;
  EXPECT_EQ(pages.Count(), 3);
  EXPECT_EQ(pages.GetPageOfSystem(5), 3);
}

// A page runs up to the first system of the next one, so first systems 1, 3 and 6 put system 5 on
// page 2, and the last page takes all that follow. A first system of 0 marks a page not laid out:
// the end of the page before it is then unknown, so only that page's first system can be placed
// with certainty.
TEST_F(StaffSystemsTest, PageOfASystem) {
  struct Row {
    const char* name;
    std::vector<int16_t> firstSystems;
    std::vector<std::pair<int, int>> systemToPage;
  };
  const Row rows[] = {
      {"regular", {1, 3, 6}, {{1, 1}, {2, 1}, {3, 2}, {5, 2}, {6, 3}, {9, 3}, {0, 0}}},
      {"followed by a page not laid out", {1, 0}, {{1, 1}, {2, 0}}},
      {"first page not laid out", {0, 4}, {{1, 0}, {4, 2}, {7, 2}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    finale_standin::NewDocument(u"Pages");
    for (size_t i = 0; i < row.firstSystems.size(); ++i) {
      EDTPageSpec spec{};
      spec.firstSystem = row.firstSystems[i];
      finale_standin::PutRecord(kTagPageSpec, OtherKey(static_cast<uint16_t>(i + 1)), Bytes(spec));
    }
    const TPages pages;
    ASSERT_EQ(pages.Count(), static_cast<int>(row.firstSystems.size()));
    for (const auto& [system, page] : row.systemToPage) {
      SCOPED_TRACE(system);
      EXPECT_EQ(pages.GetPageOfSystem(system), page);
    }
  }
}

// The list order 2, 1 puts the Cello, staff 2, in slot 1, so returning the lowest staff number
// would fail. Measure 50 is past the two existing measures and must still yield a staff.
TEST_F(StaffSystemsTest, TopVisibleStaffFallsBackToSlotOne) {
  testkit::ScoreBuilder().Measures(2).Staff("Violin").Staff("Cello").StaffList(0, {2, 1}).Build();
  EXPECT_EQ(GetTopVisibleInstInMeasure(1), 2);
  EXPECT_EQ(GetTopVisibleInstInMeasure(50), 2);
}

}  // namespace
