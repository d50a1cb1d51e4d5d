// The measure-major walk through a Transpose run: which frames it loads,
// saves and frees, and which entries it hands to the hook.
#include "engine_fixture.h"

#include <set>
#include <string>

#include "engine/measure_walk.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/loaded_frame.h"
#include "tools/notes/transpose.h"

namespace {

// Runs Transpose over small scores and checks the walk from outside: resulting pitches, the log of
// frame loads, saves and frees, and how the mass edit ended. The engine tests build a score,
// select a region, call OctaveUp to set plusOctaves to 1, then run Engine. The rest call one piece
// directly: the measure limits, MainLoop, VisitFrameEntries or ResultRanges. An octave adds 12, so
// a c4 that was reached reads 72 instead of 60.
class WalkTest : public EngineTest {
 protected:
  void OctaveUp() {
    ASSERT_TRUE(SetRows(run_.OptionValues, TransposeOptionRows(), {{"plusOctaves", 1}}));
  }
};

// The single note sits in measure 2 of staff One, so that frame alone may be saved; frames holding
// just rests are loaded and freed without a save.
TEST_F(WalkTest, LoadsEveryShownLayerOnceSavesOnlyTheChangedFrameAndFreesAll) {
  testkit::ScoreBuilder()
      .Measures(3)
      .Staff("One").Layer(1, "r/w | c4/w | r/w")
      .Staff("Two").Layer(1, "r/w | r/w | r/w")
      .Build();
  finale_standin::SetShowLayer(2, false);
  Select(1, 0, 3, kEndOfMeasure, 1, 2);
  LogFrames();
  OctaveUp();
  ASSERT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);

  // Order counts as well as content: measures outermost, then staff slots, then layers, 3 x 2 x 3
  // = 18 loads. Layers count from 0, so hiding index 2 leaves 0, 1 and 3.
  std::vector<std::tuple<int, int, int>> expected;
  for (int m = 1; m <= 3; ++m)
    for (int slot = 1; slot <= 2; ++slot)
      for (int layer : {0, 1, 3}) expected.emplace_back(m, slot, layer);
  EXPECT_EQ(Frames().loads, expected) << "per measure, slot and shown layer; never the hidden layer 3";
  EXPECT_EQ(Frames().saves, (std::vector<std::tuple<int, int, int>>{{2, 1, 0}}));
  EXPECT_EQ(Frames().frees, static_cast<int>(expected.size()));
  EXPECT_EQ(Pitches(1, 2), std::vector<int>{72});
}

// The quarters start at 0, 1024, 2048 and 3072. The start limit is inclusive, so at 2048 e4 goes
// from 64 to 76 and f4 from 65 to 77.
TEST_F(WalkTest, SelectionFromTheMiddleOfAMeasureVisitsOnlyLaterEntries) {
  testkit::ScoreBuilder()
      .Measures(5)
      .Staff("One").Layer(1, "c4/q d4/q e4/q f4/q", 5)
      .Build();
  Select(5, 2048, 5, kEndOfMeasure, 1, 1);
  OctaveUp();
  ASSERT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);
  EXPECT_EQ(Pitches(1, 5), (std::vector<int>{60, 62, 76, 77}));
}

// The region's limits refer to the score's measure of 4096, but staff Two lasts 6 x 512 = 3072.
// Its limits shrink by 3/4: 2048 becomes 1536 and 3072 becomes 2304.
TEST_F(WalkTest, PartialLimitsScaleByTheStaffsOwnMeasureDuration) {
  testkit::ScoreBuilder().Measures(2).Staff("One").Staff("Two").Build();
  finale_standin::SetStaffTimeSignature(2, 1, 6, 512);  // 6/8 against the score's 4/4
  EREGION region{};
  region.start = {0, 1, 1, 2048};
  region.end = {0, 2, 1, 3072};
  struct Case {
    int staff;
    int32_t lo, hi;
  } cases[] = {{1, 2048, 3072}, {2, 1536, 2304}};
  for (const Case& c : cases) {
    SCOPED_TRACE("staff " + std::to_string(c.staff));
    int32_t lo = -1, hi = -1;
    HandlePartialMeasureSelection(1, c.staff, region, lo, hi, 0);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
  }
  int32_t lo = -1, hi = -1;
  region.end.measure = 2;
  HandlePartialMeasureSelection(2, 1, region, lo, hi, 0);
  EXPECT_EQ(lo, 0) << "only the first measure has a start limit";
  EXPECT_EQ(hi, 3072);
}

// Progress is reported before a measure's entries change, so cancelling at call 2 leaves measure 1
// transposed and the others at 60. Engine still returns 1: the cancel shows in the mass edit, not
// in the result.
TEST_F(WalkTest, CancelAtTheSecondMeasureStopsTheWalkAndEndsTheMassEditCancelled) {
  testkit::ScoreBuilder().Measures(3).Staff("One").Layer(1, "c4/w | c4/w | c4/w").Build();
  Select(1, 0, 3, kEndOfMeasure, 1, 1);
  finale_standin::CancelMassEditAtProgressCall(2);
  OctaveUp();
  EXPECT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1) << "the run itself went through";
  EXPECT_EQ(Pitches(1, 1), std::vector<int>{72});
  EXPECT_EQ(Pitches(1, 2), std::vector<int>{60});
  EXPECT_EQ(Pitches(1, 3), std::vector<int>{60});
  ASSERT_EQ(finale_standin::MassEdits().size(), 1u);
  EXPECT_TRUE(finale_standin::MassEdits()[0].endedCancelled);
}

// MainLoop runs here without Engine, so the test itself supplies the selection, the utility and an
// open mass edit.
TEST_F(WalkTest, WalkReturnsFalseWhenCancelled) {
  testkit::ScoreBuilder().Measures(3).Staff("One").Layer(1, "c4/w | c4/w | c4/w").Build();
  EREGION region = finale_standin::DocumentRegion();
  Host.PSelRegion = &region;
  run_.Utility = kUtilityTranspose;
  run_.MassEdit = FX_StartMassEdit(&region, 3, kVersionCurrent);
  finale_standin::CancelMassEditAtProgressCall(2);
  EXPECT_FALSE(run_.MainLoop(1));
  EXPECT_EQ(run_.CurrentMeasure, 2);
  FX_EndMassEdit(run_.MassEdit, 1, kVersionCurrent);
  // The region is a local variable, so the host must not keep its address after the test. The
  // checks above are EXPECT, not ASSERT, so a failed one still reaches this cleanup.
  Host.PSelRegion = nullptr;
}

TEST_F(WalkTest, AFrameThatDoesNotLoadEndsOnlyThatLayer) {
  testkit::ScoreBuilder().Measures(3).Staff("One").Layer(1, "c4/w | c4/w | c4/w").Build();
  ASSERT_TRUE(finale_standin::DeleteRecord(kTagMeasureSpec, finale_standin::OtherKey(2)));
  Select(1, 0, 3, kEndOfMeasure, 1, 1);
  LogFrames();
  OctaveUp();
  ASSERT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);
  EXPECT_EQ(Pitches(1, 1), std::vector<int>{72});
  EXPECT_EQ(Pitches(1, 3), std::vector<int>{72});
  EXPECT_EQ(Frames().frees, 8) << "four layers of measures 1 and 3; nothing freed for measure 2";
  EXPECT_EQ(Frames().saves.size(), 2u);
}

// A hook that deletes the entry it is at must not make the walk skip the
// entry that moves into its place.
TEST_F(WalkTest, DeletingAnEntryKeepsTheNextEntryVisited) {
  struct Case {
    std::string name;
    std::set<int16_t> doomed;          // displacements the hook deletes
    std::vector<int16_t> remaining;    // displacements left in the frame
  } cases[] = {
      {"one in the middle", {1}, {0, 2, 3}},
      {"two in a row", {1, 2}, {0, 3}},
      {"the first", {0}, {1, 2, 3}},
      {"the last", {3}, {0, 1, 2}},
      {"all", {0, 1, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q d4/q e4/q f4/q").Build();
    LoadedFrame frame(0, 1, 1, 0, 1);
    ASSERT_NE(frame.get(), nullptr);
    std::vector<int16_t> visited;
    const bool changed = VisitFrameEntries(run_, *frame.get(), 0, kEndOfMeasure, [&](EXENTRY& entry) {
      visited.push_back(entry.notes[0].displacement);
      // The hook deletes nothing itself: it raises DeleteEntry and returns false, and
      // VisitFrameEntries does the deletion. That deletion alone must make the walk report a
      // change.
      run_.DeleteEntry = c.doomed.count(entry.notes[0].displacement) != 0;
      return false;
    });
    // With {1, 2} doomed, deleting index 1 moves displacement 2 into index 1. The walk has to look
    // at index 1 again; stepping on to index 2 would miss that entry.
    EXPECT_EQ(visited, (std::vector<int16_t>{0, 1, 2, 3})) << "every entry is visited once, in order";
    EXPECT_TRUE(changed);
    std::vector<int16_t> left;
    for (int i = 0; i < frame.get()->entryCount; ++i) left.push_back(frame.get()->entries[i].notes[0].displacement);
    EXPECT_EQ(left, c.remaining);
    // The request must be cleared once served. Where the last entry is deleted, no later hook call
    // could reset it.
    EXPECT_FALSE(run_.DeleteEntry);
  }
}

// When Finale refuses the deletion the walk goes on with the next entry
// instead of visiting the same one forever.
TEST_F(WalkTest, ARefusedDeletionMovesOnToTheNextEntry) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q d4/q e4/q f4/q").Build();
  LoadedFrame frame(0, 1, 1, 0, 1);
  ASSERT_NE(frame.get(), nullptr);
  // Withdrawn after the frame has loaded, and restored before the checks, so that a failed check
  // cannot leave the function missing.
  finale_standin::WithdrawFunction("FX_DeleteEXENTRY");
  int visits = 0;
  const bool changed = VisitFrameEntries(run_, *frame.get(), 0, kEndOfMeasure, [&](EXENTRY&) {
    ++visits;
    run_.DeleteEntry = true;
    return false;
  });
  finale_standin::RestoreFunctions();
  EXPECT_EQ(visits, 4);
  EXPECT_FALSE(changed);
  EXPECT_EQ(frame.get()->entryCount, 4);
}

// For {3, 4, 5, 9} the run 3-5 is closed by a later measure without a result, but 9 is the last
// measure and nothing follows to close it. Its line must still come out, and while the ranges
// object is alive, since the lines are compared before it is destroyed.
TEST(ResultRangesTest, RunsOfResultMeasuresBecomeLines) {
  struct Case {
    std::vector<int> found;
    std::vector<std::string> lines;
  } cases[] = {
      {{3, 4, 5, 9}, {"meas 3-5", "meas 9"}},
      {{7}, {"meas 7"}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {"meas 1-9"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.found));
    std::vector<std::string> lines;
    ResultRanges ranges(9, [&](const std::string& line) { lines.push_back(line); });
    for (int m = 1; m <= 9; ++m)
      ranges.EndMeasure(m, std::find(c.found.begin(), c.found.end(), m) != c.found.end(), 0);
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
