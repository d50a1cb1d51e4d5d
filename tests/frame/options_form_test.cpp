// The Options dialog as a user meets it: opened by the Options command,
// edited, confirmed or cancelled, with the settings it leaves in the registry.
#include <gtest/gtest.h>

#include <testkit/modal.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/add_key_ass_form.h"
#include "frame/callform.h"
#include "frame/globals.h"
#include "frame/options_form.h"
#include "frame/program_options.h"
#include "frame/tool_table.h"
#include "frame_fixture.h"
#include "message_box_driver.h"

namespace {

using vcl_standin::UserClick;
using vcl_standin::UserType;

const std::u16string kKey = u"Software\\BRELIMOR";

std::u16string Text(const UnicodeString& s) { return s.c_str(); }

// A missing value reads as "<absent>", which keeps it apart from a stored empty string and makes a
// failed comparison readable.
std::u16string Stored(const char16_t* name) {
  return win_standin::RegistryString(kKey, name).value_or(u"<absent>");
}

// Tests work on the real dialog opened through callform and check three places: the controls, the
// live settings in Frame and Plugin, and the registry. A closed dialog is only destroyed when
// messages are pumped, so a test that opens a second one pumps in between.
class OptionsFormTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    SeenBoxes().clear();
    ReadOptions();  // first start: an empty key
  }
  // Pumping comes first so that a dialog already closed can release itself and clear
  // Frame.OptionsForm. Only a dialog still open is then deleted here; deleting a null pointer does
  // nothing. The flags and the list of modeless forms are reset because some tests end with the
  // dialog open.
  void TearDown() override {
    win_standin::Pump();
    delete Frame.OptionsForm;
    Frame.OptionsForm = nullptr;
    Frame.OptionsActive = Frame.InAss = false;
    Plugin.ModelessForms.clear();
    FrameTest::TearDown();
  }

  // Opens the dialog by the same route as the menu command. It throws because it returns a
  // reference, and a gtest ASSERT cannot leave a function that returns a value. The reference is
  // dead once the dialog has been closed and the messages pumped.
  TOptionsForm& Open() {
    callform(nullptr, kToolOptions, false, false, true, nullptr, true);
    if (Frame.OptionsForm == nullptr) throw std::logic_error("the Options command opened no dialog");
    return *Frame.OptionsForm;
  }
  // The record texts of the remapper list with their ticks.
  static std::vector<std::u16string> Rows(TOptionsForm& form) {
    std::vector<std::u16string> rows;
    for (int i = 0; i < form.AssignBox->Count(); ++i)
      rows.push_back(Text(form.AssignBox->Items()->Strings(i)) + (form.AssignBox->Checked(i) ? u" [x]" : u" [ ]"));
    return rows;
  }
};

TEST_F(OptionsFormTest, FirstStartShowsTheDefaultsAndOkStoresThem) {
  TOptionsForm& form = Open();
  EXPECT_EQ(Text(form.Caption()), u"Quodeck Options 3.00rc10");
  EXPECT_TRUE(form.Visible());
  // The dialog must be modeless: it is registered in Plugin.ModelessForms and owned by Finale's
  // main window.
  EXPECT_FALSE(form.FormState().Contains(fsModal));
  ASSERT_EQ(Plugin.ModelessForms.size(), 1u);
  EXPECT_EQ(Plugin.ModelessForms[0], &form);
  EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), Host.hMainWindow);
  EXPECT_EQ(Text(form.HotKey->Text()), u"(none)");
  EXPECT_EQ(form.HotKey->Items()->Count(), kKeyNameCount);
  EXPECT_EQ(Text(form.Metatool->Text()), u"1");
  EXPECT_TRUE(form.AssignButton->Checked());
  EXPECT_EQ(Rows(form), (std::vector<std::u16string>{u"DEL (ask) [ ]", u"BACKSP (ask) [ ]", u"HOME (ask) [ ]",
                                                     u"END (ask) [ ]"}));
  // Reading and showing the defaults must not store them. The list reaches the registry only with
  // OK.
  EXPECT_FALSE(win_standin::RegistryString(kKey, u"Assignments64").has_value());

  UserClick(form.OkButton);
  // The three letters stand for Shift, Ctrl and Alt, upper case meaning on, and the decimal key
  // code follows. "sca0" is therefore no modifier and no key.
  EXPECT_EQ(Stored(u"ExplorerHotkeyV3"), u"sca0");
  EXPECT_EQ(Stored(u"ExplorerMetatool"), u"1");
  const std::u16string list = Stored(u"Assignments64");
  // One character for the remapper switch plus four records of 40 hexadecimal digits: 1 + 4 * 40 =
  // 161.
  EXPECT_EQ(list.size(), 161u);
  // The leading 1 is the switch. The record behind it holds its numbers with the low byte first,
  // so 2E000000 is 46, the DEL key, once as the old key and once as the new one. The next record
  // begins with 08, BACKSP.
  EXPECT_EQ(list.substr(0, 41), u"12E0000002E000000000100000000000000000000");
  EXPECT_EQ(list.substr(41, 40), u"0800000008000000000100000000000000000000");
  EXPECT_TRUE(SeenBoxes().empty());
  EXPECT_FALSE(Frame.OptionsActive);

  win_standin::Pump();  // the dialog releases itself
  EXPECT_EQ(Frame.OptionsForm, nullptr);
  EXPECT_TRUE(Plugin.ModelessForms.empty());
}

TEST_F(OptionsFormTest, OkStoresTheHotkeyAsTyped) {
  struct Case {
    const char16_t* typed;
    bool withCtrl;
    const char16_t* stored;
    const char16_t* shown;  // the box after OK
    bool alert;
  };
  // F5 has key code 116, so with Ctrl ticked it is stored as "sCa116". Lower case is accepted,
  // "#186" gives a code directly, and an empty box or "(none)" stores 0. Unknown text such as
  // "zzz" also stores 0 but raises the alert first. In each case the box itself ends up in upper
  // case.
  const Case cases[] = {
      {u"F5", true, u"sCa116", u"F5", false},
      {u"f5", false, u"sca116", u"F5", false},
      {u"x", false, u"sca88", u"X", false},
      {u"(none)", false, u"sca0", u"(NONE)", false},
      {u"", true, u"sCa0", u"", false},
      {u"#186", false, u"sca186", u"#186", false},
      {u"zzz", false, u"sca0", u"ZZZ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(UnicodeString(c.typed).Utf8()));
    SeenBoxes().clear();
    TOptionsForm& form = Open();
    UserType(form.HotKey, c.typed);
    // A click toggles the box, and each new dialog starts from what the previous case stored.
    // After the first case Ctrl is already on, so clicking without this check would give the wrong
    // state.
    if (form._Ctrl->Checked() != c.withCtrl) UserClick(form._Ctrl);
    // The alert is modal and appears inside the OK click, so the answer has to be waiting.
    if (c.alert) AnswerBox(u"OkBtn");
    UserClick(form.OkButton);
    EXPECT_EQ(Stored(u"ExplorerHotkeyV3"), c.stored);
    EXPECT_EQ(Text(form.HotKey->Text()), c.shown);
    ASSERT_EQ(SeenBoxes().size(), c.alert ? 1u : 0u);
    if (c.alert) {
      EXPECT_EQ(SeenBoxes()[0].text, u"Key not found");
    }
    win_standin::Pump();
    // The old form must be gone before the next round, or Open would find the dialog still there
    // and open no new one.
    ASSERT_EQ(Frame.OptionsForm, nullptr);
  }
}

TEST_F(OptionsFormTest, TheNextDialogShowsTheStoredSettings) {
  TOptionsForm& first = Open();
  UserType(first.HotKey, u"f5");
  UserClick(first._shift);
  UserType(first.Metatool, u"q");
  vcl_standin::UserToggleCheck(first.AssignBox, 1);  // BACKSP on
  UserClick(first.AssignButton);                     // remapper off
  EXPECT_FALSE(first.AssignBox->Enabled());
  UserClick(first.OkButton);
  win_standin::Pump();
  // The live settings hold the interpreted values: "f5" has become 116 and "q" has become 'Q'. The
  // second dialog below shows the text as typed instead.
  EXPECT_EQ(Frame.hotkey, 116);
  EXPECT_TRUE(Frame.shift);
  EXPECT_EQ(Plugin.metatool, 'Q');
  EXPECT_FALSE(Plugin.enableassignments);

  // The boxes come back as they were confirmed (the dialog's own settings
  // value is saved before the hotkey box is upper-cased).
  TOptionsForm& second = Open();
  EXPECT_EQ(Text(second.HotKey->Text()), u"f5");
  EXPECT_TRUE(second._shift->Checked());
  EXPECT_EQ(Text(second.Metatool->Text()), u"q");
  EXPECT_FALSE(second.AssignButton->Checked());
  // The tick on BACKSP survives although the remapper was switched off in the same session: the
  // switch and the ticks are stored independently.
  EXPECT_EQ(Rows(second), (std::vector<std::u16string>{u"DEL (ask) [ ]", u"BACKSP (ask) [x]", u"HOME (ask) [ ]",
                                                       u"END (ask) [ ]"}));
}

TEST_F(OptionsFormTest, GermanHostsReadGermanTexts) {
  // The language is set before the dialog opens, so the captions are already German when it is
  // shown.
  Host.language = 1;
  TOptionsForm& form = Open();
  EXPECT_EQ(Text(form.Caption()), u"Quodeck Einstellungen");
  EXPECT_EQ(Text(form.AddBtn->Caption()), u"Neu...");
  EXPECT_EQ(Text(form.BitBtn1->Caption()), u"Abbruch");
  EXPECT_EQ(Text(form._shift->Caption()), u"Shift");
  EXPECT_EQ(form.Memo1->Lines()->Count(), 12);
  EXPECT_EQ(Text(form.AssignBox->Items()->Strings(0)), u"DEL (fragen)");
}

// Remove and Add change Frame.Assignments at once, before any OK. Cancel therefore has to put the
// earlier list back, not merely close the dialog. Nothing has been stored at this point, so that
// list is the four defaults.
TEST_F(OptionsFormTest, CancelBringsTheStoredListBack) {
  struct Case {
    const char* name;
    std::function<void(TOptionsForm&)> change;
  };
  const Case cases[] = {
      {"remove", [](TOptionsForm& form) {
         vcl_standin::UserSelect(form.AssignBox, 1);
         UserClick(form.RemoveBtn);
         EXPECT_EQ(Frame.Assignments.size(), 3u);
         EXPECT_EQ(form.AssignBox->Count(), 3);
       }},
      {"add", [](TOptionsForm& form) {
         // The editor runs modally inside the click on Add, so the code that operates it must be
         // registered before that click.
         testkit::ExpectModalOf<TAddKeyAssForm>([](TAddKeyAssForm& editor) {
           UserType(editor.HotKey, u"q");
           UserClick(editor.OkBtn);
         });
         UserClick(form.AddBtn);
         EXPECT_EQ(Frame.Assignments.size(), 5u);
         // Only the key was chosen in the editor, so nothing follows the arrow. A record added
         // this way starts out ticked.
         EXPECT_EQ(Text(form.AssignBox->Items()->Strings(4)), u"Q -> ");
         EXPECT_TRUE(form.AssignBox->Checked(4));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOptionsForm& form = Open();
    c.change(form);
    UserClick(form.BitBtn1);
    EXPECT_FALSE(Frame.OptionsActive);
    ASSERT_EQ(Frame.Assignments.size(), 4u);
    // The size alone would not show that the right record returned. BACKSP must be back at index
    // 1, the place from which the first case removed it.
    EXPECT_EQ(Frame.Assignments[1].oldkey, VK_BACK);
    EXPECT_FALSE(win_standin::RegistryString(kKey, u"Assignments64").has_value());
    win_standin::Pump();
  }
}

// While the editor is open the Options dialog is hidden and InAss is set. Cancelling has to undo
// both and also drop the record that Add was creating, from the live list and from the list box.
TEST_F(OptionsFormTest, AnEditorCancelledAfterAddLeavesNoRecord) {
  TOptionsForm& form = Open();
  testkit::ExpectModalOf<TAddKeyAssForm>([&form](TAddKeyAssForm& editor) {
    EXPECT_TRUE(Frame.InAss);
    EXPECT_FALSE(form.Visible());
    // The refusal is itself a box inside the editor's OK click, so it is answered in advance.
    AnswerBox(u"OkBtn");
    UserClick(editor.OkBtn);  // no key yet: refused, the editor stays
    ASSERT_EQ(SeenBoxes().size(), 1u);
    EXPECT_EQ(SeenBoxes()[0].text, u"Please choose a key to assign the menu item to");
    EXPECT_TRUE(editor.Visible());
    UserClick(editor.CancelBtn);
  });
  UserClick(form.AddBtn);
  EXPECT_FALSE(Frame.InAss);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(Frame.Assignments.size(), 4u);
  EXPECT_EQ(form.AssignBox->Count(), 4);
}

// Unlike the key list, clearing ShowMessages takes effect at once and Cancel does not undo it.
// LastAnswers is left alone by both.
TEST_F(OptionsFormTest, TheMessageMemoryStaysResetAfterCancel) {
  Plugin.ShowMessages = "1101";
  Plugin.LastAnswers = "0060";
  TOptionsForm& form = Open();
  UserClick(form.ShowAllMsgs);
  UserClick(form.BitBtn1);
  EXPECT_EQ(Plugin.ShowMessages, "");
  EXPECT_EQ(Plugin.LastAnswers, "0060");
}

TEST_F(OptionsFormTest, TheOptionsCommandWhileOpenDoesNothing) {
  TOptionsForm& form = Open();
  EXPECT_FALSE(callform(nullptr, kToolOptions, false, false, true, nullptr, true));
  EXPECT_EQ(Frame.OptionsForm, &form);
  EXPECT_EQ(Plugin.ModelessForms.size(), 1u);
  // The forms on the screen are counted because a second dialog could exist without
  // Frame.OptionsForm pointing to it.
  int dialogs = 0;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->ClassName() == u"TOptionsForm") ++dialogs;
  EXPECT_EQ(dialogs, 1);
}

// While the editor is open, the Options dialog must ignore closing, Cancel, OK and Add. Otherwise
// it could be released, or the list changed, underneath the editor that is working on one of its
// records.
TEST_F(OptionsFormTest, TheDialogStaysWhileTheEditorIsOpen) {
  TOptionsForm& form = Open();
  testkit::ExpectModalOf<TAddKeyAssForm>([&form](TAddKeyAssForm& editor) {
    // The hidden dialog still meets a close request and its button handlers.
    SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    // The handlers are called directly because the dialog is hidden and a user could not click its
    // buttons.
    form.BitBtn1Click(nullptr);
    form.OkButtonClick(nullptr);
    form.AddBtnClick(nullptr);
    EXPECT_EQ(Frame.Assignments.size(), 4u);
    EXPECT_TRUE(Frame.OptionsActive);
    // No hotkey in the registry shows that the OK handler returned without storing anything.
    EXPECT_FALSE(win_standin::RegistryString(kKey, u"ExplorerHotkeyV3").has_value());
    UserClick(editor.CancelBtn);
  });
  vcl_standin::UserSelect(form.AssignBox, 0);
  UserClick(form.EditBtn);
  // A release requested by the earlier WM_CLOSE would be carried out here, so the dialog is
  // checked only after pumping.
  win_standin::Pump();
  ASSERT_EQ(Frame.OptionsForm, &form);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(Frame.Assignments.size(), 4u);  // Edit never removes the record
  form.Close();  // now it closes like Cancel
  EXPECT_FALSE(Frame.OptionsActive);
}

// A key press on the Listen button counts only after the button was clicked. The first key is then
// taken even if it is a modifier: Shift has code 16 and no name of its own, so the box shows
// "#16".
TEST_F(OptionsFormTest, ListenNamesTheFirstKeyPressed) {
  TOptionsForm& form = Open();
  SendMessageW(form.Listen1->Handle(), WM_KEYDOWN, VK_F7, 0);
  EXPECT_EQ(Text(form.HotKey->Text()), u"(none)");  // not listening
  UserClick(form.Listen1);
  SendMessageW(form.Listen1->Handle(), WM_KEYDOWN, VK_SHIFT, 0);
  EXPECT_EQ(Text(form.HotKey->Text()), u"#16");
}

TEST_F(OptionsFormTest, DefaultsBringBackTheDesignedValues) {
  // "SCa116" is Shift, Ctrl and F5. Each setting starts away from its default, so the button has
  // something to change.
  win_standin::SetRegistryString(kKey, u"ExplorerHotkeyV3", u"SCa116");
  win_standin::SetRegistryString(kKey, u"ExplorerMetatool", u"z");
  ReadOptions();
  TOptionsForm& form = Open();
  ASSERT_EQ(Text(form.HotKey->Text()), u"F5");
  UserClick(form.Defaults);
  // Defaults leaves the hotkey box empty, whereas a dialog opened with no hotkey shows "(none)".
  // Both are stored as code 0.
  EXPECT_EQ(Text(form.HotKey->Text()), u"");
  EXPECT_FALSE(form._shift->Checked());
  EXPECT_FALSE(form._Ctrl->Checked());
  EXPECT_EQ(Text(form.Metatool->Text()), u"1");
  EXPECT_TRUE(form.AssignButton->Checked());
  EXPECT_EQ(form.AssignBox->Count(), 4);
}

// The page is run as utility 21, variant 1, and must be modal with no preset values. The last
// service call shows that the same page is then read again silently, so that changes made there
// take effect.
TEST_F(OptionsFormTest, MoreProgramOptionsRunsThePageModallyAndReloadsIt) {
  TOptionsForm& form = Open();
  UserClick(form.MoreBtn);
  ASSERT_EQ(UtilityRuns().size(), 1u);
  EXPECT_EQ(UtilityRuns()[0].utility, 21);
  EXPECT_EQ(UtilityRuns()[0].variant, 1);
  EXPECT_FALSE(UtilityRuns()[0].modelessOK);
  EXPECT_FALSE(UtilityRuns()[0].hadPreset);
  ASSERT_FALSE(LaterServiceCalls().empty());
  EXPECT_EQ(LaterServiceCalls().back(), "ActionOptions 21/1 silent");
  EXPECT_TRUE(Frame.OptionsActive);  // the Options dialog stays open
}

// A row is built from the modifiers and name of the old key, an arrow with the new key, and then
// the flags. Each case isolates one part of that text.
TEST_F(OptionsFormTest, RowsNameTheKeyAndWhatReplacesIt) {
  struct Case {
    TAssignment record;
    const char16_t* row;
  };
  // Every field starts at zero, and the callback sets only those that matter to the case.
  auto make = [](int16_t oldkey, int32_t newkey, std::function<void(TAssignment&)> more) {
    TAssignment r{};
    r.oldkey = oldkey;
    r.newkey = newkey;
    more(r);
    return r;
  };
  // A key mapped to itself shows no arrow even when newshift is set, while newkey 0 keeps the
  // arrow with nothing behind it. Command 4242 is in no menu, so its row falls back to the number
  // and a note.
  const Case cases[] = {
      {make('A', 'A', [](TAssignment& r) { r.newshift = 1; }), u"A"},  // onto itself: no arrow
      {make('A', 'B', [](TAssignment& r) { r.oldctrl = r.newshift = r.newalt = 1; }), u"Ctrl-A -> Shift-Alt-B"},
      {make(VK_F5, 0, [](TAssignment& r) { r.oldshift = 1; }), u"Shift-F5 -> "},
      {make(186, VK_DELETE, [](TAssignment& r) { r.flags = kAssignAsk | kAssignSpeedyOnly; }),
       u"#186 -> DEL (ask) (speedy)"},
      {make('K', 4242, [](TAssignment& r) { r.ismenu = 1; }), u"K -> #4242 (menu currently inaccessible)"},
  };
  TOptionsForm& form = Open();
  Frame.Assignments.clear();
  for (const Case& c : cases) Frame.Assignments.push_back(c.record);
  // Only the enabled field decides the tick, so exactly the row at index 1 may be checked.
  Frame.Assignments[1].enabled = 1;
  // The list was replaced after the dialog had filled its box, so the rows must be rebuilt
  // explicitly.
  form.UpdateAssignBox();
  ASSERT_EQ(form.AssignBox->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Text(form.AssignBox->Items()->Strings(i)), cases[i].row);
    EXPECT_EQ(form.AssignBox->Checked(i), i == 1);
  }
}

// The first click is answered No and must stop before the editor. The second is answered Yes and
// opens it. Cancelling the editor then keeps the command number, although its menu item could not
// be found.
TEST_F(OptionsFormTest, EditingAnInaccessibleCommandAsksFirst) {
  TAssignment record{};
  record.oldkey = 'K';
  record.ismenu = 1;
  record.newkey = 4242;
  Frame.Assignments = {record};
  TOptionsForm& form = Open();
  vcl_standin::UserSelect(form.AssignBox, 0);
  AnswerBox(u"NoBtn");  // no editor opens: none is expected
  UserClick(form.EditBtn);
  ASSERT_EQ(SeenBoxes().size(), 1u);
  // Only the first 63 characters are compared, so the rest of the wording is not fixed by this
  // test.
  EXPECT_EQ(SeenBoxes()[0].text.substr(0, 63), u"The menu assigned to this keyboard shortcut is currently inacce");
  EXPECT_FALSE(Frame.InAss);

  AnswerBox(u"YesBtn");
  testkit::ExpectModalOf<TAddKeyAssForm>([](TAddKeyAssForm& editor) {
    EXPECT_EQ(Text(editor.Menu1->Text()), u"ok, but currently inaccessible: #4242");
    UserClick(editor.CancelBtn);
  });
  UserClick(form.EditBtn);
  ASSERT_EQ(Frame.Assignments.size(), 1u);
  EXPECT_EQ(Frame.Assignments[0].newkey, 4242);
}

}  // namespace
