// The user-manual command: where it looks, what it opens, what it says when
// nothing is there.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <win_standin.h>

#include <filesystem>
#include <fstream>

#include "frame/globals.h"
#include "frame/manual.h"
#include "frame_fixture.h"
#include "message_box_driver.h"

namespace {

// Runs the user-manual command against a scratch folder that stands in for drive C: and checks
// which file reaches the shell. SetUp makes an empty Finale folder, points the module path into it
// and only then starts the plug-in. The command tests place PDFs or none, choose the menu row, and
// read the recorded shell executions or message boxes; the path cutting is tested directly through
// FinaleFolderOf.
constexpr int16_t kManualRow = 75;

class ManualTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    SeenBoxes().clear();
    root_ = std::filesystem::temp_directory_path() /
            ("qd-manual-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same seed and test name may have left, since a stray
    // PDF would change the result.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Finale");
    win_standin::SetDriveRoot(root_.string());
    win_standin::SetModuleFileName(nullptr, u"C:\\Finale\\Finale.exe");
    StartPlugin();
  }
  void TearDown() override {
    FrameTest::TearDown();
    std::filesystem::remove_all(root_);
  }
  void Place(const std::string& relative) {
    const auto path = root_ / "Finale" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "%PDF";
  }
  std::filesystem::path root_;
};

TEST_F(ManualTest, FinalesFolderIsCutFromTheModulePath) {
  struct Case {
    std::string path;
    std::string folder;
  };
  // The cut keeps the Finale folder without a trailing backslash, even when the module lies
  // deeper, as quodeck.fxt does. A path with no such folder comes back whole, file name included.
  const Case cases[] = {
      {"C:\\Finale\\Finale.exe", "C:\\Finale"},
      {"C:\\Program Files\\Finale\\FINALE.EXE", "C:\\Program Files\\Finale"},
      {"C:\\Finale\\Plug-ins\\Quodeck\\quodeck.fxt", "C:\\Finale"},
      {"C:\\Other\\host.exe", "C:\\Other\\host.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FinaleFolderOf(c.path), c.folder);
  }
}

TEST_F(ManualTest, TheFirstNameFoundInTheFirstFolderIsOpened) {
  Place("User Manual/Quodeck188.pdf");
  Place("Plug-Ins/Quodeck160.pdf");
  Place("On-line Documentation/Quodeck200.pdf");
  // The name outranks the folder: Quodeck200.pdf wins from On-line Documentation although
  // Plug-Ins, which comes first for equal names, holds Quodeck160.pdf.
  EXPECT_EQ(finale_standin::ChoosePluginItem(kManualRow), 0);
  const auto& opened = win_standin::ShellExecutions();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].verb, u"open");
  EXPECT_EQ(opened[0].file, u"C:\\Finale\\On-line Documentation\\Quodeck200.pdf");
  EXPECT_EQ(opened[0].owner, Host.hMainWindow);
  EXPECT_EQ(Frame.InPlugIn, 0);
}

TEST_F(ManualTest, PlugInsComesBeforeTheOtherFolders) {
  Place("User Manual/Quodeck160.pdf");
  Place("Plug-Ins/Quodeck160.pdf");
  finale_standin::ChoosePluginItem(kManualRow);
  ASSERT_EQ(win_standin::ShellExecutions().size(), 1u);
  EXPECT_EQ(win_standin::ShellExecutions()[0].file, u"C:\\Finale\\Plug-Ins\\Quodeck160.pdf");
}

TEST_F(ManualTest, WithoutAManualAnAlertSaysWhereToGetIt) {
  // The answer is queued beforehand because the box opens and closes inside ChoosePluginItem.
  AnswerBox(u"OkBtn");
  EXPECT_EQ(finale_standin::ChoosePluginItem(kManualRow), 0);
  EXPECT_TRUE(win_standin::ShellExecutions().empty());
  ASSERT_EQ(SeenBoxes().size(), 1u);
  EXPECT_EQ(SeenBoxes()[0].text.substr(0, 37), u"The user manual could not be found. P");
  EXPECT_TRUE(Frame.PDFPath.empty());
}

}  // namespace
