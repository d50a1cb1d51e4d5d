#include "batch_fixture.h"

#include <score_document.h>
#include <finale_standin.h>
#include <testkit/modal.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <fstream>

#include <unistd.h>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/msg_dlg.h"
#include "frame/globals.h"
#include "message_box_driver.h"
#include "frame/menu_rebuild.h"
#include "frame/now_timer.h"
#include "frame/program_options.h"
#include "tools/io/batch_print.h"
#include "tools/io/batch_save_audio.h"
#include "tools/io/print_multiple_files.h"
#include "tools/io/save_multiple_files.h"
#include "tools/seat_table.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> recordedKeys;
std::string recordedChars;

// The virtual key codes of letters and digits equal their ASCII codes, so 'P' becomes "P". A key
// without a name here gives its number, as "vk9" for Tab.
std::string KeyName(WPARAM vk) {
  switch (vk) {
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_DOWN: return "Down";
    case VK_RIGHT: return "Right";
    case VK_F10: return "F10";
    default: break;
  }
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  return "vk" + std::to_string(vk);
}

// Stands in for the main window's procedure and answers 0 to every message. A modifier pressed
// alone is not recorded; it shows only as a prefix of the key it goes with.
LRESULT Record(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool modifier = wParam == VK_SHIFT || wParam == VK_CONTROL || wParam == VK_MENU;
  if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && !modifier) {
    std::string name = KeyName(wParam);
    // Bit 29 of lParam is set while Alt is down. Ctrl is put in front afterwards, so both together
    // read "Ctrl+Alt+P".
    if ((lParam & (1 << 29)) != 0) name = "Alt+" + name;
    if ((GetKeyState(VK_CONTROL) & 0x8000) != 0) name = "Ctrl+" + name;
    recordedKeys.push_back(name);
  }
  if (message == WM_CHAR) {
    const auto ch = static_cast<char>(wParam);
    // Control characters, such as the 13 that Enter gives, are left out; the key itself is already
    // in recordedKeys.
    if (ch >= ' ') recordedChars.push_back(ch);
  }
  return 0;
}

}  // namespace

std::vector<std::string> Repeat(const std::string& name, int n) { return std::vector<std::string>(n, name); }

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void BatchTest::SetUp() {
  LibraryTest::SetUp();
  recordedKeys.clear();
  recordedChars.clear();
  Host.FinVersion = 0x19000000;
  Host.FinaleVersion = 2014;
  Plugin.enableassignments = true;
  Frame.MenuCreated = true;
  RegisterToolSeats(ToolSeatTable());
  // The process id keeps test processes running side by side out of each other's folders. Removing
  // the folder first clears what an earlier process with the same id may have left.
  folder = fs::temp_directory_path() / ("qd_batch_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // A file that cannot be loaded has to come back as false, as a failed open, so exceptions end
  // here. The document is named after the file without its extension.
  finale_standin::SetDocumentOpener([](const std::u16string& path) {
    try {
      const std::string file = win_standin::ToHostPath(path);
      scoredoc::InstallScoreDocument(scoredoc::LoadScoreDocumentFile(file), fs::path(file).stem().string());
      return true;
    } catch (const std::exception&) {
      return false;
    }
  });
  CreateNowEvent();
  UseFinaleMainWindow();
}

void BatchTest::TearDown() {
  delete Tools.PrintMultipleFiles;
  delete Tools.FSaveMultipleFiles;
  if (recorder != nullptr) DestroyWindow(recorder);
  // With an error code remove_all does not throw, so the base class's TearDown still runs when the
  // folder cannot be removed.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  LibraryTest::TearDown();
}

void BatchTest::MakeFiles(const std::vector<std::string>& names) {
  std::ifstream score(fs::path(QD_SOURCE_DIR) / "examples" / "quartet.json");
  const std::string text((std::istreambuf_iterator<char>(score)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  // Each score is titled after its file (without extension), the name
  // Finale shows for the document.
  const std::string title = "\"String Quartet in G (sketch)\"";
  // The quotes are part of the search, so the whole JSON string is replaced: "a.json" gets the
  // title "a". Names go in unescaped and must not hold quotes or backslashes. The position serves
  // for each file because every copy starts from the unchanged text.
  const size_t at = text.find(title);
  ASSERT_NE(at, std::string::npos);
  for (const std::string& name : names) {
    std::string score = text;
    score.replace(at, title.size(), "\"" + fs::path(name).stem().string() + "\"");
    std::ofstream(folder / name) << score;
  }
}

std::u16string BatchTest::FolderText() const { return UnicodeString::FromUtf8(folder.string()).u16(); }

void BatchTest::UseRecordingMainWindow() {
  recorder = CreateWindowExW(0, u"QdTestWindow", u"Finale 2014", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
  win_standin::SetWindowHandler(recorder, Record);
  Host.hMainWindow = recorder;
  MainInFront();
}

void BatchTest::UseFinaleMainWindow() {
  Host.hMainWindow = finale_standin::MainWindow();
  MainInFront();
}

HWND BatchTest::FrontWindow(const char16_t* title) {
  const HWND window =
      CreateWindowExW(0, u"QdTestWindow", title, WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  win_standin::SetForeground(window);
  return window;
}

void BatchTest::MainInFront() {
  win_standin::SetForeground(Host.hMainWindow);
  SetFocus(Host.hMainWindow);
}

// Moves the clock by exactly one interval of the timer, which exists once SetUp has called
// CreateNowEvent.
void BatchTest::Tick() { win_standin::Advance(Frame.NowEvent->Timer1->Interval()); }

// Pumps first, so that messages still queued reach Record before the list is read. The reference
// lets a test clear the list between steps.
std::vector<std::string>& BatchTest::Keys() {
  win_standin::Pump();
  return recordedKeys;
}

std::string& BatchTest::Chars() {
  win_standin::Pump();
  return recordedChars;
}

// The :: is needed, since the plain name would find this member instead of the free function.
void BatchTest::AnswerBox(const char16_t* button) { ::AnswerBox(button, boxes); }

// Stops as soon as neither the print nor the audio batch is running, so a batch that ends within
// the click takes no tick. maxTicks bounds the loop for a batch that does not end.
void BatchTest::RunBatch(TBatchFilesForm& form, const std::vector<int>& rows, int maxTicks) {
  for (int row : rows) form.ListBox->SetSelected(row, true);
  MainInFront();
  vcl_standin::UserClick(form.OkButton);
  for (int tick = 0; tick < maxTicks && (RunningBatch(kUtilityPrintFiles) != nullptr || RunningBatch(kUtilitySaveAudioFiles) != nullptr); ++tick) {
    Tick();
    win_standin::Pump();
  }
}

TPrintMultipleFiles* BatchTest::OpenPrintDialog(const std::vector<int>& selected) {
  Application->CreateForm(Tools.PrintMultipleFiles);
  Tools.PrintMultipleFiles->edPath->SetText(FolderText());
  Tools.PrintMultipleFiles->Show();
  MainInFront();
  for (int row : selected) Tools.PrintMultipleFiles->ListBox->SetSelected(row, true);
  return Tools.PrintMultipleFiles;
}

// The format and the folder are set before the dialog is shown, and the rows are selected last.
// TearDown deletes the form.
TFSaveMultipleFiles* BatchTest::OpenSaveDialog(const std::vector<int>& selected, bool xml) {
  Application->CreateForm(Tools.FSaveMultipleFiles);
  if (xml) {
    Tools.FSaveMultipleFiles->rbXML->SetChecked(true);
  } else {
    Tools.FSaveMultipleFiles->rbMUS->SetChecked(true);
  }
  Tools.FSaveMultipleFiles->edPath->SetText(FolderText());
  Tools.FSaveMultipleFiles->Show();
  MainInFront();
  for (int row : selected) Tools.FSaveMultipleFiles->ListBox->SetSelected(row, true);
  return Tools.FSaveMultipleFiles;
}
