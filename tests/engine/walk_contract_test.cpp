// The measure-major walk's contract with a seat, through a seat made for the
// test: the order of its hooks, the controls a hook sets (end the entry's
// hooks, end the frame, stop the run, replace the frame, reduce), the
// measure and staff steps, the result lines and the epilogue.
#include "engine_fixture.h"

#include <testkit/typed_records.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/later_subsystems.h"
#include "engine/measure_walk.h"
#include "engine/tool_seats.h"
#include "forms/utility_ids.h"
#include "tools/seat_table.h"

namespace {

// What the test seat's hooks do, set by each test; the seat's plain function
// pointers call them.
struct Script {
  // False refuses the walk. Left empty, it counts as true.
  std::function<bool(TMiscKernel&, WalkStep&)> prepare;
  // The bool is the skip flag; a measure that sets it is passed over with all its staves.
  std::function<void(TMiscKernel&, WalkStep&, bool&)> measureStep;
  std::function<void(TMiscKernel&, WalkStep&)> measureStart;
  // True means the hook changed the frame, which is what gets the frame saved.
  std::function<bool(TMiscKernel&, WalkStep&)> entry;
  std::function<void(TMiscKernel&, WalkStep&)> epilogue;
  // The hooks that ran, in order. MeasureStart adds nothing here, so the expected lists do not
  // name it.
  std::vector<std::string> calls;
};
// One static object, since plain function pointers carry no state of their own. SetUp replaces it,
// so no script or call is left over from the test before.
Script& S() {
  static Script script;
  return script;
}

// The call is recorded before the script decides, so a refused preparation still shows in the
// list.
bool Prepare(TMiscKernel& run, WalkStep& step) {
  S().calls.push_back("prepare");
  return S().prepare ? S().prepare(run, step) : true;
}
void MeasureStepOf(TMiscKernel& run, WalkStep& step, bool& skip) {
  S().calls.push_back("measure " + std::to_string(step.measure));
  if (S().measureStep) S().measureStep(run, step, skip);
}
void MeasureStart(TMiscKernel& run, WalkStep& step) {
  if (S().measureStart) S().measureStart(run, step);
}
// The index is recorded before the script runs. Without a script the result is false, so an
// unscripted walk reports no change.
bool Entry(TMiscKernel& run, WalkStep& step) {
  S().calls.push_back("entry m" + std::to_string(step.measure) + " i" + std::to_string(step.index));
  return S().entry ? S().entry(run, step) : false;
}
void Epilogue(TMiscKernel& run, WalkStep& step) {
  S().calls.push_back("epilogue");
  if (S().epilogue) S().epilogue(run, step);
}
// Turns result lines on whatever number it is given, so the tests can count them.
bool EveryPass(int) { return true; }

// The seat table with the test's seat in place of Transpose's.
class WalkContractTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    S() = Script{};
    for (const ToolSeat& seat : ToolSeatTable())
      if (seat.utility != kUtilityTranspose) seats_.push_back(seat);
    // Added last, which is why a test can reach this seat through seats_.back().
    seats_.push_back(ToolSeat{.utility = kUtilityTranspose,
                              .kind = RunKind::MeasureWalk,
                              .prepareWalk = Prepare,
                              .measureStep = MeasureStepOf,
                              .measureStart = MeasureStart,
                              .entryHook = Entry,
                              .resultLines = EveryPass,
                              .epilogue = Epilogue});
    RegisterToolSeats(seats_);
    LogFrames();
  }
  void TearDown() override {
    // The real table goes back before seats_ is destroyed and before another test can run with
    // this seat.
    RegisterToolSeats(ToolSeatTable());
    EngineTest::TearDown();
  }
  // Two measures of one staff: four quarters, then a half and two quarters.
  static void TwoMeasures() {
    // Both measures last 4096: four entries of 1024, then 2048 + 1024 + 1024. Their indexes
    // therefore run from 0 to 3 and from 0 to 2.
    testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/q d4/q e4/q f4/q | g4/h a4/q b4/q").Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
  }
  // Gives the result of Engine, which is 1 even when the walk fails or is cancelled. Tests look at
  // endedCancelled of the mass edit to tell the difference.
  int Run() { return run_.Engine(kUtilityTranspose, 1, 0, true, true); }
  std::vector<ToolSeat> seats_;
};

TEST_F(WalkContractTest, HooksComeInTheWalksOrderAndTheEpilogueLast) {
  TwoMeasures();
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"prepare", "measure 1", "entry m1 i0", "entry m1 i1", "entry m1 i2",
                                                 "entry m1 i3", "measure 2", "entry m2 i0", "entry m2 i1",
                                                 "entry m2 i2", "epilogue"}));
  // The value is random, so only its bounds can be checked.
  EXPECT_GT(run_.RandomB, -1.0);
  EXPECT_LT(run_.RandomB, 1.0);
}

TEST_F(WalkContractTest, APreparationThatRefusesEndsTheWalkBeforeAnyFrameAsFailed) {
  TwoMeasures();
  S().prepare = [](TMiscKernel&, WalkStep&) { return false; };
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(S().calls, std::vector<std::string>{"prepare"}) << "no measure, no epilogue";
  EXPECT_TRUE(Frames().loads.empty());
  // Run gave 1 above, so the failure shows only in how the mass edit was closed.
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled) << "the run failed";
  EXPECT_EQ(run_.RandomB, 0.0) << "b is drawn only once the walk starts";
}

TEST_F(WalkContractTest, AFrameEndedByAHookIsStillSaved) {
  TwoMeasures();
  S().entry = [](TMiscKernel&, WalkStep& step) {
    step.Entry().hOffset = 12;
    // Set at index 0 of each measure, so entries after the first are not reached. The true
    // returned below still marks the frame as changed.
    step.endFrame = true;
    return true;
  };
  ASSERT_EQ(Run(), 1);
  // The tuples are measure, slot and layer. GetCell below takes the staff first, then the measure.
  EXPECT_EQ(Frames().saves, (std::vector<std::tuple<int, int, int>>{{1, 1, 0}, {2, 1, 0}}));
  EXPECT_EQ(finale_standin::GetCell(1, 1, 0)[0].hOffset, 12);
  EXPECT_EQ(finale_standin::GetCell(1, 1, 0)[1].hOffset, 0) << "the frame's other entries were not visited";
  EXPECT_EQ(std::count(S().calls.begin(), S().calls.end(), "entry m1 i1"), 0);
}

TEST_F(WalkContractTest, AReplacedFrameIsTheOneSavedAndFreedAndTheOldOneIsFreedOnce) {
  TwoMeasures();
  S().entry = [](TMiscKernel&, WalkStep& step) {
    // Acts on a single entry, the second of measure 1. The false given for the others leaves their
    // frames without a change of their own.
    if (step.measure != 1 || step.index != 1) return false;
    // The hook saves the frame and goes on with a fresh copy of it.
    EXENTRY& entry = step.Entry();
    // This reference points into the old frame and must not be used after ReplaceFrame, which is
    // why the 7 is written through a new call of step.Entry().
    entry.hOffset = 5;
    // Saving comes before loading, so the fresh copy already holds the 5. The 7 is written to the
    // copy alone and can reach the document only if the walk saves the replacement.
    FX_SaveTGF(step.frame, kVersionCurrent);
    step.ReplaceFrame(FX_LoadTGF(0, 1, 1, 0, 1, kVersionCurrent));
    step.Entry().hOffset = 7;
    return true;
  };
  ASSERT_EQ(Run(), 1);
  EXPECT_TRUE(Frames().open.empty()) << "both frames freed";
  // Together with the empty open list, equal counts show that the old frame and its replacement
  // were each freed once.
  EXPECT_EQ(Frames().frees, static_cast<int>(Frames().loads.size()));
  EXPECT_EQ(finale_standin::GetCell(1, 1, 0)[1].hOffset, 7) << "the replacement was saved at the frame's end";
  EXPECT_EQ(std::count(S().calls.begin(), S().calls.end(), "entry m1 i3"), 1) << "the walk went on in the new frame";
}

// A frame the hook saved and could not load again ends its layer: nothing
// is saved or freed for it afterwards, and the walk goes on.
TEST_F(WalkContractTest, AReplacementThatDidNotLoadEndsOnlyItsLayer) {
  TwoMeasures();
  S().entry = [](TMiscKernel&, WalkStep& step) {
    if (step.measure != 1 || step.index != 1) return false;
    step.Entry().hOffset = 5;
    FX_SaveTGF(step.frame, kVersionCurrent);
    // With no frame left, step.Entry() must not be called again in this hook. The true returned
    // below cannot cause a save, as there is nothing to save.
    step.ReplaceFrame(nullptr);
    return true;
  };
  ASSERT_EQ(Run(), 1);
  EXPECT_TRUE(Frames().open.empty());
  EXPECT_EQ(Frames().frees, static_cast<int>(Frames().loads.size()));
  // Measure 2 is missing from the list because the hook returns false there, so its frame is
  // unchanged.
  EXPECT_EQ(Frames().saves, (std::vector<std::tuple<int, int, int>>{{1, 1, 0}})) << "only the hook's save";
  EXPECT_EQ(finale_standin::GetCell(1, 1, 0)[1].hOffset, 5);
  EXPECT_EQ(std::count(S().calls.begin(), S().calls.end(), "entry m1 i2"), 0);
  EXPECT_EQ(std::count(S().calls.begin(), S().calls.end(), "entry m2 i0"), 1) << "the walk goes on";
}

TEST_F(WalkContractTest, StoppingTheRunFreesTheFrameUnsavedAndSkipsEverythingAfter) {
  TwoMeasures();
  S().entry = [](TMiscKernel&, WalkStep& step) {
    step.Entry().hOffset = 9;
    // The entry at index 0 has already reported a change by then, so this frame would have been
    // saved had the run gone on.
    step.stopRun = step.index == 1;
    // Makes a result line due, so the count of 0 below shows that stopping drops it.
    step.found = true;
    return true;
  };
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(S().calls, (std::vector<std::string>{"prepare", "measure 1", "entry m1 i0", "entry m1 i1"}))
      << "no other entry, measure or epilogue";
  EXPECT_TRUE(Frames().saves.empty());
  // The 9 was written to the loaded frame only and went with it.
  EXPECT_EQ(finale_standin::GetCell(1, 1, 0)[0].hOffset, 0);
  EXPECT_EQ(run_.ResultLines, 0) << "no result lines";
  EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled) << "the run succeeded";
}

TEST_F(WalkContractTest, EndingTheEntrysHooksSkipsItsDeletion) {
  TwoMeasures();
  S().entry = [](TMiscKernel& run, WalkStep& step) {
    // DeleteEntry belongs to the run and endEntryHooks to the step. Both are assigned at each
    // entry, so no value carries over from the entry before.
    run.DeleteEntry = step.measure == 1;
    step.endEntryHooks = step.index == 0;
    // Nothing is reported as changed, yet measure 1 is stored with one entry: a deletion gets the
    // frame saved by itself.
    return false;
  };
  ASSERT_EQ(Run(), 1);
  // Measure 1: the first entry stays (its hooks ended), every later one is
  // deleted, and each entry moving into a deleted entry's place is visited.
  ASSERT_EQ(finale_standin::GetCell(1, 1, 0).size(), 1u);
  // d4, e4 and f4 arrive at index 1 in turn, each after the one before it was deleted.
  EXPECT_EQ(std::count(S().calls.begin(), S().calls.end(), "entry m1 i1"), 3);
  EXPECT_EQ(finale_standin::GetCell(1, 2, 0).size(), 3u);
}

TEST_F(WalkContractTest, AReduceRequestReducesAChangedFrameBeforeItIsSaved) {
  testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/h r/q r/q | r/q r/q c4/h").Build();
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  S().entry = [](TMiscKernel&, WalkStep& step) {
    step.reduce = true;
    return step.measure == 1;  // measure 2 asks for a reduction but changes nothing
  };
  ASSERT_EQ(Run(), 1);
  // Measure 2 asked as well, but a frame without a change is not reduced.
  ASSERT_EQ(finale_standin::ReducedFrames().size(), 1u);
  EXPECT_EQ(finale_standin::ReducedFrames()[0].measure, 1);
  EXPECT_EQ(finale_standin::ReducedFrames()[0].entriesBefore, 3);
  const std::vector<EXENTRY> saved = finale_standin::GetCell(1, 1, 0);
  ASSERT_EQ(saved.size(), 2u) << "the two quarter rests were saved as one half rest";
  // Two rests of 1024 became one of 2048.
  EXPECT_EQ(saved[1].duration, 2048);
  EXPECT_EQ(finale_standin::GetCell(1, 2, 0).size(), 3u);
}

TEST_F(WalkContractTest, PreviousAndNextEntriesAndTheirGraceFlags) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/e@800000 d4/q e4/e@800000 f4/h g4/q").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  std::vector<std::string> seen;
  S().entry = [&seen](TMiscKernel&, WalkStep& step) {
    // One string for each entry: p or - for the previous entry and n or - for the next, each
    // followed by G when that neighbour is a grace entry.
    seen.push_back(std::string(step.Previous() != nullptr ? "p" : "-") + (step.PreviousGrace() ? "G" : "") +
                   (step.Next() != nullptr ? "n" : "-") + (step.NextGrace() ? "G" : ""));
    return false;
  };
  ASSERT_EQ(Run(), 1);
  // c4 and e4 are the grace entries. So d4, between them, gives pGnG, and f4 gives pGn because g4
  // after it is an ordinary entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"-n", "pGnG", "pn", "pGn", "p-"}));
}

// A seat that takes note entries only never sees a rest, inside the region's
// limits or not; a seat that takes every entry sees them all.
TEST_F(WalkContractTest, ASeatOfNoteEntriesOnlyNeverSeesARest) {
  // The rests are at indexes 1 and 3. The chord is one entry, at index 2.
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q r/q <d4 f4>/q r/q").Build();
  for (const bool notesOnly : {false, true}) {
    SCOPED_TRACE(notesOnly ? "note entries only" : "every entry");
    for (ToolSeat& seat : seats_)
      if (seat.utility == kUtilityTranspose) seat.noteEntriesOnly = notesOnly;
    RegisterToolSeats(seats_);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    std::vector<int> seen;
    S().entry = [&seen](TMiscKernel&, WalkStep& step) {
      seen.push_back(step.index);
      return false;
    };
    ASSERT_EQ(Run(), 1);
    // Entries keep their index in the frame when rests are left out, so the second note entry is
    // still 2, not 1.
    EXPECT_EQ(seen, notesOnly ? (std::vector<int>{0, 2}) : (std::vector<int>{0, 1, 2, 3}));
  }
}

TEST_F(WalkContractTest, ASkippedMeasureHasNoStavesAndNoResultLine) {
  TwoMeasures();
  // Assigned in every measure, so it is true for measure 1 and false again for measure 2.
  S().measureStep = [](TMiscKernel&, WalkStep& step, bool& skip) { skip = step.measure == 1; };
  S().measureStart = [](TMiscKernel&, WalkStep& step) { step.found = true; };
  ASSERT_EQ(Run(), 1);
  for (const auto& [measure, slot, layer] : Frames().loads) EXPECT_EQ(measure, 2);
  EXPECT_EQ(run_.ResultLines, 1);
}

TEST_F(WalkContractTest, MeasuresFoundBecomeResultLinesAndAMissingMeasureEndsTheRange) {
  // The staff needs no music, because results are set at the start of a measure and not by an
  // entry.
  testkit::ScoreBuilder().Measures(6).Staff("One").Build();
  Select(1, 0, 6, kEndOfMeasure, 1, 1);
  // Results in 2, 3 and 4; measure 5 reports one that went missing in 3.
  S().measureStart = [](TMiscKernel&, WalkStep& step) {
    step.found = step.measure >= 2 && step.measure <= 4;
    // By now the range 2 to 4 is open. Naming 3 closes it there, so measure 4 is not part of the
    // line.
    if (step.measure == 5) step.missingMeasure = 3;
  };
  // Runs after the last measure, so its line is counted on top of the range's.
  S().epilogue = [](TMiscKernel& run, WalkStep&) { run.ListAdd("end"); };
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(run_.ResultLines, 2) << "\"meas 2-3\" and \"end\"";
}

TEST_F(WalkContractTest, AMeasureAHookChangedWidensChangedFromAndTo) {
  testkit::ScoreBuilder().Measures(5).Staff("One").Layer(1, "c4/w | c4/w | c4/w | c4/w | c4/w").Build();
  // The region starts at 2 and ends at 5, so a result of 3 and 4 cannot come from its limits.
  Select(2, 0, 5, kEndOfMeasure, 1, 1);
  S().entry = [](TMiscKernel&, WalkStep& step) {
    // Set apart from the return value: the hook returns false, and the measure still counts as
    // changed.
    step.measureChanged = step.measure == 3 || step.measure == 4;
    return false;
  };
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(run_.ChangedFrom, 3);
  EXPECT_EQ(run_.ChangedTo, 4);
}

TEST_F(WalkContractTest, TheEpilogueRunsAfterACancelAndTheWalkFails) {
  testkit::ScoreBuilder().Measures(3).Staff("One").Layer(1, "c4/w | c4/w | c4/w").Build();
  Select(1, 0, 3, kEndOfMeasure, 1, 1);
  finale_standin::CancelMassEditAtProgressCall(2);
  ASSERT_EQ(Run(), 1);
  // The second progress call comes after the entry of measure 1 and before the step of measure 2,
  // so the cancel leaves one measure walked.
  EXPECT_EQ(S().calls, (std::vector<std::string>{"prepare", "measure 1", "entry m1 i0", "epilogue"}));
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
}

// The default measure step is the beat-chart step without an edit: it loads
// the chart of a measure spaced by its chart and leaves the entries to the
// walk.
TEST_F(WalkContractTest, WithoutItsOwnMeasureStepAMeasureGoesThroughTheBeatChartStep) {
  TwoMeasures();
  EDTMeasureSpec2014 spec = testkit::OtherAs<EDTMeasureSpec2014>(kTagMeasureSpec, 2).value();
  // Only the low three bits are replaced, by 2; the other bits of flags12 stay as the builder
  // stored them.
  spec.flags12 = static_cast<uint16_t>((spec.flags12 & ~0x7) | 2);
  testkit::PutRecordAs(kTagMeasureSpec, finale_standin::OtherKey(2), spec);
  EDTBeatChartHeader header{};
  // Equal to the length of measure 2: 2048 + 1024 + 1024.
  header.totalDuration = 4096;
  header.totalWidth = 240;
  header.minimumWidth = 1;
  testkit::PutRecordAs(kTagBeatChart, finale_standin::OtherKey(2, 0), header);
  // The test's own seat, as SetUp added it last. A null step selects the default one, and the
  // table is registered again to carry the change.
  seats_.back().measureStep = nullptr;
  RegisterToolSeats(seats_);
  std::vector<std::string> charts;
  static std::vector<std::string>* seen = nullptr;
  // The static pointer lets the lambda below fill charts without a capture, so it has to be set
  // before the run.
  seen = &charts;
  S().measureStart = [](TMiscKernel& run, WalkStep& step) {
    // The measure step has run by the time this hook is called, so Chart shows what the step left
    // for this measure.
    seen->push_back("m" + std::to_string(step.measure) + " chart of m" + std::to_string(run.Chart.BeatChartMeasure) +
                    (run.Chart.BeatChartLoaded ? " loaded" : ""));
  };
  ASSERT_EQ(Run(), 1);
  // Measure 1 was not set to use a chart: the step notes its number but loads nothing.
  EXPECT_EQ(charts, (std::vector<std::string>{"m1 chart of m1", "m2 chart of m2 loaded"}));
  std::set<int> walked;
  // A measure is loaded once for each of its layers, and the set folds those loads into one
  // number.
  for (const auto& [measure, slot, layer] : Frames().loads) walked.insert(measure);
  EXPECT_EQ(walked, (std::set<int>{1, 2})) << "no measure was skipped";
}

TEST(ResultRangesMissingTest, AMissingMeasureEndsTheOpenRangeThereAndOpensOne) {
  std::vector<std::string> lines;
  // Used here without a run. The callback writes into lines, which is declared first so that it
  // outlives ranges.
  ResultRanges ranges(9, [&](const std::string& line) { lines.push_back(line); });
  // The arguments are the measure, whether it had a result, and the number of a missing measure,
  // with 0 for none.
  ranges.EndMeasure(2, true, 0);
  ranges.EndMeasure(3, true, 0);
  ranges.EndMeasure(4, true, 0);
  // The range opened at 2 would have run to 4. The missing 3 ends it there, and since measure 5
  // has no result, no new range opens.
  ranges.EndMeasure(5, false, 3);
  EXPECT_EQ(lines, std::vector<std::string>{"meas 2-3"});
  EXPECT_FALSE(ranges.IsOpen());
  ranges.OpenAt(6);
  ranges.OpenAt(7);
  EXPECT_TRUE(ranges.IsOpen());
  // A measure without a result closes the range at the measure before it, here 7.
  ranges.EndMeasure(8, false, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"meas 2-3", "meas 6-7"})) << "opened at 6, a second open kept it";
}

}  // namespace
