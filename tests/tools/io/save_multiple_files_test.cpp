// The Save Multiple Files As Audio dialog: its texts, the file type choice,
// the instrument snapshot, what Go, Cancel and closing do with a batch, and
// the menu command's version gate.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>

#include "batch_fixture.h"
#include "control_texts.h"
#include "engine/misc_kernel.h"
#include "frame/callform.h"
#include "frame/globals.h"
#include "frame/program_options.h"
#include "frame/tool_table.h"
#include "tools/io/instrument_list.h"
#include "tools/io/save_multiple_files.h"

namespace {

class SaveMultipleFilesTest : public BatchTest {};

TEST_F(SaveMultipleFilesTest, TheDialogShowsItsTexts) {
  TFSaveMultipleFiles* form = OpenSaveDialog({}, true);
  EXPECT_EQ(form->Name(), u"FSaveMultipleFiles");
  EXPECT_EQ(form->Caption(), u"Quodeck: Save Multiple Files As Audio 3.00rc10");
  EXPECT_EQ(form->Label1->Caption(),
            u"This plug-in saves all selected MUS or XML files as WAV or MP3. If the \r\nprocess stops, you can "
            u"reactivate it by clicking Finale's menu bar.");
  ExpectTexts({{form->Label2, u"File Types:"},
               {form->rbXML, u"XML"},
               {form->rbMUS, u"MUS"},
               {form->Label6, u"Quality:"},
               {form->rbLR, u"WAV"},
               {form->rbL, u"MP3"},
               {form->Label4, u"P&ath:"},
               {form->cbCopyInstruments, u"Use Instrument List From Current Open File"},
               {form->OkButton, u"&Go!"},
               {form->BitBtn1, u"&Cancel"},
               {form->Defaults, u"&Defaults"}});
  EXPECT_TRUE(form->rbLR->Checked());
  // The MP3 button keeps its text but is not shown, which leaves the checked WAV button as the
  // visible quality choice.
  EXPECT_FALSE(form->rbL->Visible());
}

TEST_F(SaveMultipleFilesTest, SwitchingTheFileTypeRefreshesTheListInTheSameFolder) {
  MakeFiles({"a.xml", "b.XML", "c.mus"});
  // The second argument picks the file type to start with: true lists the XML files, false the MUS
  // files.
  TFSaveMultipleFiles* form = OpenSaveDialog({}, true);
  ASSERT_EQ(form->ListBox->Items()->Count(), 2);
  EXPECT_TRUE(form->XmlShown);
  // Checking the other button is enough to change the mask and read the folder again; the path is
  // not touched. The list goes from a.xml and b.XML to c.mus alone, and back to two entries
  // further down.
  form->rbMUS->SetChecked(true);
  ASSERT_EQ(form->ListBox->Items()->Count(), 1);
  EXPECT_EQ(form->ListBox->Items()->Strings(0), u"c.mus");
  EXPECT_EQ(form->ListBox->Mask(), u"*.mus");
  EXPECT_FALSE(form->XmlShown);
  form->rbXML->SetChecked(true);
  EXPECT_EQ(form->ListBox->Items()->Count(), 2);
}

TEST_F(SaveMultipleFilesTest, GoTakesTheInstrumentSnapshotOnlyWhenAsked) {
  MakeFiles({"a.mus"});
  // The snapshot is taken from the document that is open when Go is clicked, so there has to be
  // one.
  finale_standin::NewDocument(u"Setup");
  TFSaveMultipleFiles* form = OpenSaveDialog({}, false);
  form->cbCopyInstruments->SetChecked(true);
  vcl_standin::UserClick(form->OkButton);
  EXPECT_NE(form->Instruments, nullptr) << "taken even without a selected file";
  EXPECT_EQ(RunningBatch(kUtilitySaveAudioFiles), nullptr);
  // The snapshot from the first Go must not outlive the choice, so a Go with the box cleared drops
  // it. This second click counts only because the first one started no batch.
  form->cbCopyInstruments->SetChecked(false);
  vcl_standin::UserClick(form->OkButton);
  EXPECT_EQ(form->Instruments, nullptr);
}

TEST_F(SaveMultipleFilesTest, GoWhileItsBatchRunsIsIgnored) {
  MakeFiles({"a.mus", "b.mus"});
  TFSaveMultipleFiles* form = OpenSaveDialog({0, 1}, false);
  vcl_standin::UserClick(form->OkButton);
  // The running batch is the form's own kernel, so its life is tied to the form.
  ASSERT_EQ(RunningBatch(kUtilitySaveAudioFiles), form->Kernel.get());
  // The box is checked only now, so a snapshot could come from the second click alone. By then the
  // batch has asked for its first file, and a list taken from that file would not be the user's.
  form->cbCopyInstruments->SetChecked(true);
  vcl_standin::UserClick(form->OkButton);
  EXPECT_EQ(finale_standin::OpenDocumentRequests().size(), 1u);
  EXPECT_EQ(form->Instruments, nullptr) << "no snapshot of a batch file";
}

TEST_F(SaveMultipleFilesTest, ClosingTheDialogEndsTheBatch) {
  MakeFiles({"a.mus", "b.mus"});
  TFSaveMultipleFiles* form = OpenSaveDialog({0, 1}, false);
  form->Show();
  vcl_standin::UserClick(form->OkButton);
  ASSERT_FALSE(Plugin.enableassignments);
  // Closing the window has to stop the batch just as Cancel does, and the key assignments come
  // back before the form is released.
  form->Close();
  EXPECT_EQ(RunningBatch(kUtilitySaveAudioFiles), nullptr);
  EXPECT_TRUE(Plugin.enableassignments);
  win_standin::Pump();
  EXPECT_EQ(Tools.FSaveMultipleFiles, nullptr);
  // The clock runs on well past the close with b.mus still to do. A timer left running would ask
  // for it and raise the count from 1 to 2.
  win_standin::Advance(10 * 2000);
  EXPECT_EQ(finale_standin::OpenDocumentRequests().size(), 1u);
}

TEST_F(SaveMultipleFilesTest, TheMenuCommandOpensTheDialogFromHosts2006On) {
  struct Case {
    int year;
    bool opens;
  };
  // The refused year has to come first: the 2006 case leaves its form in Tools, and the check for
  // a null pointer would then fail for 2005.
  for (const Case c : {Case{2005, false}, Case{2006, true}}) {
    SCOPED_TRACE(c.year);
    Host.FinaleVersion = c.year;
    boxes.clear();
    // The answer is set up before callform because the message box comes up inside that call. The
    // 2006 case sets none up, as no box may appear there.
    if (!c.opens) AnswerBox(u"OkBtn");
    callform(nullptr, kToolSaveMultipleAudio, false, false, false, nullptr, false);
    EXPECT_EQ(Tools.FSaveMultipleFiles != nullptr, c.opens);
    if (c.opens) {
      EXPECT_TRUE(Tools.FSaveMultipleFiles->Visible());
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], u"This command is available in Finale 2006 or above.");
    }
  }
}

}  // namespace

namespace {

// The whole batch against the stand-in Finale: F10 walks its menus to the
// save-as-audio dialog, the typed name and Enter save the file, Ctrl+W closes
// the document.
TEST_F(SaveMultipleFilesTest, TwoOfThreeMusFilesAreSavedAsAudioAndClosed) {
  MakeFiles({"one.mus", "two.mus", "three.mus"});
  callform(nullptr, kToolSaveMultipleAudio, false, false, false, nullptr, false);
  TFSaveMultipleFiles* form = Tools.FSaveMultipleFiles;
  ASSERT_NE(form, nullptr);
  // The type is chosen before the folder is typed, since the dialog opens from the menu with XML
  // files listed.
  form->rbMUS->SetChecked(true);
  form->edPath->SetText(FolderText());
  ASSERT_EQ(form->ListBox->Items()->Count(), 3);  // one, three, two
  // The indexes follow the sorted list, not the order in which the files were made: 0 is one.mus,
  // 2 is two.mus, and three.mus between them is left out.
  RunBatch(*form, {0, 2}, 40);
  EXPECT_EQ(RunningBatch(kUtilitySaveAudioFiles), nullptr);
  const auto& files = finale_standin::AudioFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].document, u"one");
  // The audio file takes the score's name without its extension, so one.mus is saved under the
  // name "one".
  EXPECT_EQ(files[0].fileName, u"one");
  EXPECT_EQ(files[1].document, u"two");
  EXPECT_EQ(files[1].fileName, u"two");
  EXPECT_EQ(finale_standin::ClosedDocuments().size(), 2u);
  EXPECT_TRUE(finale_standin::Documents().empty());
  EXPECT_TRUE(Plugin.enableassignments);
  EXPECT_EQ(form->Caption(), u"DONE");
}

}  // namespace

namespace {

// MusicXML files come in through Finale's import dialog, whose path the
// timer types.
TEST_F(SaveMultipleFilesTest, SelectedXmlFilesAreImportedSavedAsAudioAndClosed) {
  // The stand-in Finale, not started through the plug-in host, lays its File
  // menu out as a host before 2008 does.
  Host.FinaleVersion = 2006;
  MakeFiles({"alpha.xml", "beta.xml"});
  callform(nullptr, kToolSaveMultipleAudio, false, false, false, nullptr, false);
  TFSaveMultipleFiles* form = Tools.FSaveMultipleFiles;
  ASSERT_NE(form, nullptr);
  // No file type is clicked here, because XML is already the choice when the menu command opens
  // the dialog.
  form->edPath->SetText(FolderText());
  RunBatch(*form, {0, 1}, 60);
  EXPECT_EQ(RunningBatch(kUtilitySaveAudioFiles), nullptr);
  const auto& files = finale_standin::AudioFiles();
  ASSERT_EQ(files.size(), 2u);
  // The name typed for the audio file comes from the XML file, so alpha.xml gives "alpha" even
  // though the document was imported and not opened as a score.
  EXPECT_EQ(files[0].fileName, u"alpha");
  EXPECT_EQ(files[1].fileName, u"beta");
  ASSERT_EQ(finale_standin::ClosedDocuments().size(), 2u);
  EXPECT_FALSE(finale_standin::ClosedDocuments()[0].saved) << "the save question is answered No";
  EXPECT_TRUE(finale_standin::Documents().empty());
  EXPECT_EQ(form->Caption(), u"DONE");
}

}  // namespace
