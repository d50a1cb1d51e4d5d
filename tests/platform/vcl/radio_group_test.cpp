// Radio groups on a shown form: changing the items rebuilds the buttons, and the
// buttons that go away leave the tab order and the form's focus with them.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class RadioGroupTest : public QdTest {
 protected:
  // A shown form: an edit, a group of three buttons, an OK button, in tab order.
  void Build() {
    Application->CreateForm(form);
    edit = new TEdit(form);
    edit->SetParent(form);
    group = new TRadioGroup(form);
    group->SetParent(form);
    group->Items()->Add(u"Whole notes");
    group->Items()->Add(u"Half notes");
    group->Items()->Add(u"Quarter notes");
    ok = new TButton(form);
    ok->SetParent(form);
    form->Show();
  }
  void Type(BYTE vk) {
    win_standin::TypeKey(vk);
    win_standin::Pump();
  }
  // Every control the group's tab list names is one of its live buttons, in order.
  void ExpectTabListMatchesButtons() {
    const std::vector<TWinControl*> tabs = group->TabList();
    ASSERT_EQ(static_cast<int>(tabs.size()), group->ButtonCount());
    for (int i = 0; i < group->ButtonCount(); ++i) EXPECT_EQ(tabs[static_cast<size_t>(i)], group->Buttons(i));
  }
  // Tabbing round the form only ever lands on controls that still exist.
  void ExpectTabbingVisitsOnlyLiveControls() {
    std::vector<const TWinControl*> live = {edit, group, ok};
    for (int i = 0; i < group->ButtonCount(); ++i) live.push_back(group->Buttons(i));
    for (int i = 0; i < 8; ++i) {
      Type(VK_TAB);
      const TWinControl* active = form->ActiveControl();
      ASSERT_NE(active, nullptr);
      EXPECT_NE(std::find(live.begin(), live.end(), active), live.end()) << "tab " << i;
    }
  }
  TForm* form = nullptr;
  TEdit* edit = nullptr;
  TRadioGroup* group = nullptr;
  TButton* ok = nullptr;
};

TEST_F(RadioGroupTest, ChangingItemsOnAShownFormKeepsTabOrderAndFocusSound) {
  struct Case {
    const char* name;
    std::function<void(TStrings*)> change;
    std::vector<std::u16string> captions;
  };
  const std::vector<Case> cases = {
      {"clear", [](TStrings* s) { s->Clear(); }, {}},
      {"delete the last", [](TStrings* s) { s->Delete(2); }, {u"Whole notes", u"Half notes"}},
      {"delete the first", [](TStrings* s) { s->Delete(0); }, {u"Half notes", u"Quarter notes"}},
      {"set text to one line", [](TStrings* s) { s->SetText(u"Eighths"); }, {u"Eighths"}},
      {"grow by one", [](TStrings* s) { s->Add(u"Eighths"); },
       {u"Whole notes", u"Half notes", u"Quarter notes", u"Eighths"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    // Focus sits on the last button, which most changes free.
    TRadioButton* last = group->Buttons(2);
    last->SetFocus();
    ASSERT_EQ(form->ActiveControl(), last);
    c.change(group->Items());
    ASSERT_EQ(group->ButtonCount(), static_cast<int>(c.captions.size()));
    for (int i = 0; i < group->ButtonCount(); ++i)
      EXPECT_EQ(group->Buttons(i)->Caption(), UnicodeString(c.captions[static_cast<size_t>(i)]));
    ExpectTabListMatchesButtons();
    // The focus never names a freed button.
    TWinControl* active = form->ActiveControl();
    if (active != nullptr && active->Parent() == group) {
      const int count = group->ButtonCount();
      bool live = false;
      for (int i = 0; i < count; ++i) live = live || group->Buttons(i) == active;
      EXPECT_TRUE(live);
    }
    ExpectTabbingVisitsOnlyLiveControls();
    form->Free();
  }
}

TEST_F(RadioGroupTest, AFreedControlLeavesItsParentsTabOrder) {
  Build();
  edit->SetFocus();
  ASSERT_EQ(form->ActiveControl(), edit);
  const TWinControl* freed = edit;
  edit->Free();
  const std::vector<TWinControl*> tabs = form->TabList();
  EXPECT_EQ(std::find(tabs.begin(), tabs.end(), freed), tabs.end());
  EXPECT_EQ(form->ActiveControl(), nullptr);
  edit = nullptr;
  std::vector<const TWinControl*> live = {group, ok};
  for (int i = 0; i < group->ButtonCount(); ++i) live.push_back(group->Buttons(i));
  for (int i = 0; i < 6; ++i) {
    Type(VK_TAB);
    EXPECT_NE(std::find(live.begin(), live.end(), form->ActiveControl()), live.end()) << "tab " << i;
  }
}

}  // namespace
