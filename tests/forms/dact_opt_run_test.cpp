// The options dialog at run time: Go reads the controls into the kernel,
// runs the engine and writes the values back; Busy, modal dialogs, the
// automatic close, Defaults, Undo/Redo and the dialog's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "dact_opt_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"

namespace {

// Any number will do, as long as no other command sent to the main window during the test shares
// it.
constexpr int kFirstMenuCommand = 4242;

class DActOptRunTest : public DActOptTest {
 protected:
  // The unchecked cast holds because OpenModeless gives its dialogs a RecordingKernel, which is a
  // TFMisc.
  static TFMisc& KernelOf(TDActOpt& dialog) { return static_cast<TFMisc&>(*dialog.Kernel); }
  // Compares addresses without following the pointer, so it may be asked about a dialog that has
  // already been destroyed.
  static bool IsOpen(const TDActOpt* dialog) {
    return std::find(Plugin.ModelessForms.begin(), Plugin.ModelessForms.end(), dialog) != Plugin.ModelessForms.end();
  }
};

TEST_F(DActOptRunTest, GoReadsTheControlsRunsTheEngineAndReports) {
  Plugin.MyItemIDs[0] = kFirstMenuCommand;
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);
  vcl_standin::UserType(&FieldControl<TCustomEdit>(dialog, 0), u"+4");
  vcl_standin::UserType(&FieldControl<TCustomEdit>(dialog, 1), u"20");  // limited to 12
  vcl_standin::UserClick(dialog.FieldControls[2]);

  vcl_standin::UserClick(dialog.OKBtn);

  ASSERT_EQ(Kernels().engineCalls.size(), 1u);
  const EngineCall& call = Kernels().engineCalls[0];
  EXPECT_EQ(call.utility, kUtilityTranspose);
  EXPECT_EQ(call.variant, 1);
  EXPECT_EQ(call.mode, 1);
  EXPECT_TRUE(call.undo);
  EXPECT_TRUE(call.getRegions);
  // The transposition arrives as typed text, the limited number in Value, and check boxes as 1 or
  // 0 in Value.
  EXPECT_EQ(call.optionValues[0].Text, "+4");
  EXPECT_EQ(call.optionValues[1].Value, 12);
  EXPECT_EQ(call.optionValues[2].Value, 1);
  EXPECT_EQ(call.optionValues[3].Value, 0);
  EXPECT_EQ(KernelOf(dialog).Mode, 1);
  EXPECT_EQ(KernelOf(dialog).OptionsDialog, &dialog);
  // The clamped value is shown, Cancel became Close, Finale hears the
  // library's first menu command and the next invocation is ignored.
  EXPECT_EQ(dialog.FieldControls[1]->Text(), u"12");
  EXPECT_EQ(dialog.CancelBtn->Caption(), u"&Close");
  EXPECT_TRUE(Plugin.ignorenextinvoke);
  const auto& commands = finale_standin::MainWindowCommands();
  // Searches the commands instead of comparing the whole list, so other commands may be sent too.
  EXPECT_NE(std::find(commands.begin(), commands.end(), static_cast<UINT>(kFirstMenuCommand)), commands.end());
  EXPECT_EQ(finale_standin::RedrawRequests().size(), 1u);
  EXPECT_FALSE(dialog.Busy);
  EXPECT_TRUE(IsOpen(&dialog));
  // The settings were saved: a new dialog of the utility shows them.
  auto again = BuildDialog(kUtilityTranspose);
  EXPECT_EQ(again->FieldControls[0]->Text(), u"+4");
  EXPECT_EQ(again->FieldControls[1]->Text(), u"12");
}

TEST_F(DActOptRunTest, ModeIsTheActiveTabPage) {
  TDActOpt& dialog = OpenModeless(kUtilityRemove);
  ASSERT_GE(dialog.PageControl1->PageCount(), 3);
  int modeSeen = 0;
  Kernels().duringEngine = [&](TMiscKernel& kernel) { modeSeen = kernel.Mode; };
  // Page indexes start at 0 and modes at 1, so pages 2 and 0 give modes 3 and 1. Going back to the
  // first page shows that the mode is read anew at each Go.
  for (int page : {2, 0}) {
    SCOPED_TRACE(page);
    vcl_standin::UserSelectPage(dialog.PageControl1, page);
    dialog.OKBtnClick(nullptr);
    EXPECT_EQ(modeSeen, page + 1);
  }
}

TEST_F(DActOptRunTest, ExtraButtonsRunTheirModes) {
  TDActOpt& dialog = OpenModeless(kUtilityPlayback);
  vcl_standin::UserClick(dialog.btExtra1);
  vcl_standin::UserClick(dialog.btExtra2);
  // Two recorded calls also show that the first run cleared Busy, or the second button would have
  // been refused.
  ASSERT_EQ(Kernels().engineCalls.size(), 2u);
  EXPECT_EQ(Kernels().engineCalls[0].mode, 2);
  EXPECT_EQ(Kernels().engineCalls[1].mode, 3);
}

TEST_F(DActOptRunTest, GoIsRefusedWhileBusyDuringADistributionAndWhenModal) {
  {
    SCOPED_TRACE("a second Go inside the run");
    TDActOpt& dialog = OpenModeless(kUtilityTranspose);
    // The script presses Go from inside the run. Without the refusal it would call itself again
    // without end.
    Kernels().duringEngine = [&](TMiscKernel&) { dialog.OKBtnClick(nullptr); };
    dialog.OKBtnClick(nullptr);
    EXPECT_EQ(Kernels().engineCalls.size(), 1u);
    // The script holds a reference to this block's dialog, so it must not remain for the later
    // runs.
    Kernels().duringEngine = nullptr;
  }
  {
    SCOPED_TRACE("the kernel's run continues at the next invocation, holding its dialog open");
    Kernels().engineCalls.clear();
    TDActOpt& dialog = OpenModeless(kUtilityTranspose);
    KernelOf(dialog).DialogHeldOpen = true;
    dialog.OKBtnClick(nullptr);
    dialog.CancelBtnClick(nullptr);
    // Handles a close that may have been posted, so a dialog still open afterwards was really
    // refused its Cancel and is not just waiting to close.
    win_standin::Pump();
    EXPECT_TRUE(Kernels().engineCalls.empty());
    EXPECT_TRUE(IsOpen(&dialog));
    KernelOf(dialog).DialogHeldOpen = false;
  }
  {
    SCOPED_TRACE("a modal dialog only closes with OK");
    Kernels().engineCalls.clear();
    RecordingKernel kernel;
    // Must be arranged first, since ActionOptions does not return until the modal dialog is
    // closed.
    testkit::ExpectModalClick(u"OKBtn");
    // The false after nullptr makes the dialog modal, where OpenModeless passes true. The result
    // is true for OK, and the kernel stays on the test's stack.
    EXPECT_TRUE(ActionOptions(kUtilityTranspose, 1, kernel.OptionValues, &kernel.ExtraValues, &kernel.StaffOptions, true,
                              nullptr, false, false, &kernel));
    EXPECT_TRUE(Kernels().engineCalls.empty());
  }
}

// A run that throws must not leave the dialog refusing Go and Cancel.
TEST_F(DActOptRunTest, ExceptionInTheRunLeavesTheDialogUsable) {
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);
  Kernels().duringEngine = [](TMiscKernel&) { throw std::runtime_error("tool failed"); };
  EXPECT_THROW(dialog.OKBtnClick(nullptr), std::runtime_error);
  EXPECT_FALSE(dialog.Busy);

  Kernels().duringEngine = nullptr;
  dialog.OKBtnClick(nullptr);
  // The failed run counts too, because the double records a call before it runs the script that
  // throws.
  EXPECT_EQ(Kernels().engineCalls.size(), 2u);
  dialog.CancelBtnClick(nullptr);
  win_standin::Pump();
  EXPECT_FALSE(IsOpen(&dialog));
  EXPECT_EQ(Kernels().kernelsDestroyed, 1);
}

TEST_F(DActOptRunTest, CloseBoxOrCtrlClosesTheDialogAfterTheRun) {
  struct Row {
    const char* what;
    bool closeTicked, ctrlHeld, altHeld, toolSchedulesReentry, runContinues, closed;
  } rows[] = {
      {"neither", false, false, false, false, false, false},
      {"Close ticked", true, false, false, false, false, true},
      {"Ctrl held", false, true, false, false, false, true},
      {"Ctrl+Alt is not Ctrl alone", false, true, true, false, false, false},
      {"a re-entry is pending", true, false, false, true, false, false},
      {"a run continues at the next invocation", true, false, false, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TDActOpt& dialog = OpenModeless(kUtilityTranspose);
    dialog.cbAutoClose->SetChecked(row.closeTicked);
    win_standin::SetKeyDown(VK_CONTROL, row.ctrlHeld);
    win_standin::SetKeyDown(VK_MENU, row.altHeld);
    Kernels().duringEngine = [&](TMiscKernel&) {
      if (row.toolSchedulesReentry) Plugin.SelfInvoke = 120;
      if (row.runContinues) Runs.Continuation = [] {};
    };
    dialog.OKBtnClick(nullptr);
    // The continuation and the keys are reset before the messages are pumped, so the dialog must
    // decide about closing inside OKBtnClick, while they are still set.
    Runs.Continuation = nullptr;
    win_standin::SetKeyDown(VK_CONTROL, false);
    win_standin::SetKeyDown(VK_MENU, false);
    win_standin::Pump();
    EXPECT_EQ(!IsOpen(&dialog), row.closed);
    if (IsOpen(&dialog)) {
      // A dialog left open is closed here with the re-entry withdrawn, so the next row does not
      // start with this row's leftovers.
      Plugin.SelfInvoke = 0;
      dialog.CancelBtnClick(nullptr);
      win_standin::Pump();
    }
  }
}

TEST_F(DActOptRunTest, InactivateGivesTheFocusToFinale) {
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);
  dialog.cbInactivate->SetChecked(true);
  // The focus starts on an edit field, so finding it on Finale's window afterwards proves that Go
  // moved it.
  dialog.SetActiveControl(static_cast<TWinControl*>(dialog.FieldControls[1]));
  dialog.OKBtnClick(nullptr);
  EXPECT_EQ(GetFocus(), Host.hMainWindow);
}

// A dialog that the next invocation would press must not outlive its mark.
TEST_F(DActOptRunTest, DestroyedDialogIsNoLongerPendingForTheNextInvocation) {
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);
  // Plays a tool that leaves its next step to another invocation, which is to press this dialog's
  // Go again.
  Kernels().duringEngine = [&](TMiscKernel&) {
    Plugin.NextOkDAO = &dialog;
    Plugin.SelfInvoke = 120;
  };
  dialog.OKBtnClick(nullptr);
  ASSERT_EQ(Plugin.NextOkDAO, &dialog);
  EXPECT_TRUE(IsOpen(&dialog));  // no auto-close while a step is pending

  dialog.CancelBtnClick(nullptr);
  win_standin::Pump();
  EXPECT_FALSE(IsOpen(&dialog));
  EXPECT_EQ(Plugin.NextOkDAO, nullptr);
  // The scheduled re-entry is dropped along with the pointer, as it would have no dialog left to
  // press.
  EXPECT_EQ(Plugin.SelfInvoke, 0);
  EXPECT_EQ(Kernels().kernelsDestroyed, 1);
}

TEST_F(DActOptRunTest, DefaultsRestoreTheTableButKeepTheThreeBoxes) {
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);
  // 5 and a tick differ from the table's 0 and clear box, so the reset is visible. The three boxes
  // are likewise moved off their usual state, to show they are left alone.
  vcl_standin::UserType(&FieldControl<TCustomEdit>(dialog, 1), u"5");
  FieldControl<TCheckBox>(dialog, 2).SetChecked(true);
  dialog.cbAutoClose->SetChecked(true);
  dialog.cbCollapse->SetState(cbGrayed);
  dialog.cbInactivate->SetChecked(true);

  vcl_standin::UserClick(dialog.DefaultBtn);

  EXPECT_EQ(dialog.FieldControls[1]->Text(), u"0");
  EXPECT_FALSE(FieldControl<TCheckBox>(dialog, 2).Checked());
  EXPECT_TRUE(dialog.cbAutoClose->Checked());
  EXPECT_EQ(dialog.cbCollapse->State(), cbGrayed);
  EXPECT_TRUE(dialog.cbInactivate->Checked());
  // Exactly one call in all, so opening the dialog must not have asked for the special defaults
  // itself.
  EXPECT_EQ(Kernels().specialDefaultsCalls, 1);
}

TEST_F(DActOptRunTest, UndoAndRedoTypeIntoFinale) {
  FX_StartFinaleEdit("QD Test", kVersionCurrent);
  // Written between the start and end of an edit, the record forms the one undo step that the
  // buttons then take back and restore.
  finale_standin::PutRecord(kTagEnclosure, finale_standin::OtherKey(1), std::vector<uint8_t>(12, 1));
  FX_EndFinaleEdit(kVersionCurrent);
  ASSERT_EQ(finale_standin::DoneUndoSteps(), 1u);
  TDActOpt& dialog = OpenModeless(kUtilityTranspose);

  vcl_standin::UserClick(dialog.UndoBtn);
  // The click only sends input to Finale; the step count changes once the messages are handled.
  win_standin::Pump();
  EXPECT_EQ(finale_standin::DoneUndoSteps(), 0u);
  vcl_standin::UserClick(dialog.RedoBtn);
  win_standin::Pump();
  EXPECT_EQ(finale_standin::DoneUndoSteps(), 1u);
}

TEST_F(DActOptRunTest, NoteNamesAddTheirExtraAccidentals) {
  struct Row {
    const char* text;
    int extra;
  } rows[] = {{"C4", 0}, {"C#4", 0}, {"C##4", 1}, {"C###4", 2}, {"Cbb4", -1}, {"Cbbb4", -2}, {"bbb4", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The host's own result is the base, so only the difference is tested. It counts one
    // accidental of a run and each further one adds a semitone: C###4 needs 2 more, Cbbb4 needs
    // -2.
    const int host = static_cast<int16_t>(FX_StringToMidiNote(row.text, kVersionCurrent));
    EXPECT_EQ(QD_StringToMidiNote(row.text), host + row.extra);
  }
}

}  // namespace
