// The application object: message boxes, exceptions, hints, terminate procedures.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

namespace {

class ApplicationTest : public QdTest {};

TEST_F(ApplicationTest, MessageBoxGoesToTheStandinQueueOwnedByTheActiveForm) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  // One answer serves two boxes: the first takes IDCANCEL, the second finds the queue empty and
  // gets IDOK.
  win_standin::QueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(Application->MessageBox(u"Really?", u"Quodeck", MB_OKCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
  EXPECT_EQ(Application->MessageBox(u"Again?", u"Quodeck", MB_OKCANCEL), IDOK);
  ASSERT_EQ(win_standin::MessageBoxes().size(), 2u);
  const auto& box = win_standin::MessageBoxes()[0];
  EXPECT_EQ(box.text, u"Really?");
  EXPECT_EQ(box.caption, u"Quodeck");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
  EXPECT_EQ(box.owner, form->Handle());
}

TEST_F(ApplicationTest, ShowExceptionRecordsTheMessageAndAbortIsSilent) {
  try {
    throw EConvertError(u"'x' is not a valid integer value");
  } catch (...) {
    // Gets no exception object, so it has to run inside the catch block, while the thrown one is
    // still current.
    Application->HandleException(nullptr);
  }
  const EAbort abort(u"quiet");
  Application->ShowException(&abort);
  const Exception plain(u"Bad token state");
  Application->ShowException(&plain);
  EXPECT_EQ(vcl_standin::ShownExceptions(),
            (std::vector<UnicodeString>{u"'x' is not a valid integer value", u"Bad token state"}));
  EXPECT_TRUE(win_standin::MessageBoxes().empty());
}

TEST_F(ApplicationTest, ActivateHintShowsHintOfControlUnderCursorDisabledIncluded) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  // Without a border the client area starts at the form's corner, so the button covers x 110 to
  // 190 and y 110 to 135 on the screen, and the point (120, 120) lies inside it.
  form->SetBorderStyle(bsNone);
  form->SetBounds(100, 100, 300, 200);
  auto* button = new TButton(form);
  button->SetParent(form);
  button->SetBounds(10, 10, 80, 25);
  button->SetHint(u"Runs the tool");
  button->SetShowHint(true);
  button->SetEnabled(false);
  form->Show();
  Application->ActivateHint(TPoint(120, 120));
  EXPECT_EQ(vcl_standin::ActiveHint(), UnicodeString(u"Runs the tool"));
  EXPECT_EQ(FindDragTarget(TPoint(120, 120), true), button);
  // With disabled controls left out, the search falls through the button to the form behind it.
  EXPECT_EQ(FindDragTarget(TPoint(120, 120), false), form);
  Application->CancelHint();
  EXPECT_TRUE(vcl_standin::ActiveHint().IsEmpty());
  // x 350 is past the button's right edge at 190 but still within the form, which ends at 400 and
  // has no hint of its own.
  Application->ActivateHint(TPoint(350, 120));  // beside the button
  EXPECT_TRUE(vcl_standin::ActiveHint().IsEmpty());
}

TEST_F(ApplicationTest, TerminateProcAnsweringFalseKeepsApplicationRunning) {
  int asked = 0;
  Application->AddTerminateProc([&] {
    ++asked;
    return false;
  });
  Application->Terminate();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(ApplicationTest, ScreenReadsMonitorsAndPixelsFromTheDesktop) {
  win_standin::SetPixelsPerInch(144);
  win_standin::SetMonitors({{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}},
                            {RECT{1920, 0, 3200, 1024}, RECT{1920, 0, 3200, 1024}}});
  EXPECT_EQ(Screen->PixelsPerInch(), 144);
  ASSERT_EQ(Screen->MonitorCount(), 2);
  EXPECT_EQ(Screen->Monitors(1)->Left(), 1920);
  EXPECT_EQ(Screen->Monitors(1)->Width(), 1280);
  EXPECT_EQ(Screen->Monitors(0)->WorkareaRect().bottom, 1040);
  // The screen's width is that of the first monitor, not the 3200 pixels of the whole desktop.
  EXPECT_EQ(Screen->Width(), 1920);
  EXPECT_THROW(Screen->Monitors(2), EListError);
}

}  // namespace
