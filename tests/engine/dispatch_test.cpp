// The road from Engine to a tool: undo blocks, preconditions and their texts,
// the region question, empty regions and seats of tools not built yet.
#include "engine_fixture.h"

#include "engine/run_globals.h"
#include "engine/tool_seats.h"
#include "forms/program_option_rows.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "tools/spacing/new_spacing/walk.h"
#include "tools/layout/shift_system_optimization.h"
#include "tools/notes/transpose.h"
#include "tools/parts/part_distributions.h"
#include "tools/seat_table.h"
#include "host/fx_calls.h"
#include "host/window_state.h"
#include "model/text_expression_lookup.h"
#include "model/text_expressions_2012.h"
#include "textexpr/text_expressions.h"

namespace {


class DispatchTest : public EngineTest {
 protected:
  void BuildScore() {
    testkit::ScoreBuilder().Measures(6).Staff("One").Layer(1, "c4/w | c4/w | c4/w | c4/w | c4/w | c4/w").Build();
  }
  // One staff, one measure, and one text expression definition in the
  // document ("p"), all selected.
  void BuildScoreWithADynamic() {
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("One")
        .Layer(1, "c4/w")
        .TextExpression({.number = 1, .text = "p", .font = "Maestro", .size = 24})
        .Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
  }
};

TEST_F(DispatchTest, TransposeOpensOneUndoBlockTitledAfterItsMenuEntry) {
  struct Case {
    int language;
    std::u16string title;
  } cases[] = {{0, u"QD Transpose"}, {1, u"QD Transponieren"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    BuildScore();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    Host.language = c.language;
    const size_t before = finale_standin::CompletedEditBlocks().size();
    ASSERT_TRUE(SetRows(run_.OptionValues, TransposeOptionRows(), {{"plusOctaves", 1}}));
    ASSERT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);
    ASSERT_EQ(finale_standin::CompletedEditBlocks().size(), before + 1);
    EXPECT_EQ(finale_standin::CompletedEditBlocks().back().title, c.title);
    EXPECT_EQ(Host.FinaleEditDepth, 0);
  }
}

TEST_F(DispatchTest, NoSecondBlockInsideAnOpenOne) {
  BuildScore();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  FX_StartFinaleEdit_UTF16(u"Outer", kVersionCurrent);
  ASSERT_TRUE(SetRows(run_.OptionValues, TransposeOptionRows(), {{"plusOctaves", 1}}));
  ASSERT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);
  EXPECT_EQ(finale_standin::OpenEditDepth(), 0) << "Engine closes the block it found open once";
  ASSERT_EQ(finale_standin::CompletedEditBlocks().size(), 1u);
  EXPECT_EQ(finale_standin::CompletedEditBlocks()[0].title, u"Outer");
  EXPECT_EQ(Pitches(1, 1), std::vector<int>{72});
}

TEST_F(DispatchTest, BatchUtilitiesOpenNoUndoBlock) {
  BuildScore();
  for (int utility : {kUtilityPrintFiles, kUtilitySaveAudioFiles}) {
    SCOPED_TRACE(utility);
    // Without a batch dialog the opening step ends the batch at once, quietly.
    EXPECT_EQ(run_.Engine(utility, 1, 0, true, true), 0);
    EXPECT_EQ(utility == kUtilityPrintFiles ? RunningBatch(kUtilityPrintFiles) : RunningBatch(kUtilitySaveAudioFiles), nullptr);
    EXPECT_EQ(Host.FinaleEditDepth, 0);
  }
  EXPECT_TRUE(finale_standin::CompletedEditBlocks().empty());
}

// The grouped-parts tools are not built yet: Smart Distribution's seat with a
// run function of this test's own stands in for it, so that the
// preconditions its seat holds are reached.
bool StandInDistributionRan = false;
bool StandInDistribution(TMiscKernel&, int) {
  StandInDistributionRan = true;
  return true;
}

TEST_F(DispatchTest, PreconditionsShowTheirTextAndChangeNothing) {
  std::vector<ToolSeat> seats(ToolSeatTable().begin(), ToolSeatTable().end());
  ToolSeat standIn = SmartDistributionSeat();
  standIn.run = StandInDistribution;
  seats.push_back(standIn);
  RegisterToolSeats(seats);
  StandInDistributionRan = false;
  struct Case {
    const char* name;
    uint32_t finVersion;
    int32_t startPosition;
    std::u16string text;
  } cases[] = {
      {"old host without the Selection tool", 0x0C000000, 0,
       u"Please choose the Selection tool before using this plug-in."},
      {"selection from the middle of a measure", 0x19000000, 1024,
       u"This plug-in requires that complete measures be selected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildScore();
    Host.FinVersion = c.finVersion;
    Plugin.HookHandle = reinterpret_cast<HHOOK>(1);  // the keyboard hook is in place
    Select(2, c.startPosition, 3, kEndOfMeasure, 1, 1);
    boxes_.clear();
    AnswerBox(u"OkBtn");
    EXPECT_EQ(run_.Engine(kUtilitySmartDistribution, 1, 0, true, true), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], c.text);
    EXPECT_TRUE(finale_standin::MassEdits().empty());
    EXPECT_EQ(Pitches(1, 2), std::vector<int>{60});
    EXPECT_FALSE(StandInDistributionRan);
  }
  RegisterToolSeats(ToolSeatTable());
}

// The rules of New Spacing and Shift System Optimization live in their seats
// while the tools are not built: their seats with a run function of this
// test's own show that the dispatch applies them, in their order, and that a
// refused run runs nothing and opens no mass edit.
bool StandInRan = false;
bool StandInTool(TMiscKernel&, int) {
  StandInRan = true;
  return true;
}

TEST_F(DispatchTest, RulesOfToolsNotBuiltYetComeFromTheirSeats) {
  std::vector<ToolSeat> seats(ToolSeatTable().begin(), ToolSeatTable().end());
  for (ToolSeat seat : {NewSpacingSeat(), ShiftSystemOptimizationSeat()}) {
    seat.run = StandInTool;
    seats.push_back(seat);
  }
  RegisterToolSeats(seats);
  Runs.inscore = true;
  Host.FinVersion = 0x19000000;  // a host without the Selection tool to choose first
  Plugin.HookHandle = reinterpret_cast<HHOOK>(1);
  struct Case {
    const char* name;
    int utility;
    bool secondStep;
    bool selected;
    int32_t complementary;
    int32_t graceNotes;
    std::u16string text;  // the one message shown; the run is refused
  } cases[] = {
      {"New Spacing: Complementary Rhythm with grace notes", kUtilityNewSpacing, false, true, 1, 1,
       u"The options Complementary Rhythm and Grace Notes currently cannot be used together."},
      {"New Spacing's first step needs a selection", kUtilityNewSpacing, false, false, 0, 0,
       u"Please select a region with the Selection tool before using this command."},
      {"New Spacing's second step asks for the document", kUtilityNewSpacing, true, false, 0, 0,
       u"No region selected. Process the whole document?"},
      {"Shift System Optimization asks for the start of the file", kUtilityShiftSystemOptimization, false, false,
       0, 0, u"No region selected. Would you like to have the operation start at the beginning of the file?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildScore();
    if (c.selected) Select(2, 0, 3, kEndOfMeasure, 1, 1);
    TFMisc run;
    run.State<NewSpacingState>().step2 = c.secondStep;
    // A second step is due in the document of its first step, whose title
    // the first step remembered.
    if (c.secondStep) FinaleFileChanged(run.State<NewSpacingState>().fileName);
    ASSERT_TRUE(SetRows(run.OptionValues, NewSpacingOptionRows(),
                        {{"complementary", c.complementary}, {"graceNotesIgnored", c.graceNotes}}));
    StandInRan = false;
    boxes_.clear();
    // An alert is closed with OK; a question is answered No.
    const bool question = !c.selected && (c.secondStep || c.utility == kUtilityShiftSystemOptimization);
    AnswerBox(question ? u"NoBtn" : u"OkBtn");
    EXPECT_EQ(run.Engine(c.utility, 1, 0, true, true), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], c.text);
    EXPECT_FALSE(StandInRan);
    EXPECT_TRUE(finale_standin::MassEdits().empty());
  }
  RegisterToolSeats(ToolSeatTable());
}

// With only their rules, the seats of tools not built yet still say so before
// any of those rules is applied.
TEST_F(DispatchTest, SeatsWithOnlyRulesStillSayTheirToolIsNotAvailable) {
  // (The part distributions and New Spacing, once here, are built now: New
  // Spacing's seat keeps only its rules for this test.)
  ToolSeat rulesOnly{.utility = kUtilityNewSpacing, .kind = RunKind::MeasureWalk};
  rulesOnly.precondition = NewSpacingSeat().precondition;
  rulesOnly.regionAsked = NewSpacingSeat().regionAsked;
  rulesOnly.regionCheck = NewSpacingSeat().regionCheck;
  std::vector<ToolSeat> seats(ToolSeatTable().begin(), ToolSeatTable().end());
  seats.push_back(rulesOnly);
  RegisterToolSeats(seats);
  for (int utility : {kUtilityNewSpacing}) {
    SCOPED_TRACE(utility);
    ASSERT_NE(SeatOf(utility), nullptr);
    BuildScore();  // nothing selected, no keyboard hook
    boxes_.clear();
    AnswerBox(u"OkBtn");
    EXPECT_EQ(run_.Engine(utility, 1, 0, true, true), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], u"This tool is not available in this version.");
    EXPECT_TRUE(finale_standin::MassEdits().empty());
    EXPECT_TRUE(finale_standin::CompletedEditBlocks().empty());
  }
  RegisterToolSeats(ToolSeatTable());
}

TEST_F(DispatchTest, NoSelectionAsksWhetherToProcessTheWholeDocument) {
  BuildScore();
  ASSERT_TRUE(SetRows(run_.OptionValues, TransposeOptionRows(), {{"plusOctaves", 1}}));
  AnswerBox(u"NoBtn");
  EXPECT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"No region selected. Process the whole document?");
  EXPECT_TRUE(finale_standin::MassEdits().empty());

  AnswerBox(u"YesBtn");
  EXPECT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);
  for (int m = 1; m <= 6; ++m) EXPECT_EQ(Pitches(1, m), std::vector<int>{72}) << "measure " << m;
}

int hooksInstalled = 0;
void CountHookInstall() { ++hooksInstalled; }

// A run that leaves a call of itself pending installs the keyboard hook
// again only while "Always re-hook keyboard" is off: with it on, the ending
// invocation installs it.
TEST_F(DispatchTest, ARunThatCallsItselfAgainReHooksTheKeyboardUnlessTheInvocationWill) {
  struct Case {
    int rehook;
    int selfInvoke;
    int installs;
  } cases[] = {{0, 120, 1}, {1, 120, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "re-hook " << c.rehook << ", pending " << c.selfInvoke);
    BuildScore();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    hooksInstalled = 0;
    Runs.ReinstallKeyboardHook = CountHookInstall;
    ASSERT_TRUE(SetRows(Plugin.Options, ProgramOptionRows(), {{"alwaysRehookKeyboard", c.rehook}}));
    Plugin.SelfInvoke = c.selfInvoke;
    ASSERT_TRUE(SetRows(run_.OptionValues, TransposeOptionRows(), {{"plusOctaves", 1}}));
    ASSERT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);
    EXPECT_EQ(hooksInstalled, c.installs);
  }
  Plugin.SelfInvoke = 0;
  Runs.ReinstallKeyboardHook = nullptr;
}

TEST_F(DispatchTest, ARegionOfNoMeasuresReturnsTwoWithoutAMassEdit) {
  BuildScore();
  EREGION region = finale_standin::DocumentRegion();
  region.start.measure = 4;
  region.end.measure = 3;
  Host.PSelRegion = &region;
  Runs.selregioncanask = false;  // keep the run's region as it is
  EXPECT_EQ(run_.TMiscKernel::CallUtility(kUtilityTranspose, 1, 0), 2);
  EXPECT_TRUE(finale_standin::MassEdits().empty());
  Runs.selregioncanask = true;
  Host.PSelRegion = nullptr;
}

// It answers before anything opens: no undo step, no mass edit, and no
// region question when nothing is selected.
TEST_F(DispatchTest, AToolNotBuiltYetSaysSoAndChangesNothing) {
  struct Case {
    const char* name;
    bool selected;
  } cases[] = {{"a passage selected", true}, {"nothing selected", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildScore();
    if (c.selected) Select(1, 0, 2, kEndOfMeasure, 1, 1);
    boxes_.clear();
    AnswerBox(u"OkBtn");
    EXPECT_EQ(run_.Engine(kUtilityAfterInsertingMeasures, 1, 0, true, true), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], u"This tool is not available in this version.");
    EXPECT_TRUE(finale_standin::MassEdits().empty());
    EXPECT_TRUE(finale_standin::CompletedEditBlocks().empty());
    EXPECT_TRUE(finale_standin::UndoSteps().empty());
    EXPECT_EQ(finale_standin::OpenEditDepth(), 0);
    EXPECT_EQ(Pitches(1, 1), std::vector<int>{60});
  }
}

// A seat that only asks its question so far asks it and then says that its
// tool is not available, before the undo block and the mass edit open.
int QuestionsAsked = 0;
bool AskOnly(TMiscKernel&) {
  ++QuestionsAsked;
  return true;
}

TEST_F(DispatchTest, ASeatThatOnlyAsksItsQuestionAsksItAndLeavesNoUndoStep) {
  std::vector<ToolSeat> seats(ToolSeatTable().begin(), ToolSeatTable().end());
  seats.push_back({.utility = kUtilityAfterInsertingMeasures, .kind = RunKind::MeasureWalk, .confirmRun = AskOnly});
  RegisterToolSeats(seats);
  QuestionsAsked = 0;
  BuildScore();
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  AnswerBox(u"OkBtn");
  EXPECT_EQ(run_.Engine(kUtilityAfterInsertingMeasures, 1, 0, true, true), 0);
  EXPECT_EQ(QuestionsAsked, 1);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"This tool is not available in this version."});
  EXPECT_TRUE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::UndoSteps().empty());
  EXPECT_EQ(finale_standin::OpenEditDepth(), 0);
  RegisterToolSeats(ToolSeatTable());
}

TEST_F(DispatchTest, ADefinitionAddedBetweenTwoRunsIsSeenByTheSecond) {
  BuildScoreWithADynamic();
  ASSERT_TRUE(SetRows(run_.OptionValues, TransposeOptionRows(), {{"plusOctaves", 1}}));
  ASSERT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);
  EXPECT_EQ(TE2012->Count(), 1);
  EXPECT_EQ(TE->Count(), 1);
  // Made between the runs, as another tool of the document would.
  ASSERT_EQ(CreateTextExpression(u"mf", 0 | 24 << 8, 0, 0, false, false, false, 0), 2);
  ASSERT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);
  ASSERT_EQ(TE2012->Count(), 2) << "the definition cache is read before every run";
  EXPECT_EQ(TE2012->Get(1)->TextNoCarets(), eu16string("mf"));
  EXPECT_EQ(TE->Count(), 2) << "the model notices that it no longer matches the document";
}

// Calculate Duration reads the definitions of tempo marks from the document
// itself: the model and the cache stay as they are for it, and the next run
// that reads them finds them up to date.
TEST_F(DispatchTest, ARunThatReadsNoDefinitionLeavesTheModelsAsTheyAre) {
  BuildScoreWithADynamic();
  ASSERT_EQ(run_.Engine(kUtilityCalculateDuration, 1, 0, true, true), 1);
  EXPECT_EQ(TE2012->Count(), 0);
  EXPECT_EQ(TE->Count(), 0);
  ASSERT_TRUE(SetRows(run_.OptionValues, TransposeOptionRows(), {{"plusOctaves", 1}}));
  ASSERT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);
  EXPECT_EQ(TE2012->Count(), 1);
  EXPECT_EQ(TE->Count(), 1);
  // Made between the runs; Calculate Duration leaves the models behind the
  // document, and Transpose brings them up to date.
  ASSERT_EQ(CreateTextExpression(u"mf", 0 | 24 << 8, 0, 0, false, false, false, 0), 2);
  ASSERT_EQ(run_.Engine(kUtilityCalculateDuration, 1, 0, true, true), 1);
  EXPECT_EQ(TE2012->Count(), 1);
  EXPECT_EQ(TE->Count(), 1);
  ASSERT_EQ(run_.Engine(kUtilityTranspose, 1, 0, true, true), 1);
  EXPECT_EQ(TE2012->Count(), 2);
  EXPECT_EQ(TE->Count(), 2);
}

}  // namespace
