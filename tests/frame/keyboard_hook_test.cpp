// The keyboard hook: confirmation of remapped keys, the hotkey presets, the
// re-entry key, remapping to commands and keys, the front-window rule, and
// the hook's installation.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <vcl.h>
#include <win_standin.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "forms/program_option_rows.h"
#include "frame/globals.h"
#include "frame/keyboard_hook.h"
#include "frame/menu_rebuild.h"
#include "frame/now_timer.h"
#include "frame/program_options.h"
#include "frame/startup.h"
#include "frame_fixture.h"
#include "host/fx_calls.h"
#include "message_box_driver.h"
#include "named_options.h"
#include "tools/notes/cross_staff.h"
#include "tools/spacing/space_in_measure.h"

namespace {

// Virtual-key codes of the keypad's plus and minus keys, VK_ADD and VK_SUBTRACT.
constexpr BYTE kKeypadPlus = 107;
constexpr BYTE kKeypadMinus = 109;

// Searches everything the main window has received so far. A key pressed with Ctrl is recorded
// with 0x10000 added, so Ctrl+K does not count as a plain K.
bool MainWindowGot(uint32_t key) {
  const auto& keys = finale_standin::MainWindowKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The list of commands grows during a test, so an id proves something only if it has not been sent
// before. The tests use a different id for each thing they check.
bool MainWindowCommanded(UINT id) {
  const auto& commands = finale_standin::MainWindowCommands();
  return std::find(commands.begin(), commands.end(), id) != commands.end();
}

// Creates an unowned top-level window whose title is all that matters to the hook. The caller
// destroys it.
HWND TopWindow(const char16_t* title) {
  return CreateWindowExW(0, u"QdTestWindow", title, WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

class KeyboardHookTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    SeenBoxes().clear();
    finale_standin::NewDocument(u"Keys");
    for (int i = 0; i < 4; ++i) finale_standin::AddMeasure();
    finale_standin::AddStaff();
    StartPlugin();
    // The menu is built by a timer after the start, so the clock has to move on before the hook
    // can be tested.
    win_standin::Advance(kTimerStartMs);  // builds the menu
    ASSERT_TRUE(Frame.MenuCreated);
    // The hook acts only while Finale or one of its palettes is in front. The main window also
    // needs the focus, or keys that pass the hook would not arrive in its list.
    win_standin::SetForeground(finale_standin::MainWindow());
    SetFocus(finale_standin::MainWindow());
  }
  void Select() {
    EREGION region{};
    region.start.measure = 1;
    region.end.measure = 2;
    finale_standin::SetSelection(region);
  }
  // The keys stay down until the test releases them, as modifiers held over a typed key must.
  void Hold(std::initializer_list<BYTE> keys) {
    for (BYTE key : keys) win_standin::SetKeyDown(key, true);
  }
  void Type(BYTE vk) {
    win_standin::TypeKey(vk);
    win_standin::Pump();
  }
};

TEST_F(KeyboardHookTest, ARemappedKeyWithConfirmationAsksOnceAndPassesOrSwallowsTheKey) {
  ASSERT_TRUE(Plugin.enableassignments);
  // The first record of the list that start-up leaves is the one for Delete. It only has to be
  // enabled here.
  ASSERT_EQ(Frame.Assignments[0].oldkey, VK_DELETE);
  Frame.Assignments[0].enabled = 1;
  for (int answer : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(answer);
    // A reference to the live list: counting before and after the key gives the number of Deletes
    // that this pass let through.
    const auto& keys = finale_standin::MainWindowKeys();
    const long deletesBefore = std::count(keys.begin(), keys.end(), uint32_t{VK_DELETE});
    const size_t boxes = win_standin::MessageBoxes().size();
    win_standin::QueueMessageBoxAnswer(answer);
    Type(VK_DELETE);
    ASSERT_EQ(win_standin::MessageBoxes().size(), boxes + 1) << "press and release ask once";
    const win_standin::MessageBoxRecord& box = win_standin::MessageBoxes().back();
    EXPECT_EQ(box.text,
              u"Please confirm the following key: DEL. To disable this confirmation request, see the "
              u"Options dialog of Quodeck.");
    EXPECT_EQ(box.caption, u"Quodeck Confirmation Request");
    // The low four bits of a message box type hold its set of buttons; the mask removes icon and
    // default-button flags.
    EXPECT_EQ(box.type & 0xF, static_cast<UINT>(MB_OKCANCEL));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), uint32_t{VK_DELETE}) - deletesBefore, answer == IDOK ? 1 : 0);
    EXPECT_TRUE(Frame.Initialized);
  }
}

TEST_F(KeyboardHookTest, AltArrowsRunCrossStaffSilentlyOnlyWithASelection) {
  struct Case {
    BYTE key;
    bool selection;
    int direction;  // -1: no run
  };
  for (const Case& c : {Case{VK_DOWN, true, 1}, Case{VK_UP, true, 0}, Case{VK_DOWN, false, -1}}) {
    SCOPED_TRACE(testing::Message() << int(c.key) << " selection " << c.selection);
    UtilityRuns().clear();
    // 7 is a direction that the hook does not write. If it is still there afterwards, the preset
    // was left alone, as the case without a selection expects.
    ASSERT_TRUE(SetRows(Frame.HotData, CrossStaffOptionRows(), {{"direction", 7}}));
    if (c.selection) Select(); else finale_standin::ClearSelection();
    Hold({VK_MENU});
    Type(c.key);
    win_standin::SetKeyDown(VK_MENU, false);
    if (c.direction < 0) {
      EXPECT_TRUE(UtilityRuns().empty());
      EXPECT_EQ(cross_staff_rows::kDirection.Value(Frame.HotData), 7);
      continue;
    }
    ASSERT_EQ(UtilityRuns().size(), 1u);
    // Down writes direction 1 and Up writes 0 into the preset, and both start utility 85.
    EXPECT_EQ(UtilityRuns()[0].utility, 85);
    EXPECT_TRUE(UtilityRuns()[0].hadPreset);
    EXPECT_TRUE(UtilityRuns()[0].skip) << "no dialog";
    EXPECT_EQ(cross_staff_rows::kDirection.Value(Frame.HotData), c.direction);
    EXPECT_EQ(Frame.HotKeyStart, 0) << "the preset is used once";
  }
}

TEST_F(KeyboardHookTest, ShiftKeypadKeysPrepareTheSpacingPresets) {
  ASSERT_TRUE(SetRows(Plugin.Options, ProgramOptionRows(), {{"spacingHotkeyStep", 20}}));
  struct Case {
    std::initializer_list<BYTE> held;
    BYTE key;
    int addRemoveOption;
    int utility;
    int amount;
    int place;  // -1: not set
  };
  // Shift alone runs utility 18, and Ctrl switches to utility 4; option 1 exchanges the two. Alt
  // leads to utility 4 as well, with place 1, or 0 together with Ctrl, where Ctrl alone gives 2.
  // Minus negates the step of 20 and changes nothing else, so Shift with minus still runs 18 with
  // -20.
  const Case cases[] = {
      {{VK_SHIFT}, kKeypadPlus, 0, 18, 20, -1},
      {{VK_SHIFT}, kKeypadMinus, 0, 18, -20, -1},  // Compress's values, Expand's run
      {{VK_SHIFT}, kKeypadPlus, 1, 4, 20, 2},
      {{VK_SHIFT, VK_CONTROL}, kKeypadPlus, 1, 18, 20, -1},
      {{VK_SHIFT, VK_CONTROL}, kKeypadPlus, 0, 4, 20, 2},
      {{VK_SHIFT, VK_MENU}, kKeypadMinus, 0, 4, -20, 1},
      {{VK_SHIFT, VK_MENU, VK_CONTROL}, kKeypadPlus, 0, 4, 20, 0},
  };
  Select();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.held.size() << " held, key " << int(c.key) << ", option " << c.addRemoveOption);
    UtilityRuns().clear();
    // -5 marks the place as untouched. Utility 18 must leave it, while utility 4 overwrites it
    // with 0, 1 or 2.
    ASSERT_TRUE(SetRows(Frame.HotData, SpaceInMeasureOptionRows(), {{"addAfter", -5}}));
    ASSERT_TRUE(SetRows(Plugin.Options, ProgramOptionRows(), {{"hotkeysAddRemoveSpace", c.addRemoveOption}}));
    Hold(c.held);
    Type(c.key);
    // Released before the next case, which would otherwise start with these modifiers still down.
    for (BYTE key : c.held) win_standin::SetKeyDown(key, false);
    ASSERT_EQ(UtilityRuns().size(), 1u);
    EXPECT_EQ(UtilityRuns()[0].utility, c.utility);
    EXPECT_EQ(Frame.HotData[0].Value, c.amount);
    EXPECT_EQ(Frame.HotData[1].Value, c.place < 0 ? -5 : c.place);
    EXPECT_FALSE(MainWindowGot(c.key));
  }
}

TEST_F(KeyboardHookTest, WhileAReentryWaitsKeypadPlusRestartsTheTimerAndIsSwallowed) {
  ASSERT_FALSE(Frame.NowEvent->Timer1->Enabled());
  // The step that waits is an options dialog whose Go the re-entry presses.
  int dialog = 0;
  // Only the address is used, to show that a dialog waits. The Go service is a double, so no real
  // dialog is needed behind it.
  Plugin.NextOkDAO = reinterpret_cast<TDActOpt*>(&dialog);
  Plugin.SelfInvoke = 120;
  Type(kKeypadPlus);
  EXPECT_TRUE(Frame.NowEvent->Timer1->Enabled());
  EXPECT_EQ(Frame.NowEvent->Timer1->Interval(), kReentryMs);
  EXPECT_FALSE(MainWindowGot(kKeypadPlus));
  // Shows that only the re-entry key is held back while a step waits.
  Type('A');
  EXPECT_TRUE(MainWindowGot('A')) << "other keys pass";
  // Counted before the clock moves, so the invocation made by the timer can be told from earlier
  // ones. The timer chooses item 0, and that invocation presses the waiting Go instead of running
  // the item.
  const size_t before = finale_standin::Invocations().size();
  win_standin::Advance(kReentryMs);
  ASSERT_EQ(finale_standin::Invocations().size(), before + 1);
  EXPECT_EQ(finale_standin::Invocations().back().index, 0);
  EXPECT_EQ(Plugin.NextOkDAO, nullptr) << "the waiting dialog's Go was pressed";
  EXPECT_EQ(Plugin.SelfInvoke, 0);
}

TEST_F(KeyboardHookTest, AssignmentsSendCommandsTypeOtherKeysAndSkipSelfMappings) {
  TAssignment toCommand;
  toCommand.oldkey = VK_F2;
  toCommand.newkey = 0x6000;
  toCommand.ismenu = 1;
  toCommand.enabled = 1;
  TAssignment toCtrlK;
  toCtrlK.oldkey = VK_F3;
  toCtrlK.newkey = 'K';
  toCtrlK.newctrl = 1;
  toCtrlK.enabled = 1;
  TAssignment selfF4;
  selfF4.oldkey = VK_F4;
  selfF4.newkey = VK_F4;
  selfF4.enabled = 1;
  TAssignment f4ToCommand = toCommand;
  f4ToCommand.oldkey = VK_F4;
  f4ToCommand.newkey = 0x6001;
  TAssignment disabled = toCommand;
  disabled.oldkey = VK_F6;
  disabled.newkey = 0x6002;
  disabled.enabled = 0;
  // Order matters for F4, which has two records. The first maps the key onto itself and is
  // skipped, so the search goes on and the second sends 0x6001.
  Frame.Assignments = {toCommand, toCtrlK, selfF4, f4ToCommand, disabled};

  Type(VK_F2);
  EXPECT_TRUE(MainWindowCommanded(0x6000));
  EXPECT_FALSE(MainWindowGot(VK_F2));
  Type(VK_F3);
  // 0x10000 marks Ctrl, so the window received Ctrl+K and not a bare K.
  EXPECT_TRUE(MainWindowGot(0x10000 | 'K'));
  EXPECT_FALSE(MainWindowGot(VK_F3));
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "Ctrl is released again";
  Type(VK_F4);
  EXPECT_TRUE(MainWindowCommanded(0x6001));
  Type(VK_F6);
  EXPECT_FALSE(MainWindowCommanded(0x6002));
  EXPECT_TRUE(MainWindowGot(VK_F6));

  Plugin.enableassignments = false;
  Type(VK_F2);
  // The count stays at the 1 from the first F2, so the second press sent no command.
  EXPECT_EQ(std::count(finale_standin::MainWindowCommands().begin(), finale_standin::MainWindowCommands().end(),
                       0x6000u),
            1) << "the remapper is off";
}

// A key the hook types itself is never remapped again: Delete and Backspace
// swapped type each other once, and a key mapped onto itself whose stored
// new key carries garbage in its upper bytes passes as a self-mapping.
TEST_F(KeyboardHookTest, KeysTheHookTypesAreNeverRemappedAgain) {
  TAssignment deleteToBackspace;
  deleteToBackspace.oldkey = VK_DELETE;
  deleteToBackspace.newkey = VK_BACK;
  deleteToBackspace.enabled = 1;
  TAssignment backspaceToDelete = deleteToBackspace;
  backspaceToDelete.oldkey = VK_BACK;
  backspaceToDelete.newkey = VK_DELETE;
  TAssignment homeWithGarbage;
  homeWithGarbage.oldkey = VK_HOME;
  // Only the low byte is the key, here VK_HOME. Compared with all its bits, the record would not
  // look like a self-mapping and Home would be typed again.
  homeWithGarbage.newkey = 0x7A000000 | VK_HOME;
  homeWithGarbage.enabled = 1;
  Frame.Assignments = {deleteToBackspace, backspaceToDelete, homeWithGarbage};
  const auto count = [](uint32_t key) {
    const auto& keys = finale_standin::MainWindowKeys();
    return std::count(keys.begin(), keys.end(), key);
  };

  Type(VK_DELETE);
  // The Backspace that the hook types passes through the hook too. If it were remapped, it would
  // turn into Delete again, and the two records would keep calling each other.
  EXPECT_EQ(count(VK_BACK), 1);
  EXPECT_EQ(count(VK_DELETE), 0);
  Type(VK_BACK);
  // The lists are not cleared in between: Backspace adds one Delete, while the count of Backspaces
  // stays at the 1 from the previous step.
  EXPECT_EQ(count(VK_DELETE), 1);
  EXPECT_EQ(count(VK_BACK), 1);
  Type(VK_HOME);
  EXPECT_EQ(count(VK_HOME), 1);
}

TEST_F(KeyboardHookTest, OnlyFinaleAndItsPalettesInFrontLetTheHookAct) {
  TAssignment toCommand;
  toCommand.oldkey = VK_F2;
  toCommand.ismenu = 1;
  toCommand.enabled = 1;
  struct Case {
    const char16_t* title;
    bool acts;
  };
  UINT id = 0x6100;
  // The titles are compared as a whole, so "Main Tool Palette 2" is refused although it begins
  // with a palette's title.
  for (const Case& c : {Case{u"Main Tool Palette", true}, Case{u"Instrument List", true},
                        Case{u"Some Dialog", false}, Case{u"Main Tool Palette 2", false}}) {
    SCOPED_TRACE(win_standin::Narrow(c.title));
    // A new id for each window, 0x6101 for the first, because commands recorded in earlier passes
    // stay in the list.
    toCommand.newkey = static_cast<int32_t>(++id);
    Frame.Assignments = {toCommand};
    const HWND palette = TopWindow(c.title);
    win_standin::SetForeground(palette);
    // The focus goes back to the main window while the other window stays in front, so the front
    // window alone decides whether the hook acts.
    SetFocus(finale_standin::MainWindow());
    Type(VK_F2);
    EXPECT_EQ(MainWindowCommanded(id), c.acts);
    DestroyWindow(palette);
  }
}

TEST_F(KeyboardHookTest, AFailedInstallationIsReportedAndStartUpStillSucceeds) {
  // The fixture has already started the plug-in with a working hook. Stopping and resetting gives
  // ExtensionInit the state of a fresh load.
  finale_standin::StopPlugin();
  ResetFrameState();
  win_standin::SetOpenProcessFailure(5);
  win_standin::SetHookFailure(1428);
  AnswerBox(u"OkBtn");
  uint32_t value = 0;
  // The reset cleared the window handle, so it is entered again before the direct call.
  Host.hMainWindow = finale_standin::MainWindow();
  EXPECT_EQ(ExtensionInit(finale_standin::MainWindow(), &value), 1);
  EXPECT_EQ(Plugin.HookHandle, nullptr);
  ASSERT_EQ(SeenBoxes().size(), 1u);
  EXPECT_EQ(SeenBoxes()[0].text.substr(0, 80),
            u"Quodeck is unable to install its keyboard hook (error code 1428). Several plug-i");
  EXPECT_NE(Frame.NowEvent, nullptr) << "the timer exists without the hook";

  // Only the hook's failure is lifted; opening the process still fails with 5. The hook can
  // therefore be installed without that access.
  win_standin::SetHookFailure(0);
  HookFinale();
  EXPECT_NE(Plugin.HookHandle, nullptr) << "no access to Finale's process is needed";
  EXPECT_EQ(win_standin::InstalledHookCount(), 1u);
  ExtensionTerminate();
}

TEST_F(KeyboardHookTest, TabAndEnterGoToTheActiveModelessDialogAndAnOpenListKeepsItsKeys) {
  Frame.Initialized = true;
  TForm* dialog = new TForm(Application);
  // The controls are owned by the dialog and go with it when it is deleted. The second edit is
  // added right after the first, which makes it the next stop for Tab.
  TEdit* first = new TEdit(dialog);
  first->SetParent(dialog);
  TEdit* second = new TEdit(dialog);
  second->SetParent(dialog);
  TComboBox* combo = new TComboBox(dialog);
  combo->SetParent(dialog);
  dialog->Show();
  first->SetFocus();
  ASSERT_EQ(Screen->ActiveForm(), dialog);

  Type(VK_TAB);
  EXPECT_TRUE(second->Focused()) << "Tab moves the focus inside the dialog";

  combo->SetFocus();
  for (BYTE key : {BYTE{VK_RETURN}, BYTE{VK_ESCAPE}}) {
    SCOPED_TRACE(int(key));
    // Opened again in each pass, because the key before it closed the list. Enter and Escape must
    // both end at the list and not reach the dialog.
    combo->SetDroppedDown(true);
    Type(key);
    EXPECT_FALSE(combo->DroppedDown()) << "the list itself took the key";
    EXPECT_TRUE(dialog->Visible()) << "the open list keeps the key";
    EXPECT_TRUE(combo->Focused());
  }
  // With the list closed, the same Escape now belongs to the dialog.
  combo->SetDroppedDown(false);
  Type(VK_ESCAPE);
  EXPECT_FALSE(dialog->Visible()) << "Escape closes the dialog";
  delete dialog;
}

}  // namespace
