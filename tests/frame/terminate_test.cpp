// Shutdown with dialogs still open: the host unloads the library right after
// terminating it, so none of the library's forms may be left behind.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/qd_form.h"
#include "frame/callform.h"
#include "frame/globals.h"
#include "frame/options_form.h"
#include "frame/program_options.h"
#include "frame/tool_table.h"
#include "frame_fixture.h"

namespace {

// Counts by dynamic_cast, so a plain TForm such as the host window opened below does not add to
// the number.
int LibraryFormsOnScreen() {
  int count = 0;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (dynamic_cast<QDForm*>(Screen->Forms(i)) != nullptr) ++count;
  return count;
}

class TerminateTest : public FrameTest {
 protected:
  // The pump comes first so that a release still queued runs before the form is deleted by hand.
  // Clearing ModelessForms drops only the pointers and deletes no dialog.
  void TearDown() override {
    win_standin::Pump();
    delete Frame.OptionsForm;
    Frame.OptionsForm = nullptr;
    Frame.OptionsActive = Frame.InAss = false;
    Plugin.ModelessForms.clear();
    FrameTest::TearDown();
  }

 public:
  // Public because the case lambdas call it through a TerminateTest&, which gives a derived test
  // class no access to protected members. A failed ASSERT_NE leaves only this method, not the test
  // that called it.
  void OpenOptions() {
    callform(nullptr, kToolOptions, false, false, true, nullptr, true);
    ASSERT_NE(Frame.OptionsForm, nullptr);
  }
};

TEST_F(TerminateTest, TerminateLeavesNoFormOfTheLibraryOnScreen) {
  struct Case {
    const char* name;
    std::function<void(TerminateTest&)> open;
  };
  const std::vector<Case> cases = {
      {"the Options dialog open", [](TerminateTest& t) { t.OpenOptions(); }},
      {"the Options dialog confirmed, its release still pending",
       [](TerminateTest& t) {
         t.OpenOptions();
         vcl_standin::UserClick(Frame.OptionsForm->OkButton);
       }},
      {"a modeless dialog of the library listed with the open ones",
       [](TerminateTest&) {
         auto* dialog = new QDForm(Application);
         dialog->Show();
         Plugin.ModelessForms.push_back(dialog);
       }},
      {"a dialog of the library shown but never listed",
       [](TerminateTest&) { (new QDForm(Application))->Show(); }},
      {"the Options dialog and another modeless dialog",
       [](TerminateTest& t) {
         t.OpenOptions();
         auto* dialog = new QDForm(Application);
         dialog->Show();
         Plugin.ModelessForms.push_back(dialog);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFrameState();
    ReadOptions();
    StartPlugin();
    auto* hostForm = new TForm(Application);  // a window of the host, not the library's
    hostForm->Show();
    c.open(*this);
    // Without this check a case that failed to open its dialog would still pass, since zero forms
    // after the stop would then prove nothing.
    ASSERT_GT(LibraryFormsOnScreen(), 0);

    finale_standin::StopPlugin();

    EXPECT_EQ(LibraryFormsOnScreen(), 0);
    EXPECT_TRUE(Plugin.ModelessForms.empty());
    EXPECT_EQ(Frame.OptionsForm, nullptr);
    EXPECT_FALSE(Frame.OptionsActive);
    // An assertion rather than an expectation, because the next line reads Forms(0) and needs a
    // form to be there.
    ASSERT_EQ(Screen->FormCount(), 1) << "the host's own window stays";
    EXPECT_EQ(Screen->Forms(0), hostForm);
    // Messages and releases still queued touch nothing that is gone.
    win_standin::Pump();
    win_standin::Advance(1000);
    // Freed inside the loop, so that this case's window is not there to be counted when the next
    // case expects exactly one form.
    hostForm->Free();
  }
}

}  // namespace
