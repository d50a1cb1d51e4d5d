// Keys typed at the keyboard reach the focused control, the form's key
// preview and the dialog-key handling.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <testkit/modal.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>
#include <vector>

namespace {

class DialogKeysTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    Application->CreateForm(form);
    form->SetCaption(u"Keys");
    // The order of creation is the tab order the tests rely on: edit, check box, OK, Cancel. The
    // edit therefore gets the focus when the form is shown.
    edit = Add<TEdit>(u"Edit1");
    check = Add<TCheckBox>(u"Check1");
    check->SetCaption(u"&Collapse");
    ok = Add<TButton>(u"OKBtn");
    ok->SetCaption(u"&OK");
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel = Add<TButton>(u"CancelBtn");
    cancel->SetCaption(u"Cancel");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    ok->OnClick = [this](TObject*) { log.push_back("ok"); };
    cancel->OnClick = [this](TObject*) { log.push_back("cancel"); };
  }
  template <typename T>
  T* Add(const char16_t* name) {
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(form);
    return c;
  }
  // Typing puts the key in and Pump delivers it, so its effects can be checked as soon as this
  // returns.
  void Type(BYTE vk) {
    win_standin::TypeKey(vk);
    win_standin::Pump();
  }
  TForm* form = nullptr;
  TEdit* edit = nullptr;
  TCheckBox* check = nullptr;
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
  std::vector<std::string> log;
};

TEST_F(DialogKeysTest, TabMovesThroughTabOrderAndShiftTabBack) {
  form->Show();
  ASSERT_TRUE(edit->Focused());
  Type(VK_TAB);
  EXPECT_TRUE(check->Focused());
  Type(VK_TAB);
  EXPECT_TRUE(ok->Focused());
  win_standin::SetKeyDown(VK_SHIFT, true);
  Type(VK_TAB);
  // Must be released again, or the Tabs that follow would go backwards too.
  win_standin::SetKeyDown(VK_SHIFT, false);
  EXPECT_TRUE(check->Focused());
  check->SetTabStop(false);
  Type(VK_TAB);
  EXPECT_TRUE(ok->Focused());
  // From OK to Cancel, then with the next Tab past the end and back to the edit.
  Type(VK_TAB);
  Type(VK_TAB);
  EXPECT_TRUE(edit->Focused()) << "the order wraps, skipping the check box without TabStop";
}

TEST_F(DialogKeysTest, EnterPressesDefaultButtonUnlessAnotherButtonHasFocus) {
  form->Show();
  Type(VK_RETURN);  // focus in the edit
  cancel->SetFocus();
  Type(VK_RETURN);  // the focused button takes Enter
  check->SetFocus();
  Type(VK_RETURN);  // a check box is no push button: the default one
  EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel", "ok"}));
}

TEST_F(DialogKeysTest, EscapePressesCancelButtonAndModalFormCloses) {
  // Runs while the form is modal. The key has to be typed here, because ShowModal does not return
  // until the form closes.
  testkit::ExpectModalOf<TForm>([](TForm&) {
    win_standin::TypeKey(VK_ESCAPE);
    win_standin::Pump();
  });
  // The result comes from the cancel button's ModalResult, and the log shows that its OnClick ran
  // as well.
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(log, std::vector<std::string>{"cancel"});
}

TEST_F(DialogKeysTest, DisabledDefaultButtonIgnoresEnter) {
  form->Show();
  ok->SetEnabled(false);
  Type(VK_RETURN);
  EXPECT_TRUE(log.empty());
}

TEST_F(DialogKeysTest, KeyPreviewSeesKeysFirstAndCanSwallowThem) {
  form->SetKeyPreview(true);
  std::vector<std::string> seen;
  form->OnKeyDown = [&](TObject* sender, Word& key, TShiftState) {
    seen.push_back("form " + std::to_string(key) + (sender == form ? "" : " (wrong sender)"));
    // The key is passed by reference, and setting it to 0 ends its handling before the edit sees
    // it.
    if (key == VK_F5) key = 0;
  };
  edit->OnKeyDown = [&](TObject*, Word& key, TShiftState) { seen.push_back("edit " + std::to_string(key)); };
  form->Show();
  Type(VK_F5);
  Type(VK_F6);
  // F5 is 116 and stops at the form; F6 is 117 and goes on to the edit.
  EXPECT_EQ(seen, (std::vector<std::string>{"form 116", "form 117", "edit 117"}));
}

TEST_F(DialogKeysTest, ArrowsMoveBetweenButtonsButStayInEdits) {
  form->Show();
  Type(VK_RIGHT);
  EXPECT_TRUE(edit->Focused()) << "an edit keeps its arrows";
  ok->SetFocus();
  // The arrow goes from OK to Cancel, the next button, and Left takes the same step back.
  Type(VK_RIGHT);
  EXPECT_TRUE(cancel->Focused());
  Type(VK_LEFT);
  EXPECT_TRUE(ok->Focused());
}

TEST_F(DialogKeysTest, DialogCharMatchesAcceleratorsCaseInsensitively) {
  form->Show();
  struct Row {
    char16_t ch;
    LRESULT handled;
    const char* logged;
  };
  // No caption has x as its accelerator, so that row answers 0 and logs nothing, which the null
  // pointer stands for.
  const Row rows[] = {{u'o', 1, "ok"}, {u'O', 1, "ok"}, {u'x', 0, nullptr}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(1, static_cast<char>(r.ch)));
    // The log belongs to the fixture, so it is emptied for each row.
    log.clear();
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, r.ch, 0x20000000), r.handled);
    EXPECT_EQ(log, r.logged ? std::vector<std::string>{r.logged} : std::vector<std::string>{});
  }
  // Matches the check box "&Collapse". Cancel also starts with C, but its caption has no ampersand
  // and so no accelerator.
  EXPECT_EQ(form->Perform(CM_DIALOGCHAR, u'c', 0x20000000), 1);
  EXPECT_TRUE(check->Checked());
  EXPECT_TRUE(check->Focused());
}

TEST_F(DialogKeysTest, DialogKeyMessageAnswersWhetherHandled) {
  form->Show();
  // The Down key is handled because a button has the focus; an edit would keep its arrows.
  ok->SetFocus();
  EXPECT_NE(form->Perform(CM_DIALOGKEY, VK_TAB, 0), 0);
  EXPECT_NE(form->Perform(CM_DIALOGKEY, VK_DOWN, 0), 0);
  EXPECT_EQ(form->Perform(CM_DIALOGKEY, VK_F1, 0), 0);
  // With no cancel button left on the form, Escape has nothing to press and the answer turns to 0.
  cancel->SetCancel(false);
  EXPECT_EQ(form->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 0);
}

}  // namespace

namespace {

// A form that turns the system menu's WM_MENUCHAR into CM_DIALOGCHAR, as
// dialogs without menu bar do to honour Alt+letter.
class TMenuCharForm : public TForm {
 public:
  using TForm::TForm;
  // Handles the system menu's character itself and passes everything else to the base class. A
  // character that matches an accelerator is answered with MNC_CLOSE in the high word, which tells
  // Windows to close the menu; otherwise the result is left as it came in.
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_MENUCHAR && HIWORD(m.WParam) == MF_SYSMENU) {
      // Recorded before the lookup, so characters without a matching accelerator are kept too.
      seen.push_back(LOWORD(m.WParam));
      if (Perform(CM_DIALOGCHAR, LOWORD(m.WParam), 0x20000000) != 0) m.Result = MAKELRESULT(0, MNC_CLOSE);
      return;
    }
    TForm::WndProc(m);
  }
  std::vector<int> seen;
};

class AltKeyTest : public QdTest {};

TEST_F(AltKeyTest, AltLetterReachesTheFormAsSystemMenuChar) {
  TMenuCharForm* form = nullptr;
  Application->CreateForm(form);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  auto* ok = new TButton(form);
  ok->SetParent(form);
  ok->SetCaption(u"&OK");
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  form->Show();
  ASSERT_TRUE(edit->Focused());
  win_standin::PressKey(VK_MENU);
  // Typed between the press and release of Alt, which is what makes it a menu character instead of
  // plain text.
  win_standin::TypeKey('O');
  win_standin::ReleaseKey(VK_MENU);
  win_standin::Pump();
  // Asserted first, so that a letter that never arrived is told apart from one that pressed no
  // button.
  ASSERT_EQ(form->seen.size(), 1u);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(edit->Text().IsEmpty()) << "Alt+O types nothing into the edit";
}

}  // namespace
