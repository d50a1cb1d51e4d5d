// The batch print and the batch save as audio the way a user reaches them:
// the plug-in started in the stand-in Finale through its exports (timer,
// keyboard hook, key remapper from an empty registry), the first tick
// rebuilding the menu, the command chosen from the "Q&uodeck" popup, the
// modeless dialog filled in and Go pressed; after that only time passes until
// the batch is over.
#include <gtest/gtest.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/linked_plugin.h>
#include <vcl_standin.h>
#include <win_standin.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "batch_fixture.h"
#include "engine/misc_kernel.h"
#include "frame/globals.h"
#include "frame/menu_cache.h"
#include "frame/menu_rebuild.h"
#include "frame/now_timer.h"
#include "frame/program_options.h"
#include "tools/io/print_multiple_files.h"
#include "tools/io/save_multiple_files.h"

namespace {

constexpr uint32_t kHost2025 = 0x19000000;
constexpr int kMaxTicks = 200;

std::u16string ItemText(HMENU menu, int pos) {
  WCHAR buffer[100] = {};
  GetMenuStringW(menu, pos, buffer, 100, MF_BYPOSITION);
  return buffer;
}

std::vector<std::u16string> Names(const std::vector<finale_standin::DocumentId>& documents) {
  std::vector<std::u16string> names;
  for (finale_standin::DocumentId doc : documents) names.push_back(finale_standin::DocumentName(doc));
  return names;
}

class BatchThroughMenuTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    // Nothing of the plug-in runs yet: no timer, no menu, no remapper.
    ResetLibraryState();
  }
  void TearDown() override {
    if (finale_standin::PluginRunning()) finale_standin::StopPlugin();
    win_standin::Pump();
    BatchTest::TearDown();
  }


  // Finale loads the plug-in and calls its start-up exports; then the first
  // tick of the timer moves the library's items into the "Q&uodeck" popup.
  void StartPlugin(uint32_t hostVersion) {
    finale_standin::SetLanguage(finale_standin::Language::English);
    testkit::StartLinkedPlugin(hostVersion);
    ASSERT_NE(Frame.NowEvent, nullptr) << "start-up creates the timer";
    ASSERT_NE(Plugin.HookHandle, nullptr) << "start-up installs the keyboard hook";
    ASSERT_TRUE(Plugin.enableassignments) << "an empty registry gives the default remapper";
    ASSERT_FALSE(Frame.Assignments.empty());
    EXPECT_EQ(Frame.Assignments[0].oldkey, VK_DELETE);
    EXPECT_NE(Frame.Assignments[0].flags & kAssignAsk, 0);
    // The user has ticked the default assignments: the hook acts on their keys.
    for (TAssignment& assignment : Frame.Assignments) assignment.enabled = 1;

    win_standin::Advance(kTimerStartMs);
    ASSERT_TRUE(Frame.MenuCreated);
    const HMENU bar = GetMenu(finale_standin::MainWindow());
    ASSERT_EQ(ItemText(bar, GetMenuItemCount(bar) - 1), u"Q&uodeck");
    ASSERT_EQ(GetSubMenu(bar, GetMenuItemCount(bar) - 1), Frame.QuodeckMenu);
  }

  // Chooses an item of the popup as the user does: Finale's main window gets
  // WM_COMMAND with the item's id.
  static void Choose(const std::u16string& text) {
    for (int pos = 0; pos < GetMenuItemCount(Frame.QuodeckMenu); ++pos) {
      if (ItemText(Frame.QuodeckMenu, pos) != text) continue;
      SendMessageW(finale_standin::MainWindow(), WM_COMMAND, GetMenuItemID(Frame.QuodeckMenu, pos), 0);
      win_standin::Pump();
      return;
    }
    FAIL() << "no item " << win_standin::Narrow(text.c_str()) << " in the popup";
  }

  // Lets time pass tick by tick, as a user who waits, until `done` holds;
  // false when it still does not after kMaxTicks ticks.
  static bool WaitUntil(const std::function<bool()>& done) {
    for (int tick = 0; tick < kMaxTicks && !done(); ++tick) win_standin::Advance(kTimerStartMs);
    return done();
  }

  // The user presses DEL in Finale's main window and confirms the remapper's
  // question: true when the question came (the hook and the remapper act).
  static bool DeleteIsConfirmed() {
    SetFocus(finale_standin::MainWindow());
    const size_t before = win_standin::MessageBoxes().size();
    win_standin::QueueMessageBoxAnswer(IDOK);
    win_standin::TypeKey(VK_DELETE);
    win_standin::Pump();
    return win_standin::MessageBoxes().size() == before + 1 &&
           win_standin::MessageBoxes().back().caption == u"Quodeck Confirmation Request";
  }

  // The print dialog the command opened, showing the folder, with these rows
  // selected, pages "&Right  Pages" and "&2-up".
  TPrintMultipleFiles* FillPrintDialog(const std::vector<int>& rows) {
    TPrintMultipleFiles* form = Tools.PrintMultipleFiles;
    if (form == nullptr || !form->Visible()) return nullptr;
    form->edPath->SetText(FolderText());
    form->rbR->SetChecked(true);
    form->cb2Up->SetChecked(true);
    for (int row : rows) form->ListBox->SetSelected(row, true);
    return form;
  }
};

TEST_F(BatchThroughMenuTest, PrintMultipleFilesPrintsAndClosesTheChosenFilesWhileTimePasses) {
  MakeFiles({"Allegro.mus", "Menuet.mus", "Rondo.mus"});
  const finale_standin::DocumentId sketch = finale_standin::NewDocument(u"Sketch");
  StartPlugin(kHost2025);
  Choose(u"P&rint Multiple Files...");
  TPrintMultipleFiles* form = FillPrintDialog({0, 2});
  ASSERT_NE(form, nullptr) << "the command shows the dialog";
  ASSERT_EQ(form->ListBox->Items()->Count(), 3);
  ASSERT_EQ(form->ListBox->Items()->Strings(2), u"Rondo.mus");
  const size_t keysBefore = finale_standin::MainWindowKeys().size();

  vcl_standin::UserClick(form->OkButton);
  ASSERT_NE(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_FALSE(Plugin.enableassignments) << "the remapper is off while the batch types";
  ASSERT_TRUE(WaitUntil([] { return RunningBatch(kUtilityPrintFiles) == nullptr; })) << "the batch never ended";

  const std::vector<finale_standin::PrintJob>& jobs = finale_standin::PrintJobs();
  ASSERT_EQ(jobs.size(), 2u);
  const char16_t* const printed[] = {u"Allegro", u"Rondo"};
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(jobs[i].document, printed[i]);
    EXPECT_EQ(jobs[i].pages, 2) << "right pages";
    EXPECT_TRUE(jobs[i].twoUp);
  }
  const std::vector<finale_standin::ClosedDocument>& closed = finale_standin::ClosedDocuments();
  ASSERT_EQ(closed.size(), 2u);
  for (size_t i = 0; i < closed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(closed[i].name, printed[i]);
    EXPECT_FALSE(closed[i].saved);
  }
  EXPECT_EQ(finale_standin::Documents(), std::vector<finale_standin::DocumentId>{sketch})
      << "only the user's own document is left open";
  EXPECT_TRUE(finale_standin::HostWindows().empty()) << "no print dialog or question left open";

  // Ctrl+W closes a document that has no unsaved changes without asking, so
  // the "n" that declines saving lands in the main window, once per file.
  const std::vector<uint32_t>& keys = finale_standin::MainWindowKeys();
  EXPECT_EQ(std::vector<uint32_t>(keys.begin() + static_cast<std::ptrdiff_t>(keysBefore), keys.end()),
            (std::vector<uint32_t>{'N', 'N'}));
  EXPECT_TRUE(finale_standin::MenuWalks().empty());

  EXPECT_TRUE(Plugin.enableassignments) << "the remapper is back as before the batch";
  EXPECT_EQ(Tools.PrintMultipleFiles, form);
  EXPECT_TRUE(form->Visible()) << "the dialog stays open for the next batch";
  EXPECT_TRUE(DeleteIsConfirmed()) << "the remapper acts again after the batch";
}

TEST_F(BatchThroughMenuTest, AWarningInFrontStopsThePrintBatchAndNoFurtherFileOpens) {
  MakeFiles({"Allegro.mus", "Menuet.mus", "Rondo.mus"});
  StartPlugin(kHost2025);
  Choose(u"P&rint Multiple Files...");
  TPrintMultipleFiles* form = FillPrintDialog({0, 1, 2});
  ASSERT_NE(form, nullptr);
  vcl_standin::UserClick(form->OkButton);
  ASSERT_TRUE(WaitUntil([] { return finale_standin::PrintJobs().size() == 1; }));

  // Finale warns about something (the printer, say) before the file is closed.
  const HWND warning = finale_standin::ShowHostWindow(u"Warning");
  AnswerBox(u"OkBtn");
  win_standin::Advance(kTimerStartMs);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"There is a warning, so Print Multiple Files will stop.");
  EXPECT_EQ(form->Caption(), u"STOPPED");
  EXPECT_EQ(RunningBatch(kUtilityPrintFiles), nullptr);
  EXPECT_TRUE(Plugin.enableassignments);

  finale_standin::CloseHostWindow(warning);
  for (int tick = 0; tick < 20; ++tick) win_standin::Advance(kTimerStartMs);
  EXPECT_EQ(finale_standin::OpenDocumentRequests().size(), 1u) << "no further file opens";
  EXPECT_EQ(finale_standin::PrintJobs().size(), 1u);
  EXPECT_TRUE(finale_standin::ClosedDocuments().empty()) << "the batch typed nothing more";
  EXPECT_EQ(Names(finale_standin::Documents()), std::vector<std::u16string>{u"Allegro"})
      << "the file being printed stays open for the user";
}

TEST_F(BatchThroughMenuTest, SaveMultipleFilesAsAudioImportsTheChosenXmlFilesAndSavesEachAsAudio) {
  MakeFiles({"Allegro.xml", "op.2.xml", "Rondo.xml"});
  // A host from 2008 on: its import item is 15 rows down the File menu.
  StartPlugin(kHost2025);
  ASSERT_EQ(Host.FinaleVersion, 2025);
  Choose(u"Save Multiple Files As Audio...");
  TFSaveMultipleFiles* form = Tools.FSaveMultipleFiles;
  ASSERT_NE(form, nullptr) << "the command shows the dialog";
  ASSERT_TRUE(form->Visible());
  form->rbXML->SetChecked(true);
  form->edPath->SetText(FolderText());
  ASSERT_EQ(form->ListBox->Items()->Count(), 3);
  ASSERT_EQ(form->ListBox->Items()->Strings(1), u"op.2.xml");
  form->ListBox->SetSelected(1, true);
  form->ListBox->SetSelected(2, true);

  vcl_standin::UserClick(form->OkButton);
  ASSERT_NE(RunningBatch(kUtilitySaveAudioFiles), nullptr);
  ASSERT_TRUE(WaitUntil([] { return RunningBatch(kUtilitySaveAudioFiles) == nullptr; })) << "the batch never ended";

  const std::u16string base = FolderText() + u"\\";
  EXPECT_EQ(finale_standin::OpenDocumentRequests(),
            (std::vector<std::u16string>{base + u"op.2.xml", base + u"Rondo.xml"}))
      << "both paths typed into Finale's import dialog";
  const std::vector<finale_standin::AudioFile>& audio = finale_standin::AudioFiles();
  ASSERT_EQ(audio.size(), 2u);
  const char16_t* const saved[] = {u"op.2", u"Rondo"};
  for (size_t i = 0; i < audio.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(audio[i].document, saved[i]);
    EXPECT_EQ(audio[i].fileName, saved[i]) << "the file name without its last extension";
    EXPECT_FALSE(audio[i].replaced);
  }
  const std::vector<finale_standin::ClosedDocument>& closed = finale_standin::ClosedDocuments();
  ASSERT_EQ(closed.size(), 2u);
  for (size_t i = 0; i < closed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(closed[i].name, saved[i]);
    EXPECT_FALSE(closed[i].saved) << "an imported score is closed without saving";
  }
  EXPECT_TRUE(finale_standin::Documents().empty());
  EXPECT_TRUE(finale_standin::HostWindows().empty());
  EXPECT_TRUE(finale_standin::MenuWalks().empty()) << "every menu walk reached its command";
  // The "j" and "y" that would confirm replacing an audio file find no
  // question and land in the main window; nothing else of the typed paths,
  // names and menu keys does.
  EXPECT_EQ(finale_standin::MainWindowKeys(), (std::vector<uint32_t>{'J', 'Y', 'J', 'Y'}));
  EXPECT_EQ(form->Caption(), u"DONE");
  EXPECT_TRUE(Plugin.enableassignments);
  EXPECT_TRUE(DeleteIsConfirmed());
}

}  // namespace
