// The staff-system commands through their seats: Fit Measures, Split Staff
// System, Join Two Staff Systems, Shift and Copy System Optimization. Every
// system has a staff list of its own here, so that each test sees where the
// optimizations went.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/hang_guard.h>
#include <testkit/score_builder.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/tool_seats.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "layout_fixture.h"
#include "menu_driver.h"
#include "model/staff_systems.h"
#include "saved_document.h"
#include "tools/layout/copy_system_optimization.h"
#include "tools/layout/fit_measures.h"
#include "tools/layout/shift_system_optimization.h"
#include "tools/layout/split_system.h"

namespace {

using Staves = std::vector<std::pair<int, int>>;

// The staff list of system n: staff 1 at -n and staff 2 at -100 x n.
Staves ListFor(int n) { return {{1, -n}, {2, -100 * n}}; }

class SystemToolsTest : public LayoutTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    LayoutTest::TearDown();
  }
  // `count` systems of `per` measures of width 100, each with its own list;
  // the host keeps them as they are.
  static void Optimized(int count, int per) {
    Document(std::vector<int>(static_cast<size_t>(count * per), 100));
    std::vector<Range> ranges;
    for (int n = 0; n < count; ++n) ranges.emplace_back(1 + n * per, 1 + (n + 1) * per);
    Systems(ranges);
    for (int n = 1; n <= count; ++n) List(n, ListFor(n));
    finale_standin::KeepLayoutStale(true);
  }
  // Which system's list each system holds now (0: none of them).
  static std::vector<int> ListOwners(int count) {
    std::vector<int> owners;
    for (int n = 1; n <= count; ++n) {
      const Staves list = ListOf(n);
      int owner = 0;
      for (int k = 1; k <= 99 && owner == 0; ++k)
        if (list == ListFor(k)) owner = k;
      owners.push_back(list.empty() ? 0 : owner);
    }
    return owners;
  }
  int Run(const ToolOptionRows& rows, const RowValues& changes = {}) { return RunTool(run_, rows, changes); }
  static std::vector<int> Lefts(int count) {
    std::vector<int> out;
    for (int n = 1; n <= count; ++n) out.push_back(SystemRecord(n).left);
    return out;
  }
};

// ---- Fit Measures ------------------------------------------------------------------------

TEST_F(SystemToolsTest, FitMeasuresWithTheRangeTypedInAsksForNoRegion) {
  Optimized(3, 4);
  finale_standin::KeepLayoutStale(false);
  finale_standin::SetLayoutGeometry({100000, 4});
  // Nothing selected: with field 0 on the dispatch would ask its question.
  ASSERT_EQ(Run(FitMeasuresOptionRows(),
                {{"useSelection", 0}, {"firstMeasure", 3}, {"lastMeasure", 10}, {"systemCount", 3}}),
            1);
  EXPECT_TRUE(boxes_.empty()) << "no region question";
  EXPECT_EQ(StoredSystems(), (std::vector<Range>{{1, 3}, {3, 6}, {6, 8}, {8, 11}, {11, 13}}));
  // The pieces split off the third system took its list, and the system
  // after the range kept it.
  EXPECT_EQ(ListOwners(5), (std::vector<int>{1, 2, 3, 3, 3}));
}

TEST_F(SystemToolsTest, FitMeasuresReportsAFailedFit) {
  Optimized(2, 3);
  Select(1, 0, 3, kEndOfMeasure, 1, 2);
  Defaults(kUtilityFitMeasures);
  ASSERT_TRUE(SetRows(run_.OptionValues, FitMeasuresOptionRows(), {{"systemCount", 5}}));  // 3 measures into 5 systems
  EREGION region = finale_standin::Selection();
  Host._SelRegion = region;
  Host.PSelRegion = &Host._SelRegion;
  const ToolSeat seat = FitMeasuresSeat();
  EXPECT_FALSE(seat.run(run_, 1)) << "the fit failed, and the run says so";
  EXPECT_EQ(AlertTexts(), (std::vector<std::u16string>{
                              u"Error: the amount of systems does not seem appropriate for the number of measures."}));
  EXPECT_EQ(seat.regionNotAsked(run_.OptionValues), false);
}

// A list that holds its lock writes leaves the measure locks, once written,
// exactly as locking every time would: a lock asked for again, one inside a
// group, over one or beside one, over locks the document held before.
TEST_F(SystemToolsTest, HeldLocksEndAsLockingEveryTimeWould) {
  struct Step {
    int system;
    int16_t start;
    int16_t end;
    bool lock;
  };
  const std::vector<Step> steps = {
      {1, 1, 5, true}, {2, 5, 9, true}, {1, 1, 5, true},   // again: as it stands
      {1, 1, 3, true}, {2, 3, 9, true},                    // the border moves back
      {1, 1, 5, true}, {2, 5, 9, true},                    // and forward over the lock at 3
      {2, 5, 9, false}, {2, 5, 9, true},                   // unlocked and locked again
      {1, 1, 9, true}, {2, 5, 9, true}, {1, 1, 9, true},   // a lock inside a known group
  };
  auto locks = [] {
    std::vector<std::pair<int, int>> out;
    for (int m = 1; m <= 12; ++m) {
      const std::optional<std::vector<uint8_t>> record =
          finale_standin::GetRecord(kTagMeasureLock, finale_standin::OtherKey(static_cast<uint16_t>(m)));
      if (!record) continue;
      EDTMeasureLock lock{};
      std::memcpy(&lock, record->data(), std::min(record->size(), sizeof lock));
      out.emplace_back(m, lock.endMeasure);
    }
    return out;
  };
  std::vector<std::vector<std::pair<int, int>>> afterEachStep[2];
  for (const bool keep : {false, true}) {
    Optimized(3, 4);
    // Locks the document holds before: one inside the first system, one on
    // a measure the steps lock over, one after them.
    for (const auto& [measure, end] : {std::pair<uint16_t, int16_t>{2, 4}, {6, 8}, {11, 13}}) {
      EDTMeasureLock lock{};
      lock.endMeasure = end;
      std::vector<uint8_t> bytes(sizeof lock);
      std::memcpy(bytes.data(), &lock, sizeof lock);
      finale_standin::PutRecord(kTagMeasureLock, finale_standin::OtherKey(measure), bytes);
    }
    TStaffSystems systems;
    systems.HoldWrites(keep);
    for (const Step& step : steps) {
      EDTStaffSystemSpec2005& spec = systems.Systems[static_cast<size_t>(step.system - 1)];
      spec.startMeasure = step.start;
      spec.endMeasure = step.end;
      ASSERT_TRUE(systems.AdjustFitMeasures(step.system, step.lock));
      systems.WriteHeld();
      afterEachStep[keep ? 1 : 0].push_back(locks());
    }
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i + 1);
    EXPECT_EQ(afterEachStep[1][i], afterEachStep[0][i]);
  }
}

// ---- Split Staff System ------------------------------------------------------------------

TEST_F(SystemToolsTest, SplitCutsWhereTheSelectionSays) {
  struct Row {
    const char* name;
    int from, to, count;
    std::vector<Range> expected;
  };
  const std::vector<Row> rows = {
      {"9 into 3", 2, 3, 3, {{1, 4}, {4, 7}, {7, 10}, {10, 19}}},
      {"into 2 after a selection ending inside", 2, 3, 2, {{1, 4}, {4, 10}, {10, 19}}},
      {"into 2 after a selection ending at the system's end", 2, 9, 2, {{1, 5}, {5, 10}, {10, 19}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    Optimized(2, 9);
    Select(row.from, 0, row.to, kEndOfMeasure, 1, 2);
    Host._SelRegion = finale_standin::Selection();
    Host.PSelRegion = &Host._SelRegion;
    TStaffSystems systems;
    ASSERT_TRUE(SplitSystem(run_, row.count, systems, false));
    EXPECT_EQ(StoredSystems(), row.expected);
    const int pieces = row.count;
    std::vector<int> owners(static_cast<size_t>(pieces), 1);
    owners.push_back(2);  // the system that followed, shifted along
    EXPECT_EQ(ListOwners(pieces + 1), owners);
    std::vector<int> lefts(static_cast<size_t>(pieces), 20);
    lefts[0] = 10;  // the first piece keeps its margins, the others take the next system's
    lefts.push_back(20);
    EXPECT_EQ(Lefts(pieces + 1), lefts);
  }
}

TEST_F(SystemToolsTest, SplitThroughItsSeatBalancesAndLocksThePieces) {
  Optimized(2, 9);
  Select(2, 0, 3, kEndOfMeasure, 1, 2);
  ASSERT_EQ(Run(SplitSystemOptionRows(), {{"count", 3}}), 1);
  EXPECT_EQ(StoredSystems(), (std::vector<Range>{{1, 4}, {4, 7}, {7, 10}, {10, 19}}));
  EXPECT_EQ(Locks(18), (std::vector<Range>{{1, 4}, {4, 7}, {7, 10}}));
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Split Staff System");
}

TEST_F(SystemToolsTest, SplitRefusals) {
  struct Row {
    const char* name;
    int per;
    int from, to, count;
    std::u16string message;
  };
  const std::vector<Row> rows = {
      {"a selection over two systems", 3, 2, 5, 2, u"Please select a measure or measures from exactly one system"},
      {"a system of one measure", 1, 1, 1, 2, u"Cannot split this system"},
      {"more systems than measures", 3, 1, 1, 4, u"Number of systems specified is too high"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    Optimized(2, row.per);
    const std::vector<Range> before = StoredSystems();
    Select(row.from, 0, row.to, kEndOfMeasure, 1, 2);
    boxes_.clear();
    AnswerBox(u"OkBtn");
    Run(SplitSystemOptionRows(), {{"count", row.count}});
    EXPECT_EQ(boxes_, (std::vector<std::u16string>{row.message}));
    EXPECT_EQ(StoredSystems(), before);
    EXPECT_EQ(ListOwners(2), (std::vector<int>{1, 2}));
  }
}

TEST_F(SystemToolsTest, ACancelWhileShiftingOptimizationsFailsTheSplit) {
  Optimized(3, 4);
  Select(1, 0, 1, kEndOfMeasure, 1, 2);
  finale_standin::CancelMassEditAtProgressCall(1);
  Defaults(kUtilitySplitStaffSystem);
  Host._SelRegion = finale_standin::Selection();
  Host.PSelRegion = &Host._SelRegion;
  TStaffSystems systems;
  EXPECT_FALSE(SplitSystem(run_, 2, systems, true));
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
}

// From the menu, a cancel while shifting the optimizations leaves "Canceled."
// in the dialog's caption; the split already made stays, as one undo step
// that Ctrl+Z takes back.
TEST_F(SystemToolsTest, ACancelFromTheMenuSaysCanceled) {
  Optimized(3, 4);
  const auto before = StoredSystems();
  Select(1, 0, 1, kEndOfMeasure, 1, 2);
  StartPluginIn(finale_standin::Language::English);
  finale_standin::CancelMassEditAtProgressCall(1);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Split Staff System..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  SetText(*dialog, RowField(SplitSystemOptionRows(), "count"), u"2");
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(dialog->Caption(), UnicodeString(u"Canceled."));
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
  EXPECT_EQ(StoredSystems(), (std::vector<Range>{{1, 2}, {2, 5}, {5, 9}, {9, 13}}));
  ASSERT_EQ(finale_standin::UndoSteps().size(), 1u);
  EXPECT_EQ(finale_standin::UndoSteps().front(), u"QD Split Staff System");
  SetFocus(finale_standin::MainWindow());
  TypeKey('Z', VK_CONTROL);
  EXPECT_EQ(StoredSystems(), before);
}

// ---- Join Two Staff Systems --------------------------------------------------------------

TEST_F(SystemToolsTest, JoinTwoNeighbours) {
  struct Row {
    const char* name;
    int from, to;
    std::vector<Range> expected;  // empty: refused
    std::vector<int> owners;
  };
  const std::vector<Row> rows = {
      {"systems 2 and 3", 4, 7, {{1, 4}, {4, 10}, {10, 13}, {13, 16}, {16, 19}}, {1, 2, 4, 5, 6}},
      {"the last two", 13, 18, {{1, 4}, {4, 7}, {7, 10}, {10, 13}, {13, 19}}, {1, 2, 3, 4, 5}},
      {"systems 4 and 6", 10, 18, {}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    Optimized(6, 3);
    Select(row.from, 0, row.to, kEndOfMeasure, 1, 2);
    boxes_.clear();
    if (row.expected.empty()) AnswerBox(u"OkBtn");
    Run(ToolOptionRows{kUtilityJoinStaffSystems, {}});
    if (row.expected.empty()) {
      EXPECT_EQ(boxes_, (std::vector<std::u16string>{u"Please select measures from exactly two systems"}));
      EXPECT_EQ(StoredSystems().size(), 6u);
    } else {
      EXPECT_EQ(StoredSystems(), row.expected) << "the sixth system's record is gone";
      EXPECT_TRUE(ListOf(6).empty()) << "so is the sixth system's staff list";
    }
    EXPECT_EQ(ListOwners(static_cast<int>(row.owners.size())), row.owners);
  }
}

// A score of the most measures a score holds, 32767 of 400 EVPU, which systems
// of 1200 EVPU (the layout's and the default width) take three at a time:
// measure 32767 stands alone in the last system. As its text, opening laid
// out or without systems; built once.
const std::string& MostMeasuresText(bool laidOut) {
  static const std::array<std::string, 2> texts = [] {
    scoredoc::ScoreDocument doc = testkit::ScoreBuilder().Measures(INT16_MAX).Width(400).Staff("Flute").Document();
    std::array<std::string, 2> made;
    made[0] = scoredoc::WriteScoreDocument(doc);
    doc.layout = scoredoc::Layout{.systemWidth = 1200, .systemsPerPage = 4};
    made[1] = scoredoc::WriteScoreDocument(doc);
    return made;
  }();
  return texts[laidOut ? 1 : 0];
}

// Systems told as how many systems of three measures from measure 1 lead
// them, and the systems after those, the last always among them: a failure
// shows where they differ.
using SystemsOfThreeThen = std::pair<int, std::vector<Range>>;
SystemsOfThreeThen Described(const std::vector<Range>& systems) {
  int ofThree = 0;
  while (static_cast<size_t>(ofThree) + 1 < systems.size() &&
         systems[static_cast<size_t>(ofThree)] == Range{3 * ofThree + 1, 3 * ofThree + 4})
    ++ofThree;
  return {ofThree, std::vector<Range>(systems.begin() + ofThree, systems.end())};
}

// The layout commands from their menu items on the last measures of that
// score, opened laid out or without systems (a command lays it out first):
// Join Two Staff Systems on measures 32766-32767, and Fit Measures putting
// 32760-32767 into two systems in its dialog. Each returns and leaves its
// systems locked, the last one ending at 32767 (the end after the last
// measure a score can hold, which the 16-bit field cannot say), without an
// alert. Each is one undo step, which Ctrl+Z takes back and Ctrl+Y does
// again; saved and opened, the document holds the systems it made.
TEST_F(SystemToolsTest, LayoutCommandsReachTheLastMeasureAScoreCanHold) {
  struct Row {
    const char* what;
    bool opensLaidOut;
    int first;                      // measures first..32767 are selected
    const char16_t* item;
    const char16_t* systems;        // typed into the options dialog before "Go"; null: no dialog
    const char16_t* step;           // the undo step's name
    SystemsOfThreeThen after;
    std::vector<Range> locks;
  };
  const Row rows[] = {
      {"Join, opened without systems", false, 32766, u"QD &Join Two Staff Systems", nullptr, u"QD Join Two Staff Systems",
       {10921, {{32764, 32767}}}, {{32764, 32767}}},
      {"Join, opened laid out", true, 32766, u"QD &Join Two Staff Systems", nullptr, u"QD Join Two Staff Systems",
       {10921, {{32764, 32767}}}, {{32764, 32767}}},
      {"Fit Measures into two systems", true, 32760, u"QD &Fit Measures...", u"2", u"QD Fit Measures",
       {10919, {{32758, 32760}, {32760, 32764}, {32764, 32767}}},
       {{32758, 32760}, {32760, 32764}, {32764, 32767}}},
  };
  const SystemsOfThreeThen laidOut{10922, {{32767, 32767}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const testkit::HangGuard guard(row.what, 300);
    finale_standin::Reset();
    OpenDocumentText(MostMeasuresText(row.opensLaidOut), "long.json");
    const std::vector<Range> before = StoredSystems();
    ASSERT_EQ(Described(before), row.opensLaidOut ? laidOut : SystemsOfThreeThen{});
    Select(row.first, 0, 32767, kEndOfMeasure, 1, 1);
    StartPluginIn(finale_standin::Language::English);
    ASSERT_TRUE(ChooseMenuItem(row.item));
    if (row.systems != nullptr) {
      TDActOpt* dialog = ModelessOptionsDialog();
      ASSERT_NE(dialog, nullptr);
      SetText(*dialog, RowField(FitMeasuresOptionRows(), "systemCount"), row.systems);
      ClickButton(*dialog, u"Go");
    }
    const auto expectMade = [&] {
      EXPECT_EQ(Described(StoredSystems()), row.after);
      EXPECT_EQ(Locks(INT16_MAX), row.locks);
    };
    expectMade();
    EXPECT_EQ(AlertTexts(), std::vector<std::u16string>{});
    EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{row.step});
    SetFocus(finale_standin::MainWindow());
    TypeKey('Z', VK_CONTROL);
    EXPECT_EQ(Described(StoredSystems()), Described(before)) << "undone";
    EXPECT_EQ(Locks(INT16_MAX), std::vector<Range>{}) << "undone";
    TypeKey('Y', VK_CONTROL);
    ExpectTheSameOnceSavedAndOpened(expectMade);
    StopPluginAndDialogs();
  }
}

// ---- Shift System Optimization -----------------------------------------------------------

TEST_F(SystemToolsTest, ShiftMovesTheOptimizationsFromTheSelectedSystem) {
  struct Row {
    const char* name;
    int system, distance;
    bool properties;
    std::vector<int> owners;  // empty: refused
    std::vector<int> lefts;
    const char16_t* message;
  };
  const std::vector<Row> rows = {
      {"+1 from 3", 3, 1, true, {1, 2, 3, 3, 4, 5, 6, 7, 8, 9}, {10, 20, 30, 30, 40, 50, 60, 70, 80, 90}, nullptr},
      {"-2 from 5", 5, -2, true, {1, 2, 5, 6, 7, 8, 9, 10, 9, 10}, {10, 20, 50, 60, 70, 80, 90, 100, 90, 100}, nullptr},
      {"+1 from 3 without the properties", 3, 1, false, {1, 2, 3, 3, 4, 5, 6, 7, 8, 9},
       {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, nullptr},
      {"-5 from 3", 3, -5, true, {}, {}, u"That would be beyond the beginning of the file."},
      {"+8 from 3, past the end", 3, 8, true, {}, {}, u"That would be beyond the end of the file."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    Optimized(10, 2);
    const int first = 1 + (row.system - 1) * 2;
    Select(first, 0, first, kEndOfMeasure, 1, 2);
    boxes_.clear();
    if (row.message != nullptr) AnswerBox(u"OkBtn");
    Run(ShiftSystemOptimizationOptionRows(), {{"distance", row.distance}, {"withProperties", row.properties ? 1 : 0}});
    if (row.message != nullptr) {
      EXPECT_EQ(boxes_, (std::vector<std::u16string>{row.message}));
      EXPECT_EQ(ListOwners(10), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
      continue;
    }
    EXPECT_EQ(ListOwners(10), row.owners);
    EXPECT_EQ(Lefts(10), row.lefts);
    EXPECT_EQ(StoredSystems()[3], (Range{7, 9})) << "the measures stay";
  }
}

// ---- Copy System Optimization ------------------------------------------------------------

TEST_F(SystemToolsTest, CopyOneSystemsListToARange) {
  struct Row {
    const char* name;
    int from, first, last;
    bool sameOnly, unoptimized;
    bool progressBar;
    std::vector<int> owners;  // of systems 1..12
    const char16_t* message;
  };
  // List 3 names as many staves as the source, one of them another; list 5 is empty.
  const std::vector<int> all = {1, 1, 3, 1, 0, 1, 1, 1, 1, 1, 1, 1};
  const std::vector<Row> rows = {
      {"1 to 2..999 of 12", 1, 2, 999, true, false, true, all, nullptr},
      {"without a progress bar", 1, 2, 999, true, false, false, all, nullptr},
      {"same staves only", 1, 2, 4, true, false, true, {1, 1, 3, 1, 0, 6, 7, 8, 9, 10, 11, 12}, nullptr},
      {"any staves", 1, 2, 4, false, false, true, {1, 1, 1, 1, 0, 6, 7, 8, 9, 10, 11, 12}, nullptr},
      {"unoptimized ones too", 1, 5, 5, true, true, true, {1, 2, 3, 4, 1, 6, 7, 8, 9, 10, 11, 12}, nullptr},
      {"FROM 13", 13, 2, 999, true, false, true, {}, u"Invalid FROM system specified."},
      {"FROM an unoptimized system", 5, 2, 999, true, false, true, {}, u"FROM system doesn't seem to be optimized."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    finale_standin::Reset();
    Optimized(12, 1);
    List(3, {{1, -3}, {3, -300}});  // as many staves, one of them not in the source
    List(5, {});                    // not optimized
    finale_standin::SetProgressBarAvailable(row.progressBar);
    boxes_.clear();
    if (row.message != nullptr) AnswerBox(u"OkBtn");
    Run(CopySystemOptimizationOptionRows(), {{"from", row.from},
                                             {"first", row.first},
                                             {"last", row.last},
                                             {"sameStavesOnly", row.sameOnly ? 1 : 0},
                                             {"unoptimizedToo", row.unoptimized ? 1 : 0}});
    if (row.message != nullptr) {
      EXPECT_EQ(boxes_, (std::vector<std::u16string>{row.message}));
      EXPECT_EQ(ListOf(2), ListFor(2));
      continue;
    }
    std::vector<int> owners = ListOwners(12);
    if (ListOf(3) == Staves{{1, -3}, {3, -300}}) owners[2] = 3;
    EXPECT_EQ(owners, row.owners);
    EXPECT_TRUE(ListOf(13).empty()) << "no list beyond the last system";
  }
}

TEST_F(SystemToolsTest, CopyFromSystemZeroCopiesTheGlobalList) {
  Optimized(3, 1);
  const Staves global = ListOf(0);
  ASSERT_FALSE(global.empty());
  ASSERT_EQ(Run(CopySystemOptimizationOptionRows(), {{"from", 0}, {"first", 2}, {"last", 3}, {"sameStavesOnly", 0}}),
            1);
  EXPECT_EQ(ListOf(1), ListFor(1));
  EXPECT_EQ(ListOf(2), global);
  EXPECT_EQ(ListOf(3), global);
}

}  // namespace
