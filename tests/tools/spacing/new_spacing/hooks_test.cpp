// New Spacing's entry hooks on real frames: the temporary tuplet that
// squeezes the last entries of a layer into what is left of the measure, and
// the second run that restores each entry from its change records.
#include "tools/spacing/new_spacing/hooks.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "host/fx_records.h"
#include "tools/spacing/new_spacing/walk.h"

namespace {

namespace fs = finale_standin;

constexpr int32_t kMeasure = 4096;
constexpr uint32_t kTieStart = 0x40000000;

struct Timing {
  int32_t position;
  int32_t actual;
  friend bool operator==(const Timing&, const Timing&) = default;
};

class NewSpacingHooksTest : public EngineTest {
 protected:
  // One 4/4 measure of one staff.
  static void Score(const std::string& music) {
    testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, music).Build();
  }

  static EXTGF2005a* Load() { return FX_LoadTGF(0, 1, 1, 0, 1, kVersionCurrent); }

  static std::vector<Timing> Timings() {
    std::vector<Timing> timings;
    for (const EXENTRY& e : fs::GetCell(1, 1, 0)) timings.push_back({e.position, e.actualDuration});
    return timings;
  }

  // The first run at every entry, as the walk calls it; the frame is saved
  // when a call changed it. The records go into the run's change list.
  bool FirstRun() {
    EXTGF2005a* frame = Load();
    EDTMeasureSpec2014 spec{};
    bool changed = false;
    for (int i = 0; i < frame->entryCount; ++i) {
      TNSPchanges change;
      if (HandleExtraNotes(frame->entries[i], frame, i, spec, kMeasure, change)) {
        changed = true;
        SpacingChanges(run_).Add(change);
      }
    }
    if (changed) FX_SaveTGF(frame, kVersionCurrent);
    FX_FreeTGF(frame, kVersionCurrent);
    return changed;
  }

  bool SecondRun() {
    EXTGF2005a* frame = Load();
    bool changed = false;
    for (int i = 0; i < frame->entryCount; ++i) changed = PostProcessor(run_, frame->entries[i]) || changed;
    if (changed) FX_SaveTGF(frame, kVersionCurrent);
    FX_FreeTGF(frame, kVersionCurrent);
    return changed;
  }

  static std::vector<EDTTuplet2005> Tuplets(int32_t entry) {
    std::vector<EDTTuplet2005> tuplets;
    for (short i = 0; i < 10; ++i) {
      EDTTuplet2005 t{};
      if (fx_loadtuplet(entry, i, t)) tuplets.push_back(t);
    }
    return tuplets;
  }
};

// A half note at 3072 that ends the layer crosses the barline: a = 2048,
// b = 1024. With a quarter behind it, a = 3072. The entries' positions and
// actual durations are squeezed and saved; the second run deletes the tuplet
// (option 16 on) and the first durations and positions come back.
TEST_F(NewSpacingHooksTest, EntriesOverflowingTheMeasureAreSqueezedAndRestored) {
  struct Row {
    const char* music;
    int32_t entry;  // the crossing entry
    EDTTuplet2005 tuplet;
    std::vector<Timing> squeezed;
    std::vector<Timing> first;
  } rows[] = {
      {"r/h. c5/h", 2, {1, 2048, 1, 1024, {}, 0, 0, {}, 0, 0, 0, {}}, {{0, 3072}, {3072, 1024}},
       {{0, 3072}, {3072, 2048}}},
      {"r/h. c5/h d5/q", 2, {3, 1024, 1, 1024, {}, 0, 0, {}, 0, 0, 0, {}},
       {{0, 3072}, {3072, 682}, {3754, 342}}, {{0, 3072}, {3072, 2048}, {5120, 1024}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.music);
    Score(row.music);
    ASSERT_TRUE(SetRows(run_.OptionValues, NewSpacingHookOptionRows(), {{"removeTuplets", 1}}));
    SpacingChanges(run_).Clear();
    ASSERT_TRUE(FirstRun());
    const auto tuplets = Tuplets(row.entry);
    ASSERT_EQ(tuplets.size(), 1u);
    EXPECT_EQ(tuplets[0].count, row.tuplet.count);
    EXPECT_EQ(tuplets[0].unit, row.tuplet.unit);
    EXPECT_EQ(tuplets[0].inTheTimeOf, row.tuplet.inTheTimeOf);
    EXPECT_EQ(tuplets[0].referenceUnit, row.tuplet.referenceUnit);
    EXPECT_EQ(Timings(), row.squeezed);
    ASSERT_EQ(SpacingChanges(run_).For(row.entry).size(), 1u);
    EXPECT_EQ(SpacingChanges(run_).For(row.entry)[0].tupletIndex, 1);
    EXPECT_NE(fs::GetCell(1, 1, 0)[1].flags & kEntryHasTuplets, 0u);

    // An entry inside a tuplet is never squeezed again.
    EXPECT_FALSE(FirstRun());
    EXPECT_EQ(Tuplets(row.entry).size(), 1u);

    EXPECT_TRUE(SecondRun());
    EXPECT_TRUE(Tuplets(row.entry).empty());
    EXPECT_EQ(fs::GetCell(1, 1, 0)[1].flags & kEntryHasTuplets, 0u);
    EXPECT_EQ(Timings(), row.first);
  }
}

TEST_F(NewSpacingHooksTest, OnlyAPlainEntryThatCrossesTheBarlineIsSqueezed) {
  struct Row {
    const char* what;
    const char* music;
  } rows[] = {
      {"ends on the barline", "r/h c5/h"},
      {"starts after the measure", "r/w c5/q"},
      {"inside a tuplet already", "r/h. 3:2(c5/h d5/h e5/h)"},
      {"32769 EDU to the layer's end: no tuplet record counts 32769 notes", "c5/32767 d5/2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Score(row.music);
    SpacingChanges(run_).Clear();
    const std::vector<Timing> before = Timings();
    EXPECT_FALSE(FirstRun());
    EXPECT_EQ(Timings(), before);
    EXPECT_TRUE(SpacingChanges(run_).Empty());
  }
}

// With option 16 off the temporary tuplet stays; the other recorded flags
// come back. A tie bit the first run set is cleared, also when the user took
// the tie away in between (it does not come back).
TEST_F(NewSpacingHooksTest, TheSecondRunRestoresTheRecordedFlags) {
  Score("c5/q d5/q e5/q f5/q");
  EDTTuplet2005 tuplet{};
  tuplet.count = 1;
  tuplet.unit = 1024;
  tuplet.inTheTimeOf = 1;
  tuplet.referenceUnit = 1024;
  ASSERT_TRUE(fx_savetuplet(1, 0, tuplet));
  TNSPchangeList& changes = SpacingChanges(run_);
  changes.Add({.entryNumber = 1, .lyricCleared = 1, .tupletIndex = 1});
  changes.Add({.entryNumber = 2, .hiddenCleared = 1, .graceSpacingSet = 1});
  changes.Add({.entryNumber = 3, .glissandoSet = 1});
  changes.Add({.entryNumber = 4, .glissandoSet = 1});
  changes.Add({.entryNumber = 0, .lyricCleared = 1});  // names no entry: not kept
  EXPECT_EQ(changes.For(0).size(), 0u);
  ASSERT_TRUE(SetRows(run_.OptionValues, NewSpacingHookOptionRows(), {{"removeTuplets", 0}}));

  EXTGF2005a* frame = Load();
  frame->entries[0].flags |= kEntryHasTuplets;
  frame->entries[1].flags2 |= kEntry2Ignore;
  frame->entries[2].notes[0].flags |= kTieStart;  // still set
  frame->entries[3].notes[0].flags &= ~kTieStart;  // taken away in between
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(PostProcessor(run_, frame->entries[i]));
  }
  EXPECT_NE(frame->entries[0].flags & kEntryHasLyrics, 0u);
  EXPECT_NE(frame->entries[0].flags & kEntryHasTuplets, 0u);
  EXPECT_EQ(Tuplets(1).size(), 1u);  // option 16 off: the tuplet stays
  EXPECT_NE(frame->entries[1].flags & kEntryHidden, 0u);
  EXPECT_EQ(frame->entries[1].flags2 & kEntry2Ignore, 0);
  EXPECT_EQ(frame->entries[2].notes[0].flags & kTieStart, 0u);
  EXPECT_EQ(frame->entries[3].notes[0].flags & kTieStart, 0u);
  FX_FreeTGF(frame, kVersionCurrent);

  // Without records nothing changes.
  changes.Clear();
  frame = Load();
  EXPECT_FALSE(PostProcessor(run_, frame->entries[0]));
  FX_FreeTGF(frame, kVersionCurrent);
}

// The records the first run keeps are found by entry number, each entry's in
// the order added, whether the numbers lie close together (found through a
// table) or far apart (found by halving), and also after more are added.
TEST(NewSpacingChangeListTest, FindsEachEntrysRecordsInTheOrderAdded) {
  struct Row {
    const char* name;
    std::vector<int32_t> numbers;  // in the order added; a repeat is a second record
    std::vector<int32_t> absent;
  };
  const Row rows[] = {
      {"close together", {12, 10, 14, 10, 11}, {-1, 0, 9, 13, 15, 1000}},
      {"far apart", {2000000, 7, 900000, 7, 30}, {1, 8, 31, 899999, 2000001}},
      {"one entry", {5, 5, 5}, {4, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TNSPchangeList changes;
    for (size_t i = 0; i < row.numbers.size(); ++i)
      changes.Add({.entryNumber = row.numbers[i], .tupletIndex = static_cast<int32_t>(i + 1)});
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "as added" : "after one more for the last entry");
      for (const int32_t number : row.numbers) {
        std::vector<int32_t> expected;  // the add order of its records
        for (size_t i = 0; i < row.numbers.size(); ++i)
          if (row.numbers[i] == number) expected.push_back(static_cast<int32_t>(i + 1));
        if (round == 1 && number == row.numbers.back()) expected.push_back(100);
        std::vector<int32_t> found;
        for (const TNSPchanges& change : changes.For(number)) {
          EXPECT_EQ(change.entryNumber, number);
          found.push_back(change.tupletIndex);
        }
        EXPECT_EQ(found, expected) << "entry " << number;
      }
      for (const int32_t number : row.absent) EXPECT_TRUE(changes.For(number).empty()) << "entry " << number;
      changes.Add({.entryNumber = row.numbers.back(), .tupletIndex = 100});
    }
    changes.Clear();
    EXPECT_TRUE(changes.Empty());
    EXPECT_TRUE(changes.For(row.numbers.front()).empty());
  }
}

}  // namespace
