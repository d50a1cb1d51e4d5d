// The key-assignment editor: the key to remap, the replacement key or a
// command found in Finale's menus, and the record OK leaves behind.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/modal.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <functional>
#include <string>

#include "frame/add_key_ass_form.h"
#include "frame/globals.h"
#include "frame/menu_cache.h"
#include "frame/options_form.h"
#include "frame/program_options.h"
#include "frame_fixture.h"
#include "message_box_driver.h"

namespace {

using vcl_standin::UserClick;
using vcl_standin::UserType;

// Turns a class library string into a standard one, so that the expectations can compare it with
// u"" literals by content.
std::u16string Text(const UnicodeString& s) { return s.c_str(); }

// Command ids of the rows that SetUp builds. They all differ, so the id stored in a record tells
// exactly which row was taken.
constexpr int kUndo = 101;
constexpr int kPaste = 103;
constexpr int kSpeedy = 201;
constexpr int kHelp = 900;
constexpr int kFirstPlugin = 1000;
constexpr int kPluginCount = 150;  // more than a hundred rows on one level

class AddKeyAssFormTest : public FrameTest {
 protected:
  void SetUp() override {
    // The base class resets the library first. The menu is built afterwards and the cache starts
    // empty, so nothing found in an earlier menu can answer for this one.
    FrameTest::SetUp();
    SeenBoxes().clear();
    Frame.Cache.clear();
    // Finale's menu bar: File | Edit (Undo, -, Tools > Speedy, Paste) | Plug-ins (150 items) | Help
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 1, u"&New");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, kUndo, u"&Undo\tCtrl+Z");
    // The separator takes a row of its own. Edit therefore has Undo at 0, the separator at 1,
    // Tools at 2 and Paste at 3, and the tests below choose by these numbers.
    AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
    HMENU tools = CreatePopupMenu();
    AppendMenuW(tools, MF_STRING, kSpeedy, u"&Speedy");
    AppendMenuW(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), u"&Tools");
    AppendMenuW(edit, MF_STRING, kPaste, u"&Paste");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    HMENU plugins = CreatePopupMenu();
    for (int i = 0; i < kPluginCount; ++i) {
      const std::u16string name = u"Item " + std::u16string(UnicodeString(AnsiString(std::to_string(i))).c_str());
      AppendMenuW(plugins, MF_STRING, kFirstPlugin + i, name.c_str());
    }
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(plugins), u"Plu&g-ins");
    AppendMenuW(bar, MF_STRING, kHelp, u"&Help");
    Host.hMainWindow = finale_standin::MainWindow();
    // Attached last, when every level is complete. The base SetUp has just reset the library, so
    // the main window is entered in Host by hand here.
    SetMenu(Host.hMainWindow, bar);
  }
  void TearDown() override {
    Frame.Assignments.clear();
    Frame.InAss = false;
    Frame.Cache.clear();
    FrameTest::TearDown();
  }

  // Runs the editor on `record` (as the only record) with `user` acting on it.
  TModalResult RunEditor(const TAssignment& record, std::function<void(TAddKeyAssForm&)> user) {
    Frame.Assignments = {record};
    // CreateForm stores the new form in Frame.AddKeyAssForm. EditIndex then has to name the record
    // before the form is shown; 0 is the only valid index, as the list holds just this record.
    Application->CreateForm(Frame.AddKeyAssForm);
    TAddKeyAssForm* editor = Frame.AddKeyAssForm;
    editor->EditIndex = 0;
    Frame.InAss = true;
    // ShowModal does not return until the editor closes, so the user's actions are registered
    // beforehand. They must end with a click that closes the editor.
    testkit::ExpectModalOf<TAddKeyAssForm>(std::move(user));
    const TModalResult result = editor->ShowModal();
    // The form outlives its modal loop and is deleted here, so callers get only the result, 1
    // after OK and 2 after Cancel. What the editor stored is read from Frame.Assignments.
    delete editor;
    return result;
  }
};

// A record that maps Ctrl+K to a menu command. With ismenu set, newkey holds a command id instead
// of a key code. The remaining fields stay zero.
TAssignment MenuRecord(int command) {
  TAssignment record{};
  record.oldkey = 'K';
  record.oldctrl = 1;
  record.ismenu = 1;
  record.newkey = command;
  record.enabled = 1;
  return record;
}

TEST_F(AddKeyAssFormTest, ACommandIsShownWhereItWasFoundAndKept) {
  struct Case {
    int command;
    const char16_t* levels[4];  // texts of Menu1 to Menu4
    bool enabled[3];            // Menu2 to Menu4
  };
  // The expected texts have lost the ampersand and the shortcut after the tab, so "&Undo\tCtrl+Z"
  // reads "Undo". Command 1120 is row 120 of Plug-ins, which shows that the search goes past a
  // hundred rows. Command 4242 is in no menu and gets a substitute text in the first box.
  const Case cases[] = {
      {kHelp, {u"Help", u"", u"", u""}, {false, false, false}},
      {kUndo, {u"Edit", u"Undo", u"", u""}, {true, false, false}},
      {kSpeedy, {u"Edit", u"Tools", u"Speedy", u""}, {true, true, false}},
      {kFirstPlugin + 120, {u"Plug-ins", u"Item 120", u"", u""}, {true, false, false}},
      {4242, {u"ok, but currently inaccessible: #4242", u"", u"", u""}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const TModalResult result = RunEditor(MenuRecord(c.command), [&c](TAddKeyAssForm& editor) {
      // Radio item 1 is the menu command and item 0 the replacement key. The choice decides
      // whether the menu boxes or the key box can be seen.
      EXPECT_EQ(editor.Action->ItemIndex(), 1);
      EXPECT_FALSE(editor.NewKeyBox->Visible());
      EXPECT_TRUE(editor.Menu1->Visible());
      EXPECT_EQ(Text(editor.HotKey->Text()), u"K");
      EXPECT_TRUE(editor._Ctrl->Checked());
      EXPECT_EQ(Text(editor.Menu1->Text()), c.levels[0]);
      EXPECT_EQ(Text(editor.Menu2->Text()), c.levels[1]);
      EXPECT_EQ(Text(editor.Menu3->Text()), c.levels[2]);
      EXPECT_EQ(Text(editor.Menu4->Text()), c.levels[3]);
      EXPECT_EQ(editor.Menu2->Enabled(), c.enabled[0]);
      EXPECT_EQ(editor.Menu3->Enabled(), c.enabled[1]);
      EXPECT_EQ(editor.Menu4->Enabled(), c.enabled[2]);
      UserClick(editor.OkBtn);
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(Frame.Assignments.size(), 1u);
    // OK without any change must give back the same record. This includes 4242, whose id survives
    // although no menu row stands for it.
    EXPECT_EQ(Frame.Assignments[0].newkey, c.command);
    EXPECT_EQ(Frame.Assignments[0].ismenu, 1);
    EXPECT_EQ(Frame.Assignments[0].oldkey, 'K');
    EXPECT_EQ(Frame.Assignments[0].oldctrl, 1);
    EXPECT_FALSE(Frame.InAss);
  }
}

TEST_F(AddKeyAssFormTest, ChoosingThroughTheLevelsStoresTheChosenRowsCommand) {
  struct Case {
    int bar, level2, level3;  // rows chosen; -1 = none
    int stored;
  };
  // File is left out of the first box, so bar row 0 is Edit, 1 is Plug-ins and 2 is Help. Edit's
  // row 3 is Paste because the separator is counted, and Plug-ins' row 140 stores 1000 + 140 =
  // 1140.
  const Case cases[] = {
      {0, 0, -1, kUndo},
      {0, 3, -1, kPaste},
      {0, 2, 0, kSpeedy},
      {1, 140, -1, kFirstPlugin + 140},
      {2, -1, -1, kHelp},  // a command of the menu bar itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TAssignment record{};
    record.oldkey = 'J';
    RunEditor(record, [&c](TAddKeyAssForm& editor) {
      // The empty record opens on the replacement key, so the user has to switch to the menu
      // command before the level boxes can be used.
      vcl_standin::UserSelectRadio(editor.Action, 1);
      EXPECT_EQ(editor.Menu1->Items()->Count(), 3);  // File is never offered
      vcl_standin::UserSelect(editor.Menu1, c.bar);
      if (c.level2 >= 0) vcl_standin::UserSelect(editor.Menu2, c.level2);
      if (c.level3 >= 0) vcl_standin::UserSelect(editor.Menu3, c.level3);
      UserClick(editor.OkBtn);
    });
    EXPECT_EQ(Frame.Assignments[0].ismenu, 1);
    EXPECT_EQ(Frame.Assignments[0].newkey, c.stored);
  }
}

TEST_F(AddKeyAssFormTest, AnIncompleteMenuChoiceIsRefused) {
  TAssignment record{};
  record.oldkey = 'J';
  RunEditor(record, [](TAddKeyAssForm& editor) {
    vcl_standin::UserSelectRadio(editor.Action, 1);
    vcl_standin::UserSelect(editor.Menu1, 0);  // Edit, nothing chosen below
    // The answer is queued before the click, because the message box is modal and the click
    // returns only after it has been answered.
    AnswerBox(u"OkBtn");
    UserClick(editor.OkBtn);
    ASSERT_EQ(SeenBoxes().size(), 1u);
    EXPECT_EQ(SeenBoxes()[0].text.substr(0, 35), u"The menu selection was not complete");
    // A separator can be selected like any other row but has no command, so OK refuses it with a
    // second box.
    vcl_standin::UserSelect(editor.Menu2, 1);  // the separator row
    AnswerBox(u"OkBtn");
    UserClick(editor.OkBtn);
    EXPECT_EQ(SeenBoxes().size(), 2u);
    UserClick(editor.CancelBtn);
  });
  // Neither refusal wrote anything to the record, and Cancel leaves it as it was.
  EXPECT_EQ(Frame.Assignments[0].newkey, 0);
}

TEST_F(AddKeyAssFormTest, TheKeysAreReadFromTheBoxesAndTheLayout) {
  struct Case {
    const char16_t* oldText;
    bool altBox;
    const char16_t* newText;
    int oldkey;
    bool oldshift, oldalt;
    int newkey;
    bool newshift;
  };
  // Names are read without regard to case, so "f5" gives VK_F5, and "#186" gives the code itself.
  // A character that needs Shift on the layout yields its key plus Shift: "?" becomes 0xBF and "%"
  // becomes the 5 key. An empty or unknown replacement is accepted and stored as 0, unlike an
  // unknown key to remap, which the next test shows being refused.
  const Case cases[] = {
      {u"A", false, u"B", 'A', false, false, 'B', false},  // unchanged record: no Shift added
      {u"?", false, u"F5", 0xBF, true, false, VK_F5, false},
      {u"f5", true, u"#186", VK_F5, false, true, 186, false},
      {u"A", false, u"%", 'A', false, false, '5', true},
      {u"A", false, u"é", 'A', false, false, 0, false},  // no key on the layout: no replacement
      {u"A", false, u"", 'A', false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(UnicodeString(c.oldText).Utf8()) + " / " + UnicodeString(c.newText).Utf8());
    TAssignment record{};
    record.oldkey = 'A';
    record.newkey = 'B';
    record.flags = 0x80 | kAssignAsk;  // an unknown bit passes through
    RunEditor(record, [&c](TAddKeyAssForm& editor) {
      EXPECT_EQ(Text(editor.HotKey->Text()), u"A");
      EXPECT_EQ(Text(editor.NewKey->Text()), u"B");
      EXPECT_TRUE(editor.xAsk->Checked());
      UserType(editor.HotKey, c.oldText);
      if (c.altBox) UserClick(editor._Alt);
      UserType(editor.NewKey, c.newText);
      // Each click toggles its box. Ask was ticked by the record and goes off, Speedy-only goes
      // on, so the flags change from 0x80 | kAssignAsk to 0x80 | kAssignSpeedyOnly.
      UserClick(editor.xAsk);
      UserClick(editor.xSpeedyOnly);
      UserClick(editor.OkBtn);
    });
    const TAssignment& r = Frame.Assignments[0];
    EXPECT_EQ(r.oldkey, c.oldkey);
    EXPECT_EQ(IsSet(r.oldshift), c.oldshift);
    EXPECT_EQ(IsSet(r.oldalt), c.oldalt);
    EXPECT_FALSE(IsSet(r.oldctrl));
    EXPECT_EQ(r.newkey, c.newkey);
    EXPECT_EQ(IsSet(r.newshift), c.newshift);
    // None of the cases asks for Ctrl or Alt on the replacement, so a modifier found here would
    // have leaked over from the key to remap.
    EXPECT_FALSE(IsSet(r.newctrl) || IsSet(r.newalt));
    EXPECT_EQ(r.ismenu, 0);
    EXPECT_EQ(r.flags, 0x80 | kAssignSpeedyOnly);
  }
}

TEST_F(AddKeyAssFormTest, AKeyToRemapThatNamesNoKeyIsRefused) {
  // Nothing typed, a character without a key on the layout and a word that is no key name take the
  // same refusal.
  for (const char16_t* typed : {u"", u"é", u"NOSUCHKEY"}) {
    SCOPED_TRACE(UnicodeString(typed).Utf8());
    SeenBoxes().clear();
    const TModalResult result = RunEditor(TAssignment{}, [typed](TAddKeyAssForm& editor) {
      UserType(editor.HotKey, typed);
      AnswerBox(u"OkBtn");
      UserClick(editor.OkBtn);
      // The refusal leaves the editor open and InAss set, so the user can correct the key. Only
      // the click on Cancel ends the modal loop.
      EXPECT_TRUE(editor.Visible());
      EXPECT_TRUE(Frame.InAss);
      UserClick(editor.CancelBtn);
    });
    EXPECT_EQ(result, 2);
    ASSERT_EQ(SeenBoxes().size(), 1u);
    EXPECT_EQ(SeenBoxes()[0].text, u"Please choose a key to assign the menu item to");
    EXPECT_EQ(Frame.Assignments[0].oldkey, 0);
    EXPECT_FALSE(IsSet(Frame.Assignments[0].oldshift) || IsSet(Frame.Assignments[0].oldctrl) || IsSet(Frame.Assignments[0].oldalt));
  }
}

TEST_F(AddKeyAssFormTest, ListenNamesTheNextKey) {
  TAssignment record{};
  record.oldkey = 'A';
  record.newkey = 'B';
  RunEditor(record, [](TAddKeyAssForm& editor) {
    // A click on Listen makes its button wait for one key, and the key is sent straight to that
    // button. Each key ends the waiting, so the button is clicked again before the next one.
    UserClick(editor.Listen1);
    SendMessageW(editor.Listen1->Handle(), WM_KEYDOWN, VK_F1, 0);
    EXPECT_EQ(Text(editor.HotKey->Text()), u"A");  // F1 keeps the text
    UserClick(editor.Listen1);
    SendMessageW(editor.Listen1->Handle(), WM_KEYDOWN, 'Q', 0);
    // Q arrives without Shift and is shown as the lower-case character.
    EXPECT_EQ(Text(editor.HotKey->Text()), u"q");
    UserClick(editor.Listen2);
    SendMessageW(editor.Listen2->Handle(), WM_KEYDOWN, VK_SHIFT, 0);
    // Shift has no character to show, so the box gets the number form of its code: VK_SHIFT is 16,
    // hence "#16".
    EXPECT_EQ(Text(editor.NewKey->Text()), u"#16");
    SendMessageW(editor.Listen2->Handle(), WM_KEYDOWN, VK_F9, 0);  // no longer listening
    EXPECT_EQ(Text(editor.NewKey->Text()), u"#16");
    UserClick(editor.CancelBtn);
  });
}

TEST_F(AddKeyAssFormTest, GermanHostsReadGermanTexts) {
  // Set after SetUp, whose reset would undo it, and before RunEditor creates the form that takes
  // its texts from it.
  Host.language = 1;
  RunEditor(TAssignment{}, [](TAddKeyAssForm& editor) {
    EXPECT_EQ(Text(editor.Caption()), u"Tastaturumbelegung 3.00rc10");
    EXPECT_EQ(Text(editor.Action->Items()->Strings(1)), u"Menübefehl");
    EXPECT_EQ(editor.Action->ItemIndex(), 0);
    EXPECT_EQ(Text(editor.CancelBtn->Caption()), u"Abbruch");
    EXPECT_EQ(Text(editor.OkBtn->Caption()), u"Ok");
    UserClick(editor.CancelBtn);
  });
}

}  // namespace
