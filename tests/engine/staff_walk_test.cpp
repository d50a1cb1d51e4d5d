// The staff-major walk's contract with a seat, through a seat made for the
// test: the order of staves, layers, measures and entries, the mass edit it
// opens with its work total, progress and cancel, hidden layers, a measure
// step in place of frames, a hook that stops the run, and the entries before
// the current one that the walk keeps for a voice.
#include "engine_fixture.h"

#include <win_standin.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "engine/note_context.h"
#include "engine/tool_seats.h"
#include "forms/utility_ids.h"
#include "tools/seat_table.h"

namespace {

// What the test seat's hooks do, set by each test.
struct Script {
  std::function<bool(TMiscKernel&, WalkStep&)> entry;
  std::function<bool(TMiscKernel&, WalkStep&)> inPlaceOfFrames;
  std::vector<std::string> calls;
};
Script& S() {
  static Script script;
  return script;
}

std::string Where(const WalkStep& step) {
  return "s" + std::to_string(step.slot) + " l" + std::to_string(step.layer) + " m" + std::to_string(step.measure);
}
void StaffStart(TMiscKernel&, WalkStep& step) { S().calls.push_back("staff " + std::to_string(step.slot)); }
void LayerStart(TMiscKernel&, WalkStep& step) {
  S().calls.push_back("layer " + std::to_string(step.layer) + (step.firstShownLayer ? " first" : ""));
}
bool Entry(TMiscKernel& run, WalkStep& step) {
  S().calls.push_back(Where(step) + " i" + std::to_string(step.index));
  return S().entry ? S().entry(run, step) : false;
}
bool InPlaceOfFrames(TMiscKernel& run, WalkStep& step) {
  return S().inPlaceOfFrames ? S().inPlaceOfFrames(run, step) : false;
}

// The seat table with the test's staff-walk seat in place of Respell's.
class StaffWalkTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    S() = Script{};
    for (const ToolSeat& seat : ToolSeatTable())
      if (seat.utility != kUtilityRespellNotes) seats_.push_back(seat);
    seats_.push_back(ToolSeat{.utility = kUtilityRespellNotes,
                              .kind = RunKind::StaffWalk,
                              .entryHook = Entry,
                              .staffStart = StaffStart,
                              .layerStart = LayerStart,
                              .measureInPlaceOfFrames = InPlaceOfFrames});
    RegisterToolSeats(seats_);
    LogFrames();
  }
  void TearDown() override {
    RegisterToolSeats(ToolSeatTable());
    EngineTest::TearDown();
  }
  int Run() { return run_.Engine(kUtilityRespellNotes, 1, 0, true, true); }
  // Only the entry calls, in order.
  static std::vector<std::string> EntryCalls() {
    std::vector<std::string> entries;
    for (const std::string& call : S().calls)
      if (call[0] == 's' && call[1] != 't') entries.push_back(call);
    return entries;
  }
  std::vector<ToolSeat> seats_;
};

TEST_F(StaffWalkTest, VisitsStaffThenLayerThenMeasureThenEntry) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("One").Layer(1, "c4/h d4/h | e4/w").Layer(2, "g4/w | a4/w")
      .Staff("Two").Layer(1, "c3/w | d3/w")
      .Build();
  Select(1, 0, 2, kEndOfMeasure, 1, 2);
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(S().calls, (std::vector<std::string>{
                           "staff 1", "layer 0 first", "s1 l0 m1 i0", "s1 l0 m1 i1", "s1 l0 m2 i0",
                           "layer 1", "s1 l1 m1 i0", "s1 l1 m2 i0", "layer 2", "layer 3",
                           "staff 2", "layer 0 first", "s2 l0 m1 i0", "s2 l0 m2 i0", "layer 1", "layer 2", "layer 3"}));
}

TEST_F(StaffWalkTest, AHiddenLayerIsNeverLoadedAndTheNextShownOneComesFirst) {
  testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/w | d4/w").Layer(3, "e4/w | f4/w").Build();
  finale_standin::SetShowLayer(0, false);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run(), 1);
  for (const auto& [measure, slot, layer] : Frames().loads) EXPECT_NE(layer, 0) << "measure " << measure;
  EXPECT_EQ(Frames().loads.size(), 6u) << "three shown layers, two measures";
  EXPECT_EQ(S().calls[1], "layer 1 first");
  EXPECT_EQ(EntryCalls(), (std::vector<std::string>{"s1 l2 m1 i0", "s1 l2 m2 i0"}));
}

TEST_F(StaffWalkTest, TheWorkTotalCountsFourLayersOnlyWhenLayersTwoAndThreeAgree) {
  struct Case {
    bool second, third;
    int32_t total;
  } cases[] = {{true, true, 2 * 3 * 4}, {false, false, 2 * 3 * 4}, {false, true, 2 * 3}, {true, false, 2 * 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.second) + std::to_string(c.third));
    testkit::ScoreBuilder().Measures(3).Staff("One").Staff("Two").Build();
    finale_standin::SetShowLayer(1, c.second);
    finale_standin::SetShowLayer(2, c.third);
    Select(1, 0, 3, kEndOfMeasure, 1, 2);
    const size_t before = finale_standin::MassEdits().size();
    ASSERT_EQ(Run(), 1);
    ASSERT_EQ(finale_standin::MassEdits().size(), before + 1) << "the walk's own mass edit, and only that";
    EXPECT_EQ(finale_standin::MassEdits().back().steps, c.total);
    EXPECT_TRUE(finale_standin::MassEdits().back().ended);
    EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled);
  }
}

TEST_F(StaffWalkTest, ProgressComesEveryFortiethMeasureCountedOverStavesAndLayers) {
  // Two staves x four layers x 25 measures = 200 measures visited.
  testkit::ScoreBuilder().Measures(25).Staff("One").Staff("Two").Build();
  Select(1, 0, 25, kEndOfMeasure, 1, 2);
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(finale_standin::MassEdits().back().progressCalls, 5);
  EXPECT_EQ(finale_standin::MassEdits().back().progress, 5);
}

TEST_F(StaffWalkTest, ACancelEndsTheMassEditCancelledAndKeepsTheFramesSavedBefore) {
  // One staff, one shown layer: the second progress call comes at measure 80.
  std::string music = "c4/w";
  for (int m = 2; m <= 100; ++m) music += " | c4/w";
  testkit::ScoreBuilder().Measures(100).Staff("One").Layer(1, music).Build();
  for (int layer : {1, 2, 3}) finale_standin::SetShowLayer(layer, false);
  S().entry = [](TMiscKernel&, WalkStep& step) {
    step.Entry().hOffset = 7;
    return true;
  };
  finale_standin::CancelMassEditAtProgressCall(2);
  EREGION region = finale_standin::DocumentRegion();
  Host.PSelRegion = &region;
  run_.Utility = kUtilityRespellNotes;
  EXPECT_FALSE(run_.MainLoop2());
  Host.PSelRegion = nullptr;
  EXPECT_EQ(run_.MassEdit, nullptr);
  ASSERT_EQ(finale_standin::MassEdits().size(), 1u);
  EXPECT_TRUE(finale_standin::MassEdits()[0].endedCancelled);
  EXPECT_EQ(finale_standin::GetCell(1, 79, 0)[0].hOffset, 7) << "saved before the cancel";
  EXPECT_EQ(finale_standin::GetCell(1, 80, 0)[0].hOffset, 0) << "the walk stopped before measure 80";
}

TEST_F(StaffWalkTest, AHookThatStopsLeavesItsFrameUnsavedAndTheMassEditToTheDispatch) {
  testkit::ScoreBuilder().Measures(3).Staff("One").Layer(1, "c4/w | d4/w | e4/w").Build();
  S().entry = [](TMiscKernel&, WalkStep& step) {
    step.Entry().hOffset = 9;
    step.stopRun = step.measure == 2;
    return true;
  };
  Select(1, 0, 3, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(finale_standin::GetCell(1, 1, 0)[0].hOffset, 9);
  EXPECT_EQ(finale_standin::GetCell(1, 2, 0)[0].hOffset, 0) << "freed unsaved";
  EXPECT_EQ(EntryCalls().back(), "s1 l0 m2 i0") << "nothing after the stop";
  EXPECT_TRUE(finale_standin::MassEdits().back().ended);
  EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled) << "the run went well";
  EXPECT_EQ(Frames().frees, static_cast<int>(Frames().loads.size()));
}

TEST_F(StaffWalkTest, AMeasureStepInPlaceOfFramesLoadsNoFrame) {
  testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/w | d4/w").Staff("Two").Build();
  Select(1, 0, 2, kEndOfMeasure, 1, 2);
  S().inPlaceOfFrames = [](TMiscKernel&, WalkStep& step) {
    if (step.firstShownLayer) S().calls.push_back("measure " + Where(step));
    return true;
  };
  ASSERT_EQ(Run(), 1);
  EXPECT_TRUE(Frames().loads.empty());
  std::vector<std::string> measures;
  for (const std::string& call : S().calls)
    if (call.starts_with("measure")) measures.push_back(call);
  EXPECT_EQ(measures, (std::vector<std::string>{"measure s1 l0 m1", "measure s1 l0 m2", "measure s2 l0 m1",
                                                "measure s2 l0 m2"}))
      << "once per staff and measure";
}

TEST_F(StaffWalkTest, EntriesOutsideThePartialSelectionArePassedOverUntouched) {
  testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/q d4/q e4/q f4/q | g4/q a4/q b4/q c5/q").Build();
  Select(1, 2048, 2, 1024, 1, 1);
  for (int layer : {1, 2, 3}) finale_standin::SetShowLayer(layer, false);
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(EntryCalls(), (std::vector<std::string>{"s1 l0 m1 i2", "s1 l0 m1 i3", "s1 l0 m2 i0", "s1 l0 m2 i1"}));
}

// Finale's key signatures, counted by measure, staff and flag as the walk
// asks them.
PFX_GetKeySig gHostKeySig = nullptr;
std::map<std::tuple<int, int, int>, int>& KeyQuestions() {
  static std::map<std::tuple<int, int, int>, int> asked;
  return asked;
}
uint16_t CountedKeySig(int16_t measure, int16_t staff, int16_t transposed, int16_t reserved, EVERSION ver) {
  ++KeyQuestions()[{measure, staff, transposed}];
  return gHostKeySig(measure, staff, transposed, reserved, ver);
}

// Every layer of every staff sees the key of its measure, and the walk, its
// note contexts and their neighbouring measures together ask Finale each key
// of a staff and measure once, however many layers and notes need it.
TEST_F(StaffWalkTest, EachKeyOfAStaffAndMeasureIsAskedOnceForAllItsLayersAndNeighbours) {
  testkit::ScoreBuilder()
      .Measures(4)
      .Key("G major", 2)
      .Key("Eb major", 3)
      .Key("A minor", 4)
      .Staff("One").Layer(1, "c4/w | d4/w | e4/w | f4/w").Layer(2, "g4/h a4/h | b4/w | c5/w | d5/w")
      .Staff("Two").Layer(1, "c3/w | d3/w | e3/w | f3/w")
      .Build();
  Select(1, 0, 4, kEndOfMeasure, 1, 2);
  gHostKeySig = reinterpret_cast<PFX_GetKeySig>(GetProcAddress(GetModuleHandleW(nullptr), "FX_GetKeySig"));
  win_standin::PublishExport("FX_GetKeySig", reinterpret_cast<void*>(&CountedKeySig));
  KeyQuestions().clear();
  std::vector<std::string> wrongKeys;
  S().entry = [&wrongKeys](TMiscKernel&, WalkStep& step) {
    // The notes around each note, across bar lines both ways, as Respell asks them.
    const auto staff = static_cast<int16_t>(step.staff);
    auto keyOf = [staff](int m) { return gHostKeySig(static_cast<int16_t>(m), staff, 0, 0, kVersionCurrent); };
    uint16_t kC = step.concertKey, tkC = step.shownKey, kD = kC, tkD = tkC;
    EXNOTE* n1 = nullptr;
    step.noteContext->GetNextTwoNotesDP(*step.frame, step.index, 0, step.measure, kC, tkC, kD, tkD, n1);
    uint16_t kA = step.concertKey, tkA = step.shownKey, kB = kA, tkB = tkA;
    EXNOTE* p1 = nullptr;
    step.noteContext->GetPrevTwoNotesDP(*step.frame, step.index, 0, step.measure, kA, tkA, kB, tkB, false, p1);
    if (step.concertKey != keyOf(step.measure) || step.shownKey != keyOf(step.measure))
      wrongKeys.push_back(Where(step));
    // Staff one's first layer holds one whole note a measure: its neighbours
    // are the notes of the measures before and after.
    if (step.slot == 1 && step.layer == 0) {
      if (step.measure < 4 && (kC != keyOf(step.measure + 1) || tkC != kC)) wrongKeys.push_back(Where(step) + " N1");
      if (step.measure > 1 && (kA != keyOf(step.measure - 1) || tkA != kA)) wrongKeys.push_back(Where(step) + " P1");
    }
    return false;
  };
  ASSERT_EQ(Run(), 1);
  EXPECT_TRUE(wrongKeys.empty()) << wrongKeys.front();
  ASSERT_FALSE(KeyQuestions().empty());
  for (const auto& [question, times] : KeyQuestions()) {
    const auto& [measure, staff, transposed] = question;
    EXPECT_EQ(times, 1) << "measure " << measure << ", staff " << staff << ", flag " << transposed;
  }
  for (int measure = 1; measure <= 4; ++measure)
    for (int staff = 1; staff <= 2; ++staff)
      EXPECT_EQ(KeyQuestions().count({measure, staff, 0}), 1u) << "measure " << measure << ", staff " << staff;
}

// A seat that looks across bar lines shares the voice's frames with its note
// context: each is loaded once, and the notes before a later one are those
// the hook left, as a frame loaded afresh would hold them. Without the flag
// the context loads copies of its own.
TEST_F(StaffWalkTest, ASeatThatLooksAcrossBarLinesHasEachFrameLoadedOnce) {
  struct Row {
    const char* name;
    bool looks;
    int mostLoads;  // of one frame
  } rows[] = {{"the seat looks across bar lines", true, 1}, {"the seat does not say so", false, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(3).Staff("One").Layer(1, "c4/w | d4/w | e4/w").Build();
    Select(1, 0, 3, kEndOfMeasure, 1, 1);
    seats_.back().looksAcrossBarLines = row.looks;
    RegisterToolSeats(seats_);
    Frames() = FrameLog{};
    std::vector<int> before;  // per note: P1's alteration, then P2's (-9: none)
    S().entry = [&before](TMiscKernel&, WalkStep& step) {
      uint16_t kC = step.concertKey, tkC = step.shownKey, kD = kC, tkD = tkC;
      EXNOTE* n1 = nullptr;
      step.noteContext->GetNextTwoNotesDP(*step.frame, step.index, 0, step.measure, kC, tkC, kD, tkD, n1);
      uint16_t kA = step.concertKey, tkA = step.shownKey, kB = kA, tkB = tkA;
      EXNOTE* p1 = nullptr;
      const EXNOTE* p2 =
          step.noteContext->GetPrevTwoNotesDP(*step.frame, step.index, 0, step.measure, kA, tkA, kB, tkB, true, p1);
      before.push_back(p1 != nullptr ? p1->alteration : -9);
      before.push_back(p2 != nullptr ? p2->alteration : -9);
      step.Entry().notes[0].alteration = static_cast<int16_t>(step.measure);  // saved with the frame
      return true;
    };
    ASSERT_EQ(Run(), 1);
    EXPECT_EQ(before, (std::vector<int>{-9, -9, 1, -9, 2, 1}));
    std::map<std::tuple<int, int, int>, int> loads;
    for (const auto& load : Frames().loads) ++loads[load];
    int most = 0;
    for (const auto& [frame, count] : loads) most = std::max(most, count);
    EXPECT_EQ(most, row.mostLoads);
    EXPECT_EQ(Frames().frees, static_cast<int>(Frames().loads.size()));
  }
}

// What a voice's hook sees of the entries before it: the previous entry of
// the measure (none at a measure's start), the previous entry on the staff
// (across bar lines and layers, none at a staff's start), whether the frame
// changed before it, and the measure's keys and duration.
TEST_F(StaffWalkTest, TheHookSeesTheEntriesBeforeItInItsVoice) {
  testkit::ScoreBuilder()
      .Measures(2, "3/4").Key("G major", 2)
      .Staff("One").Layer(1, "c4/h d4/q | e4/h.").Layer(2, "g4/h.")
      .Staff("Two").Layer(1, "c3/h.")
      .Build();
  Select(1, 0, 2, kEndOfMeasure, 1, 2);
  struct Seen {
    int inMeasure, onStaff;
    bool frameChanged;
    uint16_t key;
    int32_t duration;
  };
  static std::map<std::string, Seen> seen;
  seen.clear();
  auto pitchOf = [](const std::optional<EXENTRY>& e) { return e.has_value() ? int{e->notes[0].displacement} : -99; };
  S().entry = [&](TMiscKernel&, WalkStep& step) {
    seen[Where(step) + " i" + std::to_string(step.index)] = {pitchOf(step.previousInMeasure),
                                                             pitchOf(step.previousOnStaff), step.frameChanged,
                                                             step.concertKey, step.measureDuration};
    return step.index == 0;  // the first entry of each frame changes it
  };
  ASSERT_EQ(Run(), 1);
  const uint16_t gMajor = 1;
  // Displacements: C major c4 = 0, d4 = 1; G major (tonic g4) e4 = -2, g4 = 0.
  EXPECT_EQ(seen["s1 l0 m1 i0"].inMeasure, -99);
  EXPECT_EQ(seen["s1 l0 m1 i0"].onStaff, -99);
  EXPECT_FALSE(seen["s1 l0 m1 i0"].frameChanged);
  EXPECT_EQ(seen["s1 l0 m1 i1"].inMeasure, 0);
  EXPECT_TRUE(seen["s1 l0 m1 i1"].frameChanged);
  EXPECT_EQ(seen["s1 l0 m1 i0"].duration, 3072);
  EXPECT_EQ(seen["s1 l0 m2 i0"].inMeasure, -99) << "a new measure";
  EXPECT_EQ(seen["s1 l0 m2 i0"].onStaff, 1) << "d4 across the bar line";
  EXPECT_EQ(seen["s1 l0 m2 i0"].key, gMajor);
  EXPECT_EQ(seen["s1 l1 m1 i0"].onStaff, -2) << "the last entry of layer 1, e4 of measure 2";
  EXPECT_EQ(seen["s2 l0 m1 i0"].onStaff, -99) << "a new staff";
}

}  // namespace
