// The batch print and batch save as audio: the engine's opening steps (which
// file comes next, how it is opened, how a batch ends) and the timer's steps
// between the files (the keys typed into Finale, the dialog's status caption).
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/modal.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <fstream>
#include <string>
#include <vector>

#include "batch_fixture.h"
#include "engine/misc_kernel.h"
#include "frame/globals.h"
#include "frame/now_timer.h"
#include "frame/program_options.h"
#include "tools/io/batch_print.h"
#include "tools/io/batch_save_audio.h"
#include "tools/io/batch_state.h"
#include "tools/io/batch_steps.h"
#include "tools/io/copies_form.h"
#include "tools/io/print_multiple_files.h"
#include "tools/io/save_multiple_files.h"

namespace {

using Names = std::vector<std::string>;

// The names are in list order, so a row number is also an index here: rows {0, 2, 4} mean a.mus,
// c.mus and e.mus.
const Names kFiveFiles = {"a.mus", "b.mus", "c.mus", "d.mus", "e.mus"};

// Drives a batch in two ways: NextStep calls the engine's opening step directly, without the
// timer, while Tick lets the timer run the typing steps between two files. Expected paths are
// built from the fixture's folder, because that folder is a temporary one.
class BatchStepsTest : public BatchTest {
 protected:
  // Puts exactly one backslash between folder and name, the form in which the batch hands a path
  // to Finale, so results can be compared as whole strings.
  std::u16string PathOf(const std::string& name) const {
    return FolderText() + u"\\" + UnicodeString::FromUtf8(name).u16();
  }
  // Keeps the order of the names, so comparing the result with the open requests checks the order
  // of opening as well as the set of files.
  std::vector<std::u16string> Paths(const Names& names) const {
    std::vector<std::u16string> paths;
    for (const std::string& name : names) paths.push_back(PathOf(name));
    return paths;
  }
  // Asks for the next file at once, whatever typing step the batch is in. The number selects the
  // batch: the print tests pass 50 and the save tests 89.
  static void NextStep(TMiscKernel& kernel, int utility) { kernel.Engine(utility, 0, 0, false, false); }
};

// Covers the cases where plain joining goes wrong: a folder that already ends in a backslash gets
// no second one, a run of three inside the folder shrinks to one, but the leading pair of a
// network share must survive. Forward slashes stay as they are.
TEST(BatchFilePathTest, JoinsFolderAndNameWithOneBackslash) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"C:\\Scores", "a.mus", "C:\\Scores\\a.mus"},
      {"C:\\Scores\\", "a.mus", "C:\\Scores\\a.mus"},
      {"C:\\", "a.mus", "C:\\a.mus"},
      {"C:\\Scores\\\\\\Old", "a.mus", "C:\\Scores\\Old\\a.mus"},
      {"\\\\server\\share", "a.mus", "\\\\server\\share\\a.mus"},
      {"/tmp/scores", "a.mus", "/tmp/scores\\a.mus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(std::string(BatchFilePath(c.folder, c.name).c_str()), c.path);
  }
}

// ---- opening steps of the batch print ----

TEST_F(BatchStepsTest, APrintBatchOpensTheSelectedFilesInListOrderThenEnds) {
  MakeFiles(kFiveFiles);
  TPrintMultipleFiles* form = OpenPrintDialog({0, 2, 4});
  TMiscKernel& kernel = *form->Kernel;
  vcl_standin::UserClick(form->OkButton);

  // The click on Go has already run the first opening step. The batch is registered, the
  // remapper's former state is kept in SavedAssignments, and the timer is running at typing step
  // 0.
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), &kernel);
  EXPECT_FALSE(Plugin.enableassignments) << "the remapper is off while the batch types keys";
  EXPECT_TRUE(BatchOf(kernel).SavedAssignments);
  EXPECT_TRUE(Frame.NowEvent->Timer1->Enabled());
  EXPECT_EQ(Frame.NowEvent->Timer1->Interval(), kTimerStartMs);
  EXPECT_EQ(BatchOf(kernel).BatchStep, 0);
  NextStep(kernel, 50);
  NextStep(kernel, 50);
  // One request came from the click and one from each of the two steps, 1 + 2 = 3. The rows that
  // were not selected, b.mus and d.mus, are skipped.
  EXPECT_EQ(finale_standin::OpenDocumentRequests(), Paths({"a.mus", "c.mus", "e.mus"}));
  EXPECT_EQ(BatchOf(kernel).PrintedCount, 3);
  EXPECT_EQ(finale_standin::Documents().size(), 3u);

  // With no selected row left, the opening step ends the batch instead: no new request, the
  // remapper back on and the timer off.
  NextStep(kernel, 50);
  EXPECT_EQ(finale_standin::OpenDocumentRequests().size(), 3u);
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_TRUE(Plugin.enableassignments);
  EXPECT_FALSE(Frame.NowEvent->Timer1->Enabled());
}

TEST_F(BatchStepsTest, APrintBatchAsksToContinueAfterEveryPauseCountAndNoEndsIt) {
  MakeFiles(kFiveFiles);
  TPrintMultipleFiles* form = OpenPrintDialog({0, 1, 2, 3, 4});
  // With a pause count of 2 the question comes before the third and the fifth file. The click
  // opens a.mus and the first step b.mus, both without a question.
  form->edPause->SetText(u"2");
  TMiscKernel& kernel = *form->Kernel;
  vcl_standin::UserClick(form->OkButton);
  NextStep(kernel, 50);
  EXPECT_TRUE(boxes.empty());

  // The answer has to be arranged before the step, because the box opens and closes inside the
  // engine call.
  AnswerBox(u"YesBtn");
  NextStep(kernel, 50);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"2 files have been printed. Continue?");
  EXPECT_TRUE(Frame.NowEvent->Timer1->Enabled()) << "Yes goes on";
  EXPECT_EQ(finale_standin::OpenDocumentRequests().size(), 3u);

  // Three files are counted by now, which is no multiple of 2, so d.mus opens without a question.
  // The step after that finds four and asks again.
  NextStep(kernel, 50);
  AnswerBox(u"NoBtn");
  NextStep(kernel, 50);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], u"4 files have been printed. Continue?");
  EXPECT_EQ(finale_standin::OpenDocumentRequests().size(), 4u) << "the fifth file is not opened";
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_TRUE(Plugin.enableassignments);
  EXPECT_FALSE(Frame.NowEvent->Timer1->Enabled());
}

TEST_F(BatchStepsTest, APrintBatchStopsAtAFileFinaleCannotOpen) {
  MakeFiles({"a.mus", "c.mus"});
  std::ofstream(folder / "b.mus") << "not a score";
  // Rows 1 and 2 are b.mus and c.mus. The unreadable file comes first, so the failure happens
  // during the click itself and its box must be expected before Go is pressed.
  TPrintMultipleFiles* form = OpenPrintDialog({1, 2});
  AnswerBox(u"OkBtn");
  vcl_standin::UserClick(form->OkButton);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"A document could not be loaded.");
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_TRUE(Plugin.enableassignments);
  EXPECT_FALSE(Frame.NowEvent->Timer1->Enabled());
  // No document at all is open, which shows that the batch did not go on to the readable c.mus
  // after the failure.
  EXPECT_TRUE(finale_standin::Documents().empty());
}

TEST_F(BatchStepsTest, OnHostsBefore2004APrintBatchTypesThePathIntoFinalesOpenDialog) {
  Host.FinaleVersion = 2003;
  UseRecordingMainWindow();
  MakeFiles({"a.mus"});
  TPrintMultipleFiles* form = OpenPrintDialog({0});
  vcl_standin::UserClick(form->OkButton);
  const std::string typed = Chars();
  // The typed path lies between the opening Ctrl+O and the two closing Enter keys. Its text
  // depends on the temporary folder, so the keys are checked at both ends and the path only by its
  // last part.
  EXPECT_EQ(Keys().front(), "Ctrl+O");
  EXPECT_EQ(Keys().back(), "Enter");
  EXPECT_EQ(Keys()[Keys().size() - 2], "Enter");
  EXPECT_NE(typed.find(std::string("\\a.mus")), std::string::npos) << typed;
  EXPECT_TRUE(finale_standin::OpenDocumentRequests().empty());
}

TEST_F(BatchStepsTest, WithTheCopiesDialogEveryGridRowIsPrintedWithItsOwnCopies) {
  Host.FinaleVersion = 2006;  // the copies controls are visible
  MakeFiles(kFiveFiles);
  TPrintMultipleFiles* form = OpenPrintDialog({1, 3});
  form->cbIndividual->SetChecked(true);
  testkit::ExpectModalOf<TfmCopies>([](TfmCopies& copies) {
    // Three rows are one heading row and the two selected files, so row 1 belongs to b.mus and row
    // 2 to d.mus. Column 1 holds the copies.
    ASSERT_EQ(copies.sgCopies->RowCount(), 3);
    copies.sgCopies->SetCells(1, 1, u"3");
    copies.sgCopies->SetCells(1, 2, u"x");
    vcl_standin::UserClick(copies.OkBtn);
  });
  vcl_standin::UserClick(form->OkButton);
  ASSERT_NE(form->CopiesDialog, nullptr);
  EXPECT_EQ(form->CurrentCopies, 3);
  NextStep(*form->Kernel, 50);
  EXPECT_EQ(form->CurrentCopies, 1) << "a copies cell that is not a number prints one";
  EXPECT_EQ(finale_standin::OpenDocumentRequests(), Paths({"b.mus", "d.mus"}));
  NextStep(*form->Kernel, 50);
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
}

TEST_F(BatchStepsTest, ACopiesDialogClosedWithoutGoStartsNothing) {
  Host.FinaleVersion = 2006;
  MakeFiles({"a.mus"});
  TPrintMultipleFiles* form = OpenPrintDialog({0});
  form->cbIndividual->SetChecked(true);
  // Registered before the click because the dialog is modal: the click does not return until this
  // handler has closed it.
  testkit::ExpectModalOf<TfmCopies>([](TfmCopies& copies) { vcl_standin::UserClick(copies.btCancel); });
  vcl_standin::UserClick(form->OkButton);
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_TRUE(finale_standin::OpenDocumentRequests().empty());
}

// ---- timer steps of the batch print ----

TEST_F(BatchStepsTest, ThePrintStepsTypeTheChosenPagesThenCloseAndOpenTheNextFile) {
  // After Alt+L, the number of Down keys picks the pages: none for left and right, one for left,
  // two for right. The 2-up box turns Alt+1 into Alt+2. On a French host neither choice is typed,
  // even with both set.
  struct Case {
    const char* name;
    bool left, right, twoUp, french;
    Names keys;
  };
  const Case cases[] = {
      {"left and right", false, false, false, false, {"Ctrl+P", "Alt+L", "Alt+1", "Enter"}},
      {"left", true, false, false, false, {"Ctrl+P", "Alt+L", "Down", "Alt+1", "Enter"}},
      {"right 2-up", false, true, true, false, {"Ctrl+P", "Alt+L", "Down", "Down", "Alt+2", "Enter"}},
      {"French host", true, false, true, true, {"Ctrl+P", "Enter"}},
  };
  UseRecordingMainWindow();
  MakeFiles({"a.mus", "b.mus"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys().clear();
    Host.French = c.french;
    TPrintMultipleFiles* form = OpenPrintDialog({0, 1});
    if (c.left) form->rbL->SetChecked(true);
    if (c.right) form->rbR->SetChecked(true);
    form->cb2Up->SetChecked(c.twoUp);
    vcl_standin::UserClick(form->OkButton);
    ASSERT_EQ(RunningBatch(kUtilityPrintFiles), form->Kernel.get());
    // Requests add up over all cases of the loop, so the count is taken after the click has opened
    // this case's first file and compared with one more later.
    const size_t opened = finale_standin::OpenDocumentRequests().size();

    Tick();
    EXPECT_EQ(Keys(), c.keys);
    Keys().clear();
    Tick();
    EXPECT_EQ(Keys(), (Names{"Ctrl+W", "N"}));
    EXPECT_EQ(form->Caption(), u"Quodeck: Print Multiple Files");
    Tick();
    EXPECT_EQ(finale_standin::OpenDocumentRequests().size(), opened + 1) << "the next file";
    EXPECT_EQ(BatchOf(*form->Kernel).BatchStep, 0);
    // The second file takes the same three ticks as the first: print, close, then look for the
    // next file, which this time ends the batch.
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr) << "no file left";
    delete form;
  }
}

TEST_F(BatchStepsTest, EachCopyOfAFileIsOnePassThroughFinalesPrintDialog) {
  Host.FinaleVersion = 2006;
  UseRecordingMainWindow();
  MakeFiles({"a.mus"});
  TPrintMultipleFiles* form = OpenPrintDialog({0});
  form->edCopies->SetText(u"3");
  vcl_standin::UserClick(form->OkButton);
  // The copies number is not typed into Finale. Three copies mean this key sequence on three ticks
  // in a row, and only the fourth tick closes the document.
  const Names pass = {"Ctrl+P", "Alt+L", "Alt+1", "Enter"};
  Tick();
  Tick();
  Tick();
  EXPECT_EQ(Keys(), Join({pass, pass, pass}));
  Keys().clear();
  Tick();
  EXPECT_EQ(Keys(), (Names{"Ctrl+W", "N"}));
}

TEST_F(BatchStepsTest, OnHosts2007AndLaterTheCopiesFieldIsHiddenAndOneCopyIsPrinted) {
  UseRecordingMainWindow();
  MakeFiles({"a.mus"});
  Host.FinaleVersion = 2006;
  TPrintMultipleFiles* form = OpenPrintDialog({});
  form->edCopies->SetText(u"3");
  vcl_standin::UserClick(form->OkButton);  // keeps the settings of the older host
  delete form;
  Host.FinaleVersion = 2007;
  form = OpenPrintDialog({0});
  vcl_standin::UserClick(form->OkButton);
  Tick();
  Tick();
  // The 3 kept from the older host must not count here: the second tick already closes the file,
  // where a second copy would have typed Ctrl+P again.
  EXPECT_EQ(Keys(), (Names{"Ctrl+P", "Alt+L", "Alt+1", "Enter", "Ctrl+W", "N"}));
}

TEST_F(BatchStepsTest, LeavePrintDialogOpenLeavesItToTheUserForTheFirstFileOnly) {
  UseRecordingMainWindow();
  MakeFiles({"a.mus", "b.mus"});
  TPrintMultipleFiles* form = OpenPrintDialog({0, 1});
  form->cbLeaveDlgOpenOnce->SetChecked(true);
  vcl_standin::UserClick(form->OkButton);
  Tick();
  // The closing Enter is missing on purpose, since the user confirms this dialog. The next two
  // ticks close the first file and open the second, whose print step types Enter again.
  EXPECT_EQ(Keys(), (Names{"Ctrl+P", "Alt+L", "Alt+1"}));
  EXPECT_EQ(form->Caption(), u"Please click OK in the Print dialog.");
  EXPECT_TRUE(BatchOf(*form->Kernel).LeavePrintDialogOpen);
  Tick();
  Tick();
  Keys().clear();
  Tick();
  EXPECT_EQ(Keys(), (Names{"Ctrl+P", "Alt+L", "Alt+1", "Enter"}));
}

TEST_F(BatchStepsTest, ThePrintBatchWaitsForFinalesDialogsAndStopsAtAWarning) {
  UseRecordingMainWindow();
  MakeFiles({"a.mus", "b.mus"});
  TPrintMultipleFiles* form = OpenPrintDialog({0, 1});
  vcl_standin::UserClick(form->OkButton);
  Tick();
  Keys().clear();
  // While a window with one of these titles is in front, the batch stays at step 1, the closing
  // step. A Ctrl+W typed now would go to that window instead of the document.
  for (const char16_t* title : {u"Drucken", u"Print", u"Finale"}) {
    SCOPED_TRACE(win_standin::Narrow(title));
    const HWND dialog = FrontWindow(title);
    Tick();
    Tick();
    EXPECT_TRUE(Keys().empty()) << "waits";
    EXPECT_EQ(BatchOf(*form->Kernel).BatchStep, 1);
    DestroyWindow(dialog);
    MainInFront();
  }
  const HWND warning = FrontWindow(u"Warning");
  AnswerBox(u"OkBtn");
  Tick();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"There is a warning, so Print Multiple Files will stop.");
  EXPECT_EQ(form->Caption(), u"STOPPED");
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_TRUE(Plugin.enableassignments);
  DestroyWindow(warning);
  MainInFront();
  // Five timer intervals pass with the main window in front again, so the silence comes from the
  // stopped batch and not from a window it waits for.
  win_standin::Advance(5 * kTimerStartMs);
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(finale_standin::OpenDocumentRequests().size(), 1u);
}

TEST_F(BatchStepsTest, ClosingThePrintDialogStartsNoFurtherFile) {
  UseRecordingMainWindow();
  MakeFiles({"a.mus", "b.mus"});
  TPrintMultipleFiles* form = OpenPrintDialog({0, 1});
  form->Show();
  vcl_standin::UserClick(form->OkButton);
  Tick();
  form->Close();
  // The form is gone once the pending messages are handled, so nothing below may use the pointer.
  win_standin::Pump();
  EXPECT_EQ(Tools.PrintMultipleFiles, nullptr) << "released";
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_TRUE(Plugin.enableassignments);
  win_standin::Advance(5 * kTimerStartMs);
  EXPECT_EQ(finale_standin::OpenDocumentRequests().size(), 1u);
}

// ---- opening steps of the batch save ----

TEST_F(BatchStepsTest, AnXmlSaveReachesFinalesImportThroughItsMenusByHostYear) {
  // From 2008 on the import item is one row further down, so 2007 and 2008 test both sides of the
  // change, 14 and 15 Down keys.
  struct Case {
    int year;
    int downs;
  };
  for (const Case c : {Case{2006, 14}, Case{2007, 14}, Case{2008, 15}, Case{2014, 15}}) {
    SCOPED_TRACE(c.year);
    Host.FinaleVersion = c.year;
    UseRecordingMainWindow();
    Keys().clear();
    MakeFiles({"a.xml", "b.xml"});
    TFSaveMultipleFiles* form = OpenSaveDialog({1}, true);
    vcl_standin::UserClick(form->OkButton);
    EXPECT_EQ(RunningBatch(kUtilitySaveAudioFiles), form->Kernel.get());
    EXPECT_EQ(Keys(), Join({{"F10", "Right"}, Repeat("Down", c.downs), {"Right", "Enter"}}));
    // The path is only stored at this point. The menu keys open Finale's import dialog, and typing
    // step 0 fills the path in on the next tick.
    EXPECT_EQ(UnicodeString(BatchOf(*form->Kernel).BatchFile).u16(), PathOf("b.xml"));
    EXPECT_EQ(BatchOf(*form->Kernel).BatchStep, 0);
    EXPECT_EQ(BatchOf(*form->Kernel).SavedCount, 1);
    NextStep(*form->Kernel, 89);
    EXPECT_EQ(form->Caption(), u"DONE");
    EXPECT_EQ(RunningBatch(kUtilitySaveAudioFiles), nullptr);
    EXPECT_TRUE(Plugin.enableassignments);
    EXPECT_FALSE(Frame.NowEvent->Timer1->Enabled());
    delete form;
    DestroyWindow(recorder);
    recorder = nullptr;
  }
}

TEST_F(BatchStepsTest, AMusSaveOpensTheFileDirectlyAndStopsWhenItCannot) {
  MakeFiles({"a.mus"});
  std::ofstream(folder / "b.mus") << "not a score";
  TFSaveMultipleFiles* form = OpenSaveDialog({0, 1}, false);
  vcl_standin::UserClick(form->OkButton);
  EXPECT_EQ(finale_standin::OpenDocumentRequests(), Paths({"a.mus"}));
  // A .mus file is opened by a direct request, so the batch starts at step 1 and skips step 0,
  // which would type the path.
  EXPECT_EQ(BatchOf(*form->Kernel).BatchStep, 1) << "no import dialog to fill";
  EXPECT_EQ(finale_standin::Documents().size(), 1u);

  AnswerBox(u"OkBtn");
  NextStep(*form->Kernel, 89);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"A document could not be loaded.");
  EXPECT_EQ(RunningBatch(kUtilitySaveAudioFiles), nullptr) << "no keys go to whatever document is in front";
  EXPECT_TRUE(Plugin.enableassignments);
  EXPECT_FALSE(Frame.NowEvent->Timer1->Enabled());
}

// ---- timer steps of the batch save ----

class SaveStepsTest : public BatchStepsTest {
 protected:
  // Leaves each test at typing step 0, with the import menu keys already typed and cleared. The
  // file name has two dots so that cutting off the wrong part of it would show.
  void SetUp() override {
    BatchStepsTest::SetUp();
    UseRecordingMainWindow();
    MakeFiles({"song.one.xml"});
    form = OpenSaveDialog({0}, true);
    vcl_standin::UserClick(form->OkButton);
    Keys().clear();
  }
  TMiscKernel& Kernel() { return *form->Kernel; }
  TFSaveMultipleFiles* form = nullptr;
};

TEST_F(SaveStepsTest, TheSaveStepsTypeThePathOpenSaveAsAudioNameTheFileAndClose) {
  Tick();
  EXPECT_EQ(Keys().back(), "Enter");
  EXPECT_NE(Chars().find("song.one.xml"), std::string::npos) << Chars();
  EXPECT_EQ(Frame.NowEvent->Timer1->Interval(), 2000u);

  // The recording window only notes keys and imports nothing, so the test has to supply the
  // document itself.
  finale_standin::NewDocument(u"song.one");  // what Finale's import made
  Keys().clear();
  Tick();
  EXPECT_EQ(Keys(), Join({{"F10", "Right"}, Repeat("Down", 10), {"Right", "Enter"}}));
  EXPECT_EQ(form->Caption(), u"Typed Keys For Save As Audio Menu Item");

  const HWND audio = FrontWindow(u"Save As Audio File");
  Keys().clear();
  Chars().clear();
  Tick();
  // Only ".xml" is cut from song.one.xml. The Enter that confirms the name comes third from the
  // end of the keys, before j and y.
  EXPECT_EQ(Chars(), "song.onejy") << "the name without folder and last extension, then j and y";
  EXPECT_EQ(Keys()[Keys().size() - 3], "Enter");
  EXPECT_EQ(Frame.NowEvent->Timer1->Interval(), 1000u);

  Keys().clear();
  Tick();
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(form->Caption(), u"Waiting To Type Ctrl-W");
  DestroyWindow(audio);
  MainInFront();
  Tick();
  EXPECT_EQ(Keys(), (Names{"Ctrl+W"}));
  EXPECT_EQ(form->Caption(), u"Typed Ctrl-W");

  // The document is still open with Finale's main window in front: the save
  // question did not come yet.
  Keys().clear();
  // After one tick of waiting the next one repeats Ctrl+W. N is typed only once a window titled
  // Finale is in front, so it cannot reach the document too early.
  Tick();
  EXPECT_EQ(form->Caption(), u"Waiting LONGER");
  EXPECT_TRUE(Keys().empty());
  Tick();
  EXPECT_EQ(Keys(), (Names{"Ctrl+W"})) << "Ctrl+W again";
  const HWND question = FrontWindow(u"Finale");
  Keys().clear();
  Tick();
  EXPECT_EQ(Keys(), (Names{"N"}));
  EXPECT_EQ(form->Caption(), u"Typed N");
  EXPECT_EQ(Frame.NowEvent->Timer1->Interval(), kTimerStartMs);
  DestroyWindow(question);
  MainInFront();
  // The typed N closes nothing in the recording window, so the document is closed by hand. The
  // following tick then finds no further file and finishes.
  finale_standin::CloseDocument(finale_standin::Documents().back());
  Tick();
  EXPECT_EQ(form->Caption(), u"DONE");
  EXPECT_EQ(RunningBatch(kUtilitySaveAudioFiles), nullptr);
}

TEST_F(SaveStepsTest, WithoutTheAudioDialogTheSaveStepGoesBackToTheMenuKeys) {
  Tick();
  finale_standin::NewDocument(u"song.one");
  Tick();
  Keys().clear();
  Tick();
  // Two Esc keys are typed and the step returns from 2 to 1, so the next tick walks the menu
  // again, beginning with F10.
  EXPECT_EQ(Keys(), (Names{"Esc", "Esc"}));
  EXPECT_EQ(form->Caption(), u"Expecting Save As Audio Dlg, going back");
  EXPECT_EQ(BatchOf(Kernel()).BatchStep, 1);
  Keys().clear();
  Tick();
  EXPECT_EQ(Keys().front(), "F10");
}

TEST_F(SaveStepsTest, WaitingForTheMainWindowConfirmsAFinaleBoxThatStays) {
  Tick();
  const HWND box = FrontWindow(u"Finale");
  Keys().clear();
  // The first two ticks only wait and count. From the third on, each tick types one Enter for as
  // long as the box stays in front.
  Tick();
  Tick();
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(form->Caption(), u"Waiting (Finale:1) To Type Keys For Save As Audio Menu Item");
  Tick();
  EXPECT_EQ(Keys(), (Names{"Enter"}));
  Tick();
  EXPECT_EQ(Keys(), (Names{"Enter", "Enter"}));
  DestroyWindow(box);
  const HWND other = FrontWindow(u"Import");
  Tick();
  EXPECT_EQ(Tools.stepwaited, 0) << "another window starts the count again";
  Tick();
  EXPECT_EQ(form->Caption(), u"Waiting (Import:0) To Type Keys For Save As Audio Menu Item");
  DestroyWindow(other);
  EXPECT_EQ(BatchOf(Kernel()).BatchStep, 1);
}

}  // namespace
