// Commands chosen from Finale's menu: continuations, dispatch to callform,
// re-entrancy, regions and what an error leaves behind.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <algorithm>

#include "engine/run_globals.h"
#include "engine/sel_region.h"
#include "forms/program_option_rows.h"
#include "frame/callform.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame/tool_table.h"
#include "host/host_globals.h"
#include "frame_fixture.h"
#include "message_box_driver.h"
#include "named_options.h"
#include "testkit/modal.h"
#include "tools/seat_table.h"
#include "tools/text_expressions/text_expr_sorter.h"

namespace {

constexpr int16_t kTransposeRow = 44;  // tool 182: utility 82, variant 1
constexpr int16_t kMelismaRow = 48;    // tool 205

// Builds a region from its measures alone; the other members stay zero through the value
// initialization.
EREGION Region(int16_t startMeasure, int16_t endMeasure) {
  EREGION region{};
  region.start.measure = startMeasure;
  region.end.measure = endMeasure;
  return region;
}

// Starts the plug-in on a document of eight measures and one staff. The regions selected in these
// tests end at measure 5 at the latest and so fit into it.
class DispatchTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    SeenBoxes().clear();
    finale_standin::NewDocument(u"Dispatch");
    for (int i = 0; i < 8; ++i) finale_standin::AddMeasure();
    finale_standin::AddStaff();
    StartPlugin();
  }
};

TEST_F(DispatchTest, AMenuItemRunsItsUtilityThroughCallform) {
  EXPECT_EQ(finale_standin::ChoosePluginItem(kTransposeRow), 1);
  ASSERT_EQ(UtilityRuns().size(), 1u);
  const UtilityRun& run = UtilityRuns()[0];
  // The utility number is the tool number less 100: tool 182 runs utility 82.
  EXPECT_EQ(run.utility, 82);
  EXPECT_EQ(run.variant, 1);
  EXPECT_FALSE(run.skip);
  EXPECT_TRUE(run.modelessOK);
  EXPECT_TRUE(run.undo);
  EXPECT_FALSE(run.hadPreset);
  // InPlugIn and the row's counter in InPlugIns are raised during a run. Both have to be back at
  // zero, or the next choice of this item would be refused.
  EXPECT_EQ(Frame.InPlugIn, 0);
  EXPECT_EQ(Frame.InPlugIns[kTransposeRow], 0);
  EXPECT_TRUE(Host.VarnolixPresent);
}

TEST_F(DispatchTest, TheUtilityResultDecidesTheInvocationResult) {
  struct Case {
    int engine;
    int16_t invoke;
  };
  // Only an engine result of exactly 1 counts as success. The values 0, 2 and -1 all reach Finale
  // as 0, so the result is compared and not merely tested for being nonzero.
  for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{2, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.engine);
    Engine().result = c.engine;
    EXPECT_EQ(finale_standin::ChoosePluginItem(kTransposeRow), c.invoke);
  }
}

TEST_F(DispatchTest, ShiftHeldAsksTheUtilityToSkipItsOptions) {
  win_standin::SetKeyDown(VK_SHIFT, true);
  finale_standin::ChoosePluginItem(kTransposeRow);
  // The key is released before the second choice, so the two recorded runs differ in nothing but
  // Shift.
  win_standin::SetKeyDown(VK_SHIFT, false);
  finale_standin::ChoosePluginItem(kTransposeRow);
  ASSERT_EQ(UtilityRuns().size(), 2u);
  EXPECT_TRUE(UtilityRuns()[0].skip);
  EXPECT_FALSE(UtilityRuns()[1].skip);
}

TEST_F(DispatchTest, Tool205OnANewHostRunsLeftAlignWithTheCounterOfItsOwnRow) {
  // The engine double records this row's counter during the run. A value of 1 shows that the guard
  // belongs to row 48, the item chosen, although utility 13 does the work.
  Engine().watchedRow = kMelismaRow;
  finale_standin::ChoosePluginItem(kMelismaRow);
  ASSERT_EQ(UtilityRuns().size(), 1u);
  EXPECT_EQ(UtilityRuns()[0].utility, 13);
  EXPECT_EQ(UtilityRuns()[0].variant, 1);
  EXPECT_EQ(UtilityRuns()[0].rowCounter, 1);
}

TEST_F(DispatchTest, PendingContinuationsAreServedInTheirOrder) {
  int dialog = 0;
  // Only the address counts, as a sign that a dialog is waiting. The doubled Go service records
  // the call as "Go".
  auto* waitingDialog = reinterpret_cast<TDActOpt*>(&dialog);
  finale_standin::SetSelection(Region(1, 2));

  // Four things wait at the same time: the ignore flag, the Go, the run's next step and a hotkey
  // preset. Each choice of the item serves the first that is due, and the item's own tool 182 is
  // not reached at all.
  Plugin.ignorenextinvoke = true;
  Plugin.NextOkDAO = waitingDialog;
  Runs.Continuation = [] { LaterServiceCalls().push_back("next step"); };
  Frame.HotKeyStart = 129;
  // While a run continues, the pending Go is pressed and the run's next step
  // follows in the same invocation.
  struct Step {
    const char* name;
    std::vector<std::string> served;
    int16_t result;
  };
  // The first choice only uses up the ignore flag. The second presses Go, which clears NextOkDAO,
  // and goes on to the step. The third finds no Go left and runs the step alone.
  const Step steps[] = {{"ignorenextinvoke", {}, 0},
                        {"Go, then the step", {"Go", "next step"}, 0},
                        {"the step", {"next step"}, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    LaterServiceCalls().clear();
    EXPECT_EQ(finale_standin::ChoosePluginItem(kTransposeRow), step.result);
    if (!step.served.empty()) {
      EXPECT_EQ(LaterServiceCalls(), step.served);
    } else {
      EXPECT_TRUE(LaterServiceCalls().empty());
      EXPECT_FALSE(Plugin.ignorenextinvoke);
    }
    EXPECT_TRUE(UtilityRuns().empty());
  }
  EXPECT_EQ(Plugin.NextOkDAO, nullptr);
  EXPECT_EQ(Frame.HotKeyStart, 129) << "the continuing run keeps the hotkey waiting";

  // With the run ended the preset gets its turn: 129 stands for utility 29. It runs without its
  // options dialog, and HotKeyStart returns to 0 so that it runs once.
  Runs.Continuation = nullptr;
  finale_standin::ChoosePluginItem(kTransposeRow);
  ASSERT_EQ(UtilityRuns().size(), 1u);
  EXPECT_EQ(UtilityRuns()[0].utility, 29) << "the hotkey preset runs instead of the item";
  EXPECT_TRUE(UtilityRuns()[0].skip);
  EXPECT_TRUE(UtilityRuns()[0].hadPreset);
  EXPECT_EQ(Frame.HotKeyStart, 0);
}

TEST_F(DispatchTest, AHotkeyPresetWithoutSelectionRunsNothingAndIsDropped) {
  // The preset needs a selection. Without one it is cleared rather than kept, since otherwise it
  // would start at some later command, and the chosen item does not run in its place.
  finale_standin::ClearSelection();
  Frame.HotKeyStart = 104;
  EXPECT_EQ(finale_standin::ChoosePluginItem(kTransposeRow), 0);
  EXPECT_TRUE(UtilityRuns().empty());
  EXPECT_EQ(Frame.HotKeyStart, 0);
}

TEST_F(DispatchTest, ACommandStillInsideCallformIsRefused) {
  // Both start at values that a refusal does not give, so the checks below also fail if the nested
  // calls are never made.
  bool nested = true;
  int16_t nestedInvoke = -1;
  // This runs while the utility is active and tries both ways in, a direct call of callform and a
  // second choice from the menu. Each must be turned away by the guard of the outer command.
  Engine().during = [&] {
    nested = callform(nullptr, 182, false, false, true, nullptr, true);
    nestedInvoke = finale_standin::ChoosePluginItem(kTransposeRow);
  };
  EXPECT_EQ(finale_standin::ChoosePluginItem(kTransposeRow), 1);
  EXPECT_FALSE(nested);
  EXPECT_EQ(nestedInvoke, 0);
  EXPECT_EQ(UtilityRuns().size(), 1u);

  Engine().during = nullptr;
  EXPECT_EQ(finale_standin::ChoosePluginItem(kTransposeRow), 1) << "once returned, it runs again";
  EXPECT_EQ(UtilityRuns().size(), 2u);
}

TEST_F(DispatchTest, AnErrorIsReportedAndLeavesNoGuardSetAndNoEditBlockOpen) {
  // The run opens an edit block, sets the layout flag and then throws, so it cannot undo either
  // itself. The checks below show that the dispatcher does this for it.
  Engine().throwError = true;
  Engine().openEditBlock = true;
  Engine().setAvoidUpdateLayout = true;
  Frame.HotKeyStart = 118;
  finale_standin::SetSelection(Region(3, 4));
  AnswerBox(u"OkBtn");
  EXPECT_EQ(finale_standin::ChoosePluginItem(kTransposeRow), 0);

  ASSERT_EQ(SeenBoxes().size(), 1u);
  EXPECT_EQ(SeenBoxes()[0].text.substr(0, 33), u"Well, a small error has occurred.");
  ASSERT_EQ(vcl_standin::ShownExceptions().size(), 1u);
  EXPECT_EQ(vcl_standin::ShownExceptions()[0], UnicodeString(u"List index out of bounds (3)"));
  EXPECT_EQ(finale_standin::OpenEditDepth(), 0);
  EXPECT_EQ(Frame.InPlugIn, 0);
  // The preset of tool 118 ran although the Transpose item was chosen, so the counters of both
  // rows are checked.
  EXPECT_EQ(Frame.InPlugIns[ToolRowOf(118)], 0);
  EXPECT_EQ(Frame.InPlugIns[kTransposeRow], 0);
  EXPECT_FALSE(Host.GAvoidUpdateLayout);
  EXPECT_EQ(Frame.HotKeyStart, 0);

  // The same command runs again afterwards.
  Engine() = EngineScript{};
  EXPECT_EQ(finale_standin::ChoosePluginItem(kTransposeRow), 1);
  EXPECT_EQ(UtilityRuns().size(), 2u);
}

TEST_F(DispatchTest, TheErrorAlertIsGermanOnGermanHosts) {
  // The plug-in is already running here, so the alert has to look up the language when it is
  // shown.
  Host.language = 1;
  Engine().throwError = true;
  AnswerBox(u"OkBtn");
  finale_standin::ChoosePluginItem(kTransposeRow);
  ASSERT_EQ(SeenBoxes().size(), 1u);
  EXPECT_EQ(SeenBoxes()[0].text.substr(0, 50), u"Tschja, es ist leider ein kleiner Fehler passiert.");
}

TEST_F(DispatchTest, IndexesOutsideTheTableAreIgnored) {
  // The table has 77 rows, 0 to 76, so 77 is the first index past its end. The entry point is
  // called directly because none of these indexes belongs to a menu item.
  for (int16_t index : {-1, 77, 80, 500}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(FinaleExtensionInvoke(Host.hMainWindow, index, nullptr, nullptr), 0);
  }
  EXPECT_TRUE(UtilityRuns().empty());
  EXPECT_EQ(Frame.InPlugIn, 0);
}

TEST_F(DispatchTest, TheRegionsOfTheInvocationAreKept) {
  finale_standin::SetSelection(Region(2, 5));
  finale_standin::ChoosePluginItem(kTransposeRow);
  ASSERT_NE(Host.PSelRegion, nullptr);
  EXPECT_EQ(Host.PSelRegion->start.measure, 2);
  EXPECT_EQ(Host.PSelRegion->end.measure, 5);
  EXPECT_EQ(Host.DocRegion->start.measure, finale_standin::DocumentRegion().start.measure);
  EXPECT_EQ(Host.DocRegion->end.measure, finale_standin::DocumentRegion().end.measure);

  // A second command without a selection must clear the pointer, or tools would go on working on
  // the measures 2 to 5 of the first one.
  finale_standin::ClearSelection();
  finale_standin::ChoosePluginItem(kTransposeRow);
  EXPECT_EQ(Host.PSelRegion, nullptr);
}

TEST_F(DispatchTest, SaveAsAudioNeedsFinale2006) {
  Host.FinaleVersion = 1998;
  AnswerBox(u"OkBtn");
  // The notice counts as a handled command: callform answers true although the tool itself did not
  // run.
  EXPECT_TRUE(callform(nullptr, 10, false, false, true, nullptr, true));
  ASSERT_EQ(SeenBoxes().size(), 1u);
  EXPECT_EQ(SeenBoxes()[0].text, u"This command is available in Finale 2006 or above.");
}

// Tool 4 shows the sorter modally and answers with its result: the command
// succeeded when Go closed it.
TEST_F(DispatchTest, TheTextExpressionSorterAnswersWithItsDialog) {
  // Both buttons close the sorter, but only Go may turn into true. The expected value is therefore
  // worked out from the button's name.
  for (const char16_t* button : {u"TxtSortGoBtn", u"CancelBtn"}) {
    SCOPED_TRACE(UnicodeString(button).Utf8());
    testkit::ExpectModalOf<TTextExprSorter>([button](TTextExprSorter& sorter) {
      EXPECT_TRUE(sorter.Active);
      vcl_standin::UserClick(&testkit::Find<TButton>(sorter, button));
    });
    EXPECT_EQ(callform(nullptr, kToolTextExprSorter, false, false, true, nullptr, true),
              std::u16string(button) == u"TxtSortGoBtn");
    EXPECT_EQ(Frame.InPlugIns[ToolRowOf(kToolTextExprSorter)], 0);
    EXPECT_EQ(Screen->FormCount(), 0) << "freed after the show";
  }
  EXPECT_TRUE(UtilityRuns().empty()) << "no utility run: the frame's own dialog";
}

// A dialog seat without a form (a double: every dialog of the frame is
// built) answers like the utilities without a tool, in the user's language,
// and runs nothing.
const DialogSeat* FormlessDialogSeatOf(int toolId) {
  // Static because the caller receives a pointer to it. Only the tool id is set, so the seat has
  // no form; other tools are looked up in the real table.
  static const DialogSeat formless{.toolId = kToolStaffListManager};
  return toolId == kToolStaffListManager ? &formless : DialogSeatOf(toolId);
}

TEST_F(DispatchTest, CommandsWhoseDialogIsNotBuiltSaySo) {
  // The registered services are copied and one entry is exchanged, so the other doubles stay in
  // place. The next test's SetUp registers the full set of doubles again.
  FrameServices services = Services();
  services.dialogSeatOf = &FormlessDialogSeatOf;
  RegisterFrameServices(services);
  for (int lang : {0, 1}) {
    Host.language = lang;
    SCOPED_TRACE(lang == 1 ? "German" : "English");
    SeenBoxes().clear();
    AnswerBox(u"OkBtn");
    // Here the answer is false, unlike the version notice of tool 10. The counter must still go
    // back to 0, which lets the second pass choose the same tool.
    EXPECT_FALSE(callform(nullptr, kToolStaffListManager, false, false, true, nullptr, true));
    ASSERT_EQ(SeenBoxes().size(), 1u);
    EXPECT_EQ(SeenBoxes()[0].text, lang == 1 ? u"Dieses Werkzeug ist in dieser Version nicht verf\u00FCgbar."
                                             : u"This tool is not available in this version.");
    EXPECT_EQ(Frame.InPlugIns[ToolRowOf(kToolStaffListManager)], 0) << "the command can be chosen again";
  }
  EXPECT_TRUE(UtilityRuns().empty());
  EXPECT_EQ(Screen->FormCount(), 0) << "no dialog stays behind";
}

}  // namespace

namespace {

// Takes over the document and the running plug-in of DispatchTest under a suite name of its own.
class RehookTest : public DispatchTest {};

TEST_F(RehookTest, TheCompatibilityOptionHooksTheKeyboardAgainAfterEveryCommand) {
  struct Case {
    int option;
    size_t hooks;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
    SCOPED_TRACE(c.option);
    ASSERT_TRUE(SetRows(Plugin.Options, ProgramOptionRows(), {{"alwaysRehookKeyboard", c.option}}));
    // Read anew in each pass, as the handle to compare with is the one in use just before the
    // command.
    const HHOOK before = Plugin.HookHandle;
    finale_standin::ChoosePluginItem(kTransposeRow);
    // A hook installed again gets a new handle; only one hook stays installed.
    EXPECT_EQ(Plugin.HookHandle != before ? 1u : 0u, c.hooks);
    EXPECT_EQ(win_standin::InstalledHookCount(), 1u);
  }
}

}  // namespace
