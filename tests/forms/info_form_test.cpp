// The text result window, used as a tool uses it: created when none exists,
// reused while it is open, keeping its place under "FInfoForm".
#include <gtest/gtest.h>

#include <vcl_standin.h>
#include <win_standin.h>

#include <vector>

#include "forms/info_form.h"
#include "forms/message_memory.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "library_state.h"

namespace {

// What a tool does with its result lines.
void ShowResult(const char16_t* title, const std::vector<const char16_t*>& lines) {
  // The global pointer is the one record of an open window. CreateForm fills it, and a closed
  // window sets it back to null, so a null here means a new window has to be made before its
  // controls are touched.
  if (Plugin.FInfoForm == nullptr) Application->CreateForm(Plugin.FInfoForm);
  Plugin.FInfoForm->lbTitle->SetCaption(title);
  Plugin.FInfoForm->Show();
  // A reused window still holds the earlier result. Without clearing, the second call in the reuse
  // test would leave three lines (C4, E4, G4) instead of one.
  Plugin.FInfoForm->Memo1->Lines()->Clear();
  for (const char16_t* line : lines) Plugin.FInfoForm->Memo1->Lines()->Add(line);
}

class InfoFormTest : public LibraryTest {
 protected:
  // The form is reached through global state, so a test that leaves it open would hand it on to
  // the next one. Deleting null does nothing, which covers a window already released.
  void TearDown() override {
    delete Plugin.FInfoForm;
    Plugin.FInfoForm = nullptr;
    LibraryTest::TearDown();
  }
};

TEST_F(InfoFormTest, ASecondResultReusesTheOpenWindow) {
  ShowResult(u"List Of Pitches Used", {u"C4", u"E4"});
  TFInfoForm* first = Plugin.FInfoForm;
  ShowResult(u"Second", {u"G4"});
  EXPECT_EQ(Plugin.FInfoForm, first);
  EXPECT_EQ(std::u16string(Plugin.FInfoForm->lbTitle->Caption().c_str()), u"Second");
  ASSERT_EQ(Plugin.FInfoForm->Memo1->Lines()->Count(), 1);
  EXPECT_EQ(std::u16string(Plugin.FInfoForm->Memo1->Lines()->Strings(0).c_str()), u"G4");
  EXPECT_EQ(Plugin.FInfoForm->CollapseMode, 0);
  EXPECT_EQ(GetWindow(Plugin.FInfoForm->Handle(), GW_OWNER), Host.hMainWindow);
}

TEST_F(InfoFormTest, TheClientAreaFitsAroundTheControls) {
  ShowResult(u"Result", {});
  EXPECT_EQ(Plugin.FInfoForm->ClientHeight(), 224 + 20 + 4);
  EXPECT_EQ(Plugin.FInfoForm->ClientWidth(), 8 + 521 + 4);
  EXPECT_EQ(std::u16string(Plugin.FInfoForm->btOK->Caption().c_str()), u"Close");
}

TEST_F(InfoFormTest, GermanHostsReadSchliessen) {
  // Set before ShowResult creates the window, so that the form is built under the German setting.
  Host.language = 1;
  ShowResult(u"Ergebnis", {});
  EXPECT_EQ(std::u16string(Plugin.FInfoForm->btOK->Caption().c_str()), u"Schließen");
}

TEST_F(InfoFormTest, CloseStoresThePlaceAndTheNextWindowOpensThere) {
  ShowResult(u"Result", {u"x"});
  // Moves the window and passes its own width and height back, so the size stays as it was.
  Plugin.FInfoForm->SetBounds(123, 77, Plugin.FInfoForm->Width(), Plugin.FInfoForm->Height());
  vcl_standin::UserClick(Plugin.FInfoForm->btOK);
  // The click alone does not release the form. That happens while messages are handled, so the
  // queue must run before the pointer is checked.
  win_standin::Pump();
  EXPECT_EQ(Plugin.FInfoForm, nullptr) << "released once the message was handled";
  const auto stored = win_standin::RegistryString(u"Software\\BRELIMOR", u"FInfoForm");
  ASSERT_TRUE(stored.has_value());
  EXPECT_NE(stored->find(u"P123,77"), std::u16string::npos);

  ShowResult(u"Again", {});
  EXPECT_EQ(Plugin.FInfoForm->Left(), 123);
  EXPECT_EQ(Plugin.FInfoForm->Top(), 77);
}

}  // namespace
