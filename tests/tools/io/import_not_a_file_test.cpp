// "QD &Import..." from the menu, through its dialog, given a path that names
// no regular file: a fifo nobody writes, a folder, a device that never ends
// and a socket, on the cue-sheet page and on the MIDI page. Each is refused
// at once ("Error opening this file"), never waited on nor read without end
// (a run that would is ended by an alarm and fails), changes nothing and
// leaves no undo step; the dialog stays, and its next Go, on a file that
// reads, imports it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <finale_standin.h>
#include <testkit/hang_guard.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/dact_opt.h"
#include "import_fixture.h"
#include "menu_driver.h"
#include "saved_document.h"
#include "smf_bytes.h"
#include "tools/io/import_command.h"

namespace {

constexpr int kCuePage = 1;
constexpr int kMidiPage = 2;
constexpr unsigned kLongestRun = 20;   // seconds; a refusal takes far less
constexpr uint32_t kRunTime = 3000;    // ms: long enough for a run that goes on with the timer

class ImportNotAFileTest : public ImportTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    if (socket_ >= 0) ::close(socket_);
    ImportTest::TearDown();
  }
  // A socket bound at `name` in the test's folder, listening; its path.
  std::string Socket(const char* name) {
    const std::string path = (folder_ / name).string();
    std::filesystem::remove(path);  // one a run ended by its alarm left
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    EXPECT_EQ(::listen(socket_, 1), 0);
    return path;
  }
  // A fifo nobody writes at `name` in the test's folder; its path.
  std::string Fifo(const char* name) const {
    const std::string path = (folder_ / name).string();
    std::filesystem::remove(path);  // one a run ended by its alarm left
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
    return path;
  }
  // Sets the page's file and presses Go: the messages the run showed.
  std::vector<std::u16string> Go(TDActOpt& dialog, int fileField, const std::string& path, bool answerBox) {
    SetText(dialog, fileField, std::u16string(path.begin(), path.end()));
    boxes_.clear();
    if (answerBox) AnswerBox(u"OkBtn");
    const testkit::HangGuard guard("an import of a path that names no regular file", kLongestRun);
    ClickButton(dialog, u"Go");
    win_standin::Advance(kRunTime);
    return boxes_;
  }
  int socket_ = -1;
};

TEST_F(ImportNotAFileTest, EachPageRefusesAPathThatNamesNoRegularFileAndItsNextGoImports) {
  const std::string cue = "Cue: 1M1,Project: Test,2024-01-01\r\n";
  const smf::Bytes midi = smf::File(0, 480, {smf::Cat({smf::TimeSig(0, 4, 2), smf::Marker(0, "Hit"),
                                                       smf::EndOfTrack(0)})});
  const struct Page {
    const char* what;
    int page;
    const char* fileRow;
    std::string good;     // a file that reads
    std::string placed;   // what the good file puts first in measure 1
  } pages[] = {
      {"the cue-sheet page", kCuePage, "cue file name",
       Write("good.txt", std::vector<uint8_t>(cue.begin(), cue.end())), "File: Test 1M1  "},
      {"the MIDI page", kMidiPage, "midi file name", Write("good.mid", midi), "Hit 1.00"},
  };
  const struct Kind {
    const char* what;
    std::string path;
  } kinds[] = {
      {"a fifo nobody writes", Fifo("pipe")},
      {"a folder", (folder_ / "folder").string()},
      {"a device that never ends", "/dev/zero"},
      {"a socket", Socket("socket")},
  };
  std::filesystem::create_directory(folder_ / "folder");
  for (const Page& page : pages) {
    SCOPED_TRACE(page.what);
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(kind.what);
      testkit::ScoreBuilder().Measures(2).Staff("Flute").Layer(1, "c4/w | d4/w").Build();
      const std::string before = SavedText();
      const size_t steps = finale_standin::UndoSteps().size();
      StartPluginIn(finale_standin::Language::English);
      Select(1, 0, 2, kEndOfMeasure, 1, 1);
      ASSERT_TRUE(ChooseMenuItem(u"QD &Import..."));
      TDActOpt* dialog = ModelessOptionsDialog();
      ASSERT_NE(dialog, nullptr);
      ShowPage(*dialog, page.page);
      const int fileField = RowField(ImportOptionRows(), page.fileRow);
      if (page.page == kMidiPage) SetCheck(*dialog, RowField(ImportOptionRows(), "create new click track"), false);

      EXPECT_EQ(Go(*dialog, fileField, kind.path, true), std::vector<std::u16string>{u"Error opening this file"});
      EXPECT_EQ(SavedText(), before) << "nothing changed";
      EXPECT_EQ(finale_standin::UndoSteps().size(), steps) << "no undo step";

      ASSERT_EQ(ModelessOptionsDialog(), dialog) << "the dialog stays";
      EXPECT_TRUE(Go(*dialog, fileField, page.good, false).empty());
      const auto placed = ExpressionTexts(1);
      ASSERT_FALSE(placed.empty()) << "the next Go imports";
      EXPECT_EQ(placed.front().first, page.placed);
      ASSERT_EQ(finale_standin::UndoSteps().size(), steps + 1);
      EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Import");
      StopPluginAndDialogs();
    }
  }
}

}  // namespace
