// The seat table against the tool table and the dispatch: every utility has at
// most one seat, every menu command reaches a seat or says that its tool is
// not available, and each seat's run kind is what the engine does with it.
#include "frame/globals.h"
#include "tools/seat_table.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/score_builder.h>

#include <set>
#include <string>

#include "engine/later_subsystems.h"
#include "engine/tool_seats.h"
#include "engine_fixture.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "frame/tool_table.h"
#include "host/fx_calls.h"
#include "tools/text_expressions/enclosures.h"

namespace {

class SeatTableTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/q d4/q e4/q f4/q | g4/w").Build();
    // Laisser Vibrer warns before its walk when the first font is not Engraver.
    std::vector<std::u16string> fonts = finale_standin::FontTable();
    fonts[0] = u"Engraver Font Set";
    finale_standin::SetFontTable(fonts);
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
  }
  static std::string Dump() { return scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, 2); }
};

// The utility every command of the tool table runs (the frame's own commands,
// ids 1 to 10, run no utility).
std::set<int> MenuUtilities() {
  std::set<int> utilities;
  for (const TExtensionEntry& row : Frame.extensions)
    if (row.toolId > kLastFrameTool) utilities.insert(UtilityOf(EffectiveToolId(row.toolId)));
  return utilities;
}

TEST_F(SeatTableTest, EveryUtilityHasAtMostOneSeatAndItsOwnNumber) {
  std::set<int> seen;
  for (const ToolSeat& seat : ToolSeatTable()) {
    SCOPED_TRACE(seat.utility);
    ASSERT_GE(seat.utility, 0);
    ASSERT_LT(seat.utility, kUtilityCount);
    EXPECT_TRUE(seen.insert(seat.utility).second) << "a second seat";
    EXPECT_EQ(SeatOf(seat.utility), &seat);
  }
}

// The frame keeps only its own dialogs (About, Options, the manual); every
// other command of ids 1 to 10 in the tool table opens its tool's dialog
// through one dialog seat with its form (every dialog is built); only the
// Staff List Manager keeps Finale's layout while it is open.
TEST(DialogSeatTable, EveryFrameCommandIsTheFramesOwnOrHasOneDialogSeat) {
  const std::set<int> frameOwn = {kToolOptions, kToolAbout, kToolUserManual};
  std::set<int> seated;
  for (const DialogSeat& seat : DialogSeatTable()) {
    SCOPED_TRACE(seat.toolId);
    EXPECT_TRUE(seated.insert(seat.toolId).second) << "a second dialog seat";
    EXPECT_EQ(DialogSeatOf(seat.toolId), &seat);
    EXPECT_EQ(frameOwn.count(seat.toolId), 0u);
    EXPECT_NE(seat.openForm, nullptr);
    EXPECT_EQ(seat.holdsLayout, seat.toolId == kToolStaffListManager);
  }
  int commands = 0;
  for (const TExtensionEntry& row : Frame.extensions) {
    if (row.toolId == 0 || row.toolId > kLastFrameTool) continue;
    SCOPED_TRACE(row.toolId);
    ++commands;
    EXPECT_EQ(frameOwn.count(row.toolId) + seated.count(row.toolId), 1u);
  }
  EXPECT_EQ(commands, kLastFrameTool);
  EXPECT_EQ(DialogSeatOf(ToolIdOf(kUtilityTranspose, 1)), nullptr) << "a utility's command has no dialog seat";
}

// ... before anything opens: no undo step, no mass edit, no other message.
TEST_F(SeatTableTest, AMenuCommandWithoutAToolSaysSoAndChangesNothing) {
  const std::string before = Dump();
  int unbuilt = 0;
  for (int utility : MenuUtilities()) {
    if (ToolBuilt(SeatOf(utility))) continue;
    SCOPED_TRACE(utility);
    ++unbuilt;
    Plugin.HookHandle = reinterpret_cast<HHOOK>(1);  // tools that need the keyboard hook find it
    boxes_.clear();
    AnswerBox(u"OkBtn");
    TFMisc run;
    EXPECT_EQ(run.Engine(utility, 1, 0, true, true), 0);
    FX_EndAllFinaleEdit();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_.back(), u"This tool is not available in this version.");
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(finale_standin::CompletedEditBlocks().empty());
    EXPECT_TRUE(finale_standin::UndoSteps().empty());
    EXPECT_TRUE(finale_standin::MassEdits().empty());
    EXPECT_TRUE(finale_standin::ExecutedMenuItems().empty()) << "no command sent to Finale";
  }
  EXPECT_GT(unbuilt, 0) << "some tools are not built yet";
}

TEST_F(SeatTableTest, EachSeatIsRunTheWayItsKindSays) {
  for (const ToolSeat& seat : ToolSeatTable()) {
    if (seat.run == nullptr && seat.entryHook == nullptr && seat.staffStep == nullptr) continue;  // no tool yet
    // The part distributions need the keyboard hook and run in steps across
    // invocations; tests/tools/parts/step_driver_test.cpp runs them.
    if (seat.utility == kUtilitySmartDistribution || seat.utility == kUtilitySmartExplosion) continue;
    SCOPED_TRACE(seat.utility);
    const size_t editsBefore = finale_standin::MassEdits().size();
    const size_t blocksBefore = finale_standin::CompletedEditBlocks().size();
    Frames() = FrameLog{};
    LogFrames();
    TFMisc run;
    // Enclosures wants exactly one action: Remove, on no definition.
    if (seat.utility == kUtilityEnclosures) {
      ASSERT_TRUE(SetRows(run.OptionValues, EnclosuresOptionRows(), {{"remove", 1}}));
    }
    // Export and Import name no file: they say so.
    if (seat.utility == kUtilityExportToSpreadsheet || seat.utility == kUtilityImport) AnswerBox(u"OkBtn");
    // The score has one unoptimized system and no measure-number region:
    // Split and Join find no system to cut or join, Incipits no support
    // library (no invocation set it), Special Measure Regions no model region.
    if (seat.utility == kUtilitySplitStaffSystem || seat.utility == kUtilityJoinStaffSystems ||
        seat.utility == kUtilityIncipits || seat.utility == kUtilitySpecialMeasureRegions)
      AnswerBox(u"OkBtn");
    // Playback with every option off has nothing to do: it says so.
    if (seat.utility == kUtilityPlayback) AnswerBox(u"OkBtn");
    // Smart Split Point needs two staves; the score has one.
    if (seat.utility == kUtilitySmartSplitPoint) AnswerBox(u"OkBtn");
    // Combine Rhythms and Pitches needs two staves; the score has one.
    if (seat.utility == kUtilityCombineRhythmsAndPitches) AnswerBox(u"OkBtn");
    // Explode to Layers with "Overwrite source" off writes below the source,
    // where the score has no staff: it says so.
    if (seat.utility == kUtilityExplodeToLayers) AnswerBox(u"OkBtn");
    run.Engine(seat.utility, 1, 0, true, true);
    FX_EndAllFinaleEdit();
    const bool undoBlock = finale_standin::CompletedEditBlocks().size() > blocksBefore;
    const size_t massEdits = finale_standin::MassEdits().size() - editsBefore;
    switch (seat.kind) {
      case RunKind::MeasureWalk:
        // A tool with a run of its own decides by its options whether the
        // walk runs; with its defaults it may not.
        EXPECT_TRUE(HasWalkHooks(seat) || seat.run != nullptr);
        if (seat.run == nullptr) {
          EXPECT_FALSE(Frames().loads.empty()) << "the walk loads the region's frames";
        }
        // A tool of steps (New Spacing) runs Shift Lyrics before its first
        // step and its second step at once, each with its mass edit.
        EXPECT_EQ(massEdits, seat.stepStart != nullptr ? 3u : 1u);
        EXPECT_TRUE(undoBlock);
        break;
      case RunKind::StaffWalk:
        EXPECT_EQ(massEdits, 1u) << "the staff walk's own; the dispatch opens none";
        if (seat.measureInPlaceOfFrames == nullptr) {
          EXPECT_FALSE(Frames().loads.empty()) << "the walk loads the region's frames";
        }
        EXPECT_TRUE(undoBlock);
        break;
      case RunKind::OwnRun:
        EXPECT_NE(seat.run, nullptr);
        EXPECT_TRUE(undoBlock);
        break;
      case RunKind::EngineRun:
        EXPECT_TRUE(RunsInsideEngine(seat.utility));
        // Engine opens no mass edit; a tool may open its own (the sorter's
        // renumbering save, the Beam Breaker's walk).
        EXPECT_LE(massEdits, 1u) << "Engine runs it without the dispatch";
        break;
      case RunKind::BatchStep:
        EXPECT_TRUE(IsBatchUtility(seat.utility));
        EXPECT_NE(seat.timerStep, nullptr);
        EXPECT_FALSE(undoBlock) << "a batch step opens no undo block";
        EXPECT_EQ(massEdits, 0u);
        break;
    }
  }
  RegisterLaterSubsystems({});
}

}  // namespace
