// The Print Multiple Files dialog: its texts, the folder field, its version
// gate, its settings, and what Go, Cancel and closing do with a batch.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <fstream>
#include <string>

#include "batch_fixture.h"
#include "control_texts.h"
#include "engine/misc_kernel.h"
#include "frame/callform.h"
#include "frame/globals.h"
#include "frame/program_options.h"
#include "frame/tool_table.h"
#include "tools/io/batch_state.h"
#include "tools/io/print_multiple_files.h"

namespace {

class PrintMultipleFilesTest : public BatchTest {};

TEST_F(PrintMultipleFilesTest, TheDialogShowsItsTextsAndStartsWithItsDesignedValues) {
  TPrintMultipleFiles* form = OpenPrintDialog({});
  EXPECT_EQ(form->Name(), u"PrintMultipleFiles");
  EXPECT_EQ(form->Caption(), u"Quodeck: Print Multiple Files 3.00rc10");
  EXPECT_EQ(form->ClientWidth(), 424);
  EXPECT_EQ(form->ClientHeight(), 478);
  EXPECT_EQ(form->Label1->Caption(),
            u"This plug-in prints all selected files to Finale's currently active printer. If the process "
            u"stops, such as due to a printer error, you can reactivate it by clicking Finale's menu bar.");
  ExpectTexts({{form->Label2, u"&Copies:"},
               {form->edCopies, u"1"},
               {form->cbIndividual, u"Specify individually (extra dialog)"},
               {form->Label3, u"&Pause after:"},
               {form->edPause, u""},
               {form->Label5, u"files"},
               {form->Label4, u"P&ath:"},
               {form->Label6, u"Print:"},
               {form->rbLR, u"Left and Right"},
               {form->rbL, u"&Left"},
               {form->rbR, u"&Right  Pages"},
               {form->cb2Up, u"&2-up"},
               {form->cbLeaveDlgOpenOnce, u"&Leave Print Dialog Open Before First File"},
               {form->OkButton, u"&Go!"},
               {form->BitBtn1, u"&Cancel"},
               {form->Defaults, u"&Defaults"}});
  EXPECT_TRUE(form->rbLR->Checked());
  EXPECT_TRUE(form->ListBox->MultiSelect());
  EXPECT_EQ(form->ListBox->Mask(), u"*.MUS");
}

TEST_F(PrintMultipleFilesTest, ThePathFieldShowsTheFolderScoresAndMendsADriveWithoutColon) {
  MakeFiles({"a.mus", "B.MUS", "c.xml"});
  TPrintMultipleFiles* form = OpenPrintDialog({});
  // c.xml falls outside the mask, while a.mus and B.MUS both match *.MUS, so case does not count.
  // It does not count in the order either: by character code, B.MUS would come first.
  ASSERT_EQ(form->ListBox->Items()->Count(), 2);
  EXPECT_EQ(form->ListBox->Items()->Strings(0), u"a.mus");
  EXPECT_EQ(form->ListBox->Items()->Strings(1), u"B.MUS");

  // The missing colon is put into the visible text as well as into Path, so the two stay in step.
  form->edPath->SetText(u"C\\");
  EXPECT_EQ(form->edPath->Text(), u"C:\\");
  EXPECT_EQ(std::string(form->Path.c_str()), "C:\\");
  form->edPath->SetText(u"  ");
  EXPECT_EQ(std::string(form->Path.c_str()), "C:\\") << "an empty path means C:\\";
  EXPECT_TRUE(vcl_standin::ShownExceptions().empty());

  // The check just above found no exception so far, so the one counted here comes from the missing
  // folder alone.
  form->edPath->SetText(FolderText() + u"/missing");
  EXPECT_EQ(vcl_standin::ShownExceptions().size(), 1u) << "reported, nothing else changes";
}

TEST_F(PrintMultipleFilesTest, ChoosingAFolderInTheFolderListFillsThePath) {
  std::filesystem::create_directories(folder / "sub");
  MakeFiles({"a.mus"});
  // The stream is a temporary and closes at the end of this statement, so x.mus is complete before
  // the dialog lists it. The parent folder holds only a.mus, which makes the single entry below
  // show which folder is listed.
  std::ofstream(folder / "sub" / "x.mus") << "x";
  TPrintMultipleFiles* form = OpenPrintDialog({});
  form->DLB->SetDirectory(UnicodeString::FromUtf8((folder / "sub").string()));
  EXPECT_EQ(form->edPath->Text(), UnicodeString::FromUtf8((folder / "sub").string()));
  ASSERT_EQ(form->ListBox->Items()->Count(), 1);
  EXPECT_EQ(form->ListBox->Items()->Strings(0), u"x.mus");
}

TEST_F(PrintMultipleFilesTest, CopiesControlsAreHiddenFromHosts2007On) {
  // 2006 is the last host with the copies controls and 2007 the first without them, so the pair
  // pins the boundary.
  for (int year : {2006, 2007, 2014}) {
    SCOPED_TRACE(year);
    // Settings kept by an older host.
    Host.FinaleVersion = 2006;
    TPrintMultipleFiles* form = OpenPrintDialog({});
    form->edCopies->SetText(u"4");
    form->cbIndividual->SetChecked(true);
    // Go with nothing selected starts no batch but still saves, which is how 4 copies and the
    // checked box reach the settings.
    vcl_standin::UserClick(form->OkButton);
    delete form;

    Host.FinaleVersion = year;
    // The second form is created after the first one saved, and under the year being tested, since
    // both the loading and the hiding show on a fresh form.
    form = OpenPrintDialog({});
    const bool hidden = year >= 2007;
    EXPECT_EQ(form->edCopies->Visible(), !hidden);
    EXPECT_EQ(form->Label2->Visible(), !hidden);
    EXPECT_EQ(form->cbIndividual->Visible(), !hidden);
    EXPECT_EQ(form->cbIndividual->Checked(), !hidden);
    // The kept 4 must not come back in a field the user can neither see nor change, so a hidden
    // field reads 1.
    EXPECT_EQ(form->edCopies->Text(), hidden ? u"1" : u"4");
    delete form;
  }
}

TEST_F(PrintMultipleFilesTest, GoPutsPauseAndCopiesIntoTheKernelAndCountsBadNumbersAsDefaults) {
  struct Case {
    const char16_t* pause;
    const char16_t* copies;
    int pauseValue, copiesValue;
  };
  // Empty text and words give the defaults, 0 for the pause and 1 for the copies. Blanks around a
  // number are dropped: " 5 " counts as 5 and " 4" as 4.
  const Case cases[] = {{u"3", u"2", 3, 2}, {u"", u"", 0, 1}, {u"x", u"two", 0, 1}, {u" 5 ", u" 4", 5, 4}};
  MakeFiles({"a.mus"});
  // From 2007 on the copies field is hidden and reset, so the values typed here need an older
  // host.
  Host.FinaleVersion = 2006;
  for (const Case& c : cases) {
    SCOPED_TRACE(win_standin::Narrow(c.pause));
    TPrintMultipleFiles* form = OpenPrintDialog({0});
    form->edPause->SetText(c.pause);
    form->edCopies->SetText(c.copies);
    vcl_standin::UserClick(form->OkButton);
    // Slot 1 holds the pause and slot 0 the copies, the reverse of the order in the table of
    // cases.
    EXPECT_EQ(form->Kernel->OptionValues[1].Value, c.pauseValue);
    EXPECT_EQ(form->Kernel->OptionValues[0].Value, c.copiesValue);
    EXPECT_EQ(BatchOf(*form->Kernel).PrintForm, form);
    EXPECT_FALSE(BatchOf(*form->Kernel).LeavePrintDialogOpen);
    // The batch is still running here and its PrintForm points at this form, so it has to end with
    // it. The next case also relies on this: a Go during a running batch would be ignored.
    delete form;
    EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr) << "destroying the dialog ends its batch";
  }
}

TEST_F(PrintMultipleFilesTest, GoWithoutSelectionStartsNothingButKeepsTheSettings) {
  MakeFiles({"a.mus"});
  TPrintMultipleFiles* form = OpenPrintDialog({});
  form->edPause->SetText(u"7");
  // a.mus is in the list but not selected, so this click can only save the settings.
  vcl_standin::UserClick(form->OkButton);
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_TRUE(finale_standin::OpenDocumentRequests().empty());
  delete form;

  form = OpenPrintDialog({});
  EXPECT_EQ(form->edPause->Text(), u"7") << "saved by Go, loaded at creation";
  // Defaults brings back the designed empty field, not the 7 that was loaded.
  vcl_standin::UserClick(form->Defaults);
  EXPECT_EQ(form->edPause->Text(), u"");
}

TEST_F(PrintMultipleFilesTest, GoWhileItsBatchRunsIsIgnored) {
  MakeFiles({"a.mus", "b.mus", "c.mus"});
  TPrintMultipleFiles* form = OpenPrintDialog({0, 1, 2});
  vcl_standin::UserClick(form->OkButton);
  ASSERT_EQ(finale_standin::OpenDocumentRequests().size(), 1u);
  // Three files are selected, so a second start would have documents left to ask for. The request
  // count has to stay at 1.
  vcl_standin::UserClick(form->OkButton);
  EXPECT_EQ(finale_standin::OpenDocumentRequests().size(), 1u) << "no second document mid-step";
  // The count is already 1 with just the first document requested, so a second Go that moved the
  // batch on would show here too.
  EXPECT_EQ(BatchOf(*form->Kernel).PrintedCount, 1);
}

TEST_F(PrintMultipleFilesTest, CancelEndsTheBatchAndGivesTheKeyAssignmentsBack) {
  MakeFiles({"a.mus", "b.mus"});
  TPrintMultipleFiles* form = OpenPrintDialog({0, 1});
  form->Show();
  vcl_standin::UserClick(form->OkButton);
  // Go switches the key assignments off for as long as the batch runs. Without this check, the one
  // after Cancel could pass on a flag that never changed.
  ASSERT_FALSE(Plugin.enableassignments);
  vcl_standin::UserClick(form->BitBtn1);
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_TRUE(Plugin.enableassignments);
  // The batch ends within the click, but the form lives on until the messages are handled. After
  // this the pointer is dead, so the test does not delete the form itself.
  win_standin::Pump();
  EXPECT_EQ(Tools.PrintMultipleFiles, nullptr) << "released after its event";
}

TEST_F(PrintMultipleFilesTest, TheMenuCommandOpensANewModelessDialogEachTime) {
  callform(nullptr, kToolPrintMultipleFiles, false, false, false, nullptr, false);
  TPrintMultipleFiles* first = Tools.PrintMultipleFiles;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Visible());
  callform(nullptr, kToolPrintMultipleFiles, false, false, false, nullptr, false);
  // Tools keeps the newest form only, so the test deletes the first one itself. It does so after
  // this comparison, because a freed address could be used again for the second form.
  EXPECT_NE(Tools.PrintMultipleFiles, first);
  delete first;
}

}  // namespace

namespace {

// The whole batch against the stand-in Finale: its print dialog opens on
// Ctrl+P and prints on Enter, Ctrl+W closes the document.
TEST_F(PrintMultipleFilesTest, TwoOfThreeFilesArePrintedAndClosedOneAfterTheOther) {
  MakeFiles({"first.mus", "second.mus", "third.mus"});
  callform(nullptr, kToolPrintMultipleFiles, false, false, false, nullptr, false);
  TPrintMultipleFiles* form = Tools.PrintMultipleFiles;
  ASSERT_NE(form, nullptr);
  // A form opened by the menu command has not been given the test folder, so the path is typed
  // before the files are picked by index.
  form->edPath->SetText(FolderText());
  form->rbR->SetChecked(true);
  // The indexes count in the listed order first, second, third, so 0 and 2 leave second.mus out.
  RunBatch(*form, {0, 2}, 20);
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  const auto& jobs = finale_standin::PrintJobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].document, u"first");
  EXPECT_EQ(jobs[1].document, u"third");
  for (const auto& job : jobs) {
    EXPECT_EQ(job.pages, 2) << "right pages";
    EXPECT_FALSE(job.twoUp);
  }
  ASSERT_EQ(finale_standin::ClosedDocuments().size(), 2u);
  EXPECT_FALSE(finale_standin::ClosedDocuments()[0].saved);
  EXPECT_TRUE(finale_standin::Documents().empty());
  EXPECT_TRUE(Plugin.enableassignments);
  // The version that the caption carries at opening is gone once the batch is through.
  EXPECT_EQ(form->Caption(), u"Quodeck: Print Multiple Files");
  EXPECT_TRUE(finale_standin::HostWindows().empty());
}

}  // namespace
