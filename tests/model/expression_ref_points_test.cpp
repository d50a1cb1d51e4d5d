// Reference points of measure expressions: the baselines of piece, staff and
// system, each placement mode, the years' definition layouts, and the
// note-based modes read from the stand-in's entry metrics.
#include "model/expression_ref_points.h"

#include <gtest/gtest.h>

#include <finale_standin.h>

#include <optional>
#include <vector>

#include "host/host_globals.h"
#include "model/staff_systems.h"
#include "model_fixture.h"

namespace {

namespace fs = finale_standin;

// Results are measured from this line, not from the system: the mode 4 row writes its value as
// (-300 - 72 + 6) - (-300) = -66, so the staff's place in the system cancels out.
constexpr int32_t kStaffTop = -300;  // staff 1's top line in its system

class ExpressionRefPointsTest : public ModelTest {
 protected:
  // Two measures in one system; staff 1 (treble) has a C major triad of
  // quarter notes at 0 and nothing after beat 2 in its layer 1.
  void SetUp() override {
    ModelTest::SetUp();
    AddMeasures(2);
    fs::AddStaff({u"Flute", u"", 0, 0});
    PutStaffList(0, {{1, kStaffTop}});
    PutSystem(1, 1, 3);
    // A quarter lasts 1024, so the chord fills 0 to 1023, the single note 1024 to 2047, and
    // nothing sounds from 2048 on. The chord's top note lies 72 below the top line and its bottom
    // note 120 below; the rows for modes 4 to 9 build on these two heights.
    fs::SetCell(1, 1, 0, {fs::MakeEntry(1024, {fs::MakeNote(0), fs::MakeNote(2), fs::MakeNote(4)}),
                          fs::MakeEntry(1024, {fs::MakeNote(1)})});
  }
  static void PutBaselines() {
    const int above[] = {10, 20, 30};  // piece, staff, system
    const int below[] = {-5, -10, -15};
    // The offsets differ by level, so a sum shows which levels were read: above, 10 + 20 = 30
    // without the system and 60 with it; below, -15 and -30.
    const std::pair<uint16_t, uint16_t> keys[] = {{0, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 3; ++i) {
      EDTBaseline b{};
      b.offset = above[i];
      fs::PutRecord(kTagBaselineAbove, fs::DetailKey(keys[i].first, keys[i].second), Bytes(b));
      b.offset = below[i];
      fs::PutRecord(kTagBaselineBelow, fs::DetailKey(keys[i].first, keys[i].second), Bytes(b));
    }
  }
  // Definition 1: placement mode at 24; the 2004 layout's offset at 26, the
  // baseline offset at 30 and the entry offset at 32 of the later layouts.
  static void PutPlacement(int mode, int offset2004, int baselineOffset, int entryOffset) {
    // One record carries the offsets of both layouts, so changing the year alone makes another
    // word count. The test below fills them with 7, 12 and 6, and the result tells which one was
    // used.
    std::vector<uint8_t> bytes(38, 0);
    sodt::SetWord(bytes.data(), 24, static_cast<int16_t>(mode));
    sodt::SetWord(bytes.data(), 26, static_cast<int16_t>(offset2004));
    sodt::SetWord(bytes.data(), 30, static_cast<int16_t>(baselineOffset));
    sodt::SetWord(bytes.data(), 32, static_cast<int16_t>(entryOffset));
    fs::PutRecord(kTagTextExpressionDef, fs::OtherKey(1), bytes);
  }
};

// Each expected value is written as the sum of its parts: the default height -48, the baselines,
// then the offset. Mode 0 in 2014 gives -48 + 60 + 12 = 24. Mode 8 expects that 24 although the
// stem box of mode 6 gives 18, and mode 9 expects -126 from the notehead box although the
// baselines below give -66.
TEST_F(ExpressionRefPointsTest, EachYearAndPlacementModeGivesItsReference) {
  struct Row {
    const char* what;
    int year;
    bool baselines;
    bool systems;
    int mode;
    int position;
    int expected;
    int32_t scale = 10000;
    bool hidden = false;
  } rows[] = {
      {"a 2003 host", 2003, true, true, 0, 0, 0},
      {"mode 0 without baseline records", 2014, false, true, 0, 0, -48 + 12},
      {"mode 0: piece, staff and system baselines", 2014, true, true, 0, 0, -48 + 60 + 12},
      {"mode 0 without staff systems: no system baseline", 2014, true, false, 0, 0, -48 + 30 + 12},
      {"mode 1: the baselines below", 2014, true, true, 1, 0, -48 - 30 + 12},
      {"mode 2: the baseline offset alone", 2014, true, true, 2, 0, 12},
      {"mode 3", 2014, true, true, 3, 0, 12},
      {"a mode above 9", 2014, true, true, 11, 0, 12},
      {"2006, mode 0: the offset at 26", 2006, true, true, 0, 0, -48 + 60 + 7},
      {"2006, mode 1", 2006, true, true, 1, 0, -48 - 30 + 7},
      {"2006, a note mode is only the offset", 2006, true, true, 4, 0, 7},
      {"2010 reads the 2009 layout", 2010, true, true, 0, 0, -48 + 60 + 12},
      {"mode 4: the top note and the entry offset", 2014, true, true, 4, 0, (kStaffTop - 72 + 6) - kStaffTop},
      {"2010: mode 4 as well", 2010, true, true, 4, 0, -66},
      {"mode 5: the bottom note", 2014, true, true, 5, 0, -120 + 6},
      {"mode 6: the top of the stem box", 2014, true, true, 6, 0, -72 + 84 + 6},
      {"mode 6 at half scale", 2014, true, true, 6, 0, -72 + 84 + 6, 5000},
      {"mode 7: the bottom of the notehead box", 2014, true, true, 7, 0, -120 - 12 + 6},
      {"mode 8: the baseline wins", 2014, true, true, 8, 0, -48 + 60 + 12},
      {"mode 9: the entry wins", 2014, true, true, 9, 0, -120 - 12 + 6},
      {"mode 8 where nothing sounds: the above baseline", 2014, true, true, 8, 3072, -48 + 60 + 12},
      {"mode 9 where nothing sounds: the below baseline", 2014, true, true, 9, 3072, -48 - 30 + 12},
      {"mode 4 where nothing sounds: the baseline offset", 2014, true, true, 4, 3072, 12},
      {"mode 4 inside the chord, not at its start", 2014, true, true, 4, 512, 12},
      {"mode 9 with the staff hidden in page view", 2014, true, true, 9, 0, -48 - 30 + 12, 10000, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Host.FinaleVersion = row.year;
    // The rows share one document, so stored baselines have to go first; otherwise the row without
    // baseline records would read those of the 2003 row before it.
    for (EXTAG tag : {kTagBaselineAbove, kTagBaselineBelow})
      for (auto key : {fs::DetailKey(0, 0), fs::DetailKey(0, 1), fs::DetailKey(1, 1)}) fs::DeleteRecord(tag, key);
    if (row.baselines) PutBaselines();
    PutPlacement(row.mode, 7, 12, 6);
    // Set in every row, because a scale left at 5000 would carry over to the next. Mode 6 expects
    // 18 at either scale, so the reference point must not depend on it.
    fs::SetMetricsScale(row.scale);
    fs::SetStaffHiddenInPageView(1, row.hidden);
    const TStaffSystems systems;
    EXPECT_EQ(GetScoreExpressionVerticalRefPoint(1, 1, row.position, 1, row.systems ? &systems : nullptr),
              row.expected);
    TRefPointReader reader(row.systems ? &systems : nullptr);
    EXPECT_EQ(reader.Of(1, 1, row.position, 1), row.expected) << "read once for a walk";
    EXPECT_EQ(reader.Of(1, 1, row.position, 1), row.expected) << "and again from what it kept";
  }
}

// A walk's reader keeps each definition's placement and each staff's
// baselines per system: a measure of the next system takes that system's
// baselines, another definition its own placement, a missing one 0.
TEST_F(ExpressionRefPointsTest, AWalksReaderKeepsBaselinesBySystemAndPlacementsByDefinition) {
  AddMeasures(1);
  PutSystem(1, 1, 3);
  PutSystem(2, 3, 4);
  PutBaselines();
  EDTBaseline second{};
  second.offset = 100;
  fs::PutRecord(kTagBaselineAbove, fs::DetailKey(2, 1), Bytes(second));
  PutPlacement(0, 7, 12, 6);
  std::vector<uint8_t> below(38, 0);
  sodt::SetWord(below.data(), 24, 1);
  sodt::SetWord(below.data(), 30, -4);
  fs::PutRecord(kTagTextExpressionDef, fs::OtherKey(2), below);
  const TStaffSystems systems;
  TRefPointReader reader(&systems);
  // The rows go from system 1 to system 2 and back, so a baseline kept for the wrong system shows
  // up. System 2 has its own 100 above, giving 10 + 20 + 100 = 130, but no record below, so
  // definition 2 gets just -5 - 10 = -15 there.
  struct Row {
    int measure, definition, expected;
  } rows[] = {{1, 1, -48 + 60 + 12}, {3, 1, -48 + 130 + 12}, {2, 1, -48 + 60 + 12},
              {3, 2, -48 - 15 - 4},  {1, 2, -48 - 30 - 4},   {1, 5, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "m" << row.measure << " definition " << row.definition);
    EXPECT_EQ(GetScoreExpressionVerticalRefPoint(1, row.measure, 0, row.definition, &systems), row.expected);
    EXPECT_EQ(reader.Of(1, row.measure, 0, row.definition), row.expected);
  }
}

TEST_F(ExpressionRefPointsTest, ADefinitionThatDoesNotLoadGivesZero) {
  PutBaselines();
  // The years take in both offset layouts. A missing definition gives a plain 0 in each, without
  // the -48 or the stored baselines.
  for (int year : {2006, 2010, 2014}) {
    SCOPED_TRACE(year);
    Host.FinaleVersion = year;
    EXPECT_EQ(GetScoreExpressionVerticalRefPoint(1, 1, 0, 5, nullptr), 0);
  }
}

TEST_F(ExpressionRefPointsTest, BaselinesAddToTheOutputsGiven) {
  PutBaselines();
  const TStaffSystems systems;
  // Starts at 1000 to show that the output is overwritten: the call leaves 60, not 1060. An output
  // the caller does not want is passed as null.
  int above = 1000;
  ReadExprBaselines(1, 1, &above, nullptr, &systems, false);
  EXPECT_EQ(above, 60) << "without the default, from 0";
  int below = 0;
  ReadExprBaselines(1, 2, nullptr, &below, &systems, true);
  EXPECT_EQ(below, -48 - 30);
  Host.FinaleVersion = 2003;
  ReadExprBaselines(1, 1, &above, &below, &systems, true);
  EXPECT_EQ(above, -48);
  EXPECT_EQ(below, -48);
}

TEST_F(ExpressionRefPointsTest, TheEntryAtAPositionComesFromTheShownLayers) {
  EXENTRY grace = fs::MakeEntry(256, {fs::MakeNote(0)}, kEntryGraceNote);
  // A grace note takes no time, so the half note after it also starts at 0 and is the entry
  // expected there.
  grace.actualDuration = 0;
  const std::vector<EXENTRY> layer2 = fs::SetCell(1, 2, 1, {grace, fs::MakeEntry(2048, {fs::MakeNote(3)})});
  const int32_t half = layer2[1].entryNumber;
  // An entry is found over its whole length: 1023 is still the chord, 1024 already the next note,
  // 2048 nothing. Placement mode 4 is stricter and at 512, inside the chord, falls back to the
  // baseline offset.
  struct Row {
    int measure, position;
    bool layer2Shown;
    int32_t entry;
  } rows[] = {
      {1, 0, true, fs::GetCell(1, 1, 0)[0].entryNumber},
      {1, 1023, true, fs::GetCell(1, 1, 0)[0].entryNumber},
      {1, 1024, true, fs::GetCell(1, 1, 0)[1].entryNumber},
      {1, 2048, true, 0},
      {2, 0, true, half},
      {2, 2047, true, half},
      {2, 0, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "m" << row.measure << " at " << row.position);
    fs::SetShowLayer(1, row.layer2Shown);
    EXPECT_EQ(EntryAtPosition(row.measure, 1, row.position), row.entry);
  }
}

}  // namespace
