// Files and folders, environment, shell, message boxes, clipboard, modules and
// exports, process handles, screen metrics.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <testkit/hang_guard.h>
#include <unistd.h>
#include <win_standin.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;

// Checks the simulated Windows services around a program: files, environment, shell, message
// boxes, clipboard, modules, processes and monitors. Each test works in a folder tree of its own,
// and those that use Windows paths first make that tree the drive root. The tests then call the
// Win32 functions and compare return values and last errors, or read what the simulation recorded.
// Last errors are read straight after the failing call, since a later call may replace them.
// Resetting the simulation before and after each test keeps injected failures, queued answers and
// the current folder from reaching the next one.
int PublishedFunction() { return 42; }

// Adds a real folder tree to the clean desktop: a Finale folder with one file and one subfolder,
// enough to tell files, folders and missing names apart.
class HostServicesTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // The test's name is part of the path, so tests of this class do not share a tree.
    root = fs::temp_directory_path() / ("qd_win_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(root / "Program Files" / "Finale" / "Plug-ins");
    std::ofstream(root / "Program Files" / "Finale" / "Manual.pdf") << "pdf";
  }
  void TearDown() override {
    DesktopTest::TearDown();  // restores the current folder before the tree goes
    fs::remove_all(root);
  }
  fs::path root;
};

TEST_F(HostServicesTest, WindowsPathsMapOntoTheDriveRoot) {
  win_standin::SetDriveRoot(root.string());
  struct Case {
    std::u16string windows;
    std::string host;
  };
  // Drive d: leads to the same root as C:, and a bare "C:" is the root itself. A relative path
  // gets no root, only forward slashes.
  const Case cases[] = {
      {u"C:\\Program Files\\Finale\\Manual.pdf", (root / "Program Files/Finale/Manual.pdf").string()},
      {u"d:\\x", (root / "x").string()},
      {u"C:", root.string()},
      {u"Plug-ins\\a.txt", "Plug-ins/a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(win_standin::ToHostPath(c.windows), c.host);
  }
  EXPECT_EQ(win_standin::FromHostPath((root / "Program Files").string()), u"C:\\Program Files");

  struct Exists {
    const char16_t* path;
    DWORD attributes;
  };
  const Exists files[] = {{u"C:\\Program Files\\Finale\\Manual.pdf", FILE_ATTRIBUTE_NORMAL},
                          {u"C:\\Program Files\\Finale\\Plug-ins", FILE_ATTRIBUTE_DIRECTORY},
                          {u"C:\\Program Files\\Finale\\Missing.pdf", INVALID_FILE_ATTRIBUTES}};
  for (const auto& f : files) {
    SCOPED_TRACE(win_standin::Narrow(f.path));
    EXPECT_EQ(GetFileAttributesW(f.path), f.attributes);
  }

  // The current folder is real: relative names follow it.
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Program Files\\Finale"));
  EXPECT_EQ(GetFileAttributesW(u"Manual.pdf"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  char16_t folder[MAX_PATH] = {};
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
  EXPECT_EQ(std::u16string(folder), u"C:\\Program Files\\Finale");
  // On success the length excludes the terminator: the path has 23 characters. The next call, with
  // room for 5, answers 24 because it counts the terminator.
  EXPECT_EQ(n, 23u);
  EXPECT_EQ(GetCurrentDirectoryW(5, folder), 24u) << "too small: the size needed, terminator included";
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Nowhere"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(HostServicesTest, FilesWrittenAndReadThroughHandles) {
  win_standin::SetDriveRoot(root.string());
  const char16_t* path = u"C:\\Program Files\\Finale\\take.txt";
  HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // The byte 0x80 would change if the data were treated as text, so reading it back later shows
  // that bytes pass through untouched.
  ASSERT_TRUE(WriteFile(out, "abc\x80", 4, &written, nullptr));
  EXPECT_EQ(written, 4u);
  EXPECT_TRUE(CloseHandle(out));
  EXPECT_FALSE(CloseHandle(out)) << "a closed handle stays invalid";
  EXPECT_FALSE(WriteFile(out, "x", 1, &written, nullptr));

  // Read back by a relative name from the file's folder, in two reads.
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Program Files\\Finale"));
  HANDLE in = CreateFileA("take.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(in, nullptr), 4u);
  char buffer[8] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(in, buffer, 3, &read, nullptr));
  EXPECT_EQ(read, 3u);
  // Five bytes are asked for and one is left, so the call succeeds with a count of 1.
  ASSERT_TRUE(ReadFile(in, buffer + 3, 5, &read, nullptr));
  EXPECT_EQ(read, 1u) << "a read at the end answers what is left";
  EXPECT_EQ(std::string(buffer, 4), "abc\x80");
  EXPECT_TRUE(CloseHandle(in));

  // The same missing folder gives two different errors: opening an existing file reports that it
  // was not found, while creating one reports that access was denied.
  EXPECT_EQ(CreateFileW(u"C:\\Nowhere\\a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateFileW(u"C:\\Nowhere\\a.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The handle was closed above, so the size query must fail and not answer the earlier 4.
  EXPECT_EQ(GetFileSize(in, nullptr), INVALID_FILE_SIZE);
}

// CreateFileW opens a regular file alone, for reading or writing, through
// links as any opening: a fifo nobody reads or writes, a device (one that
// never ends too, reached through a link), a socket and a folder fail at
// once with the stated error, never opened nor waited on (a call that would
// wait is ended by an alarm and fails), and stay what they were.
TEST_F(HostServicesTest, OnlyARegularFileIsOpenedThroughAHandle) {
  win_standin::SetDriveRoot(root.string());
  const fs::path finale = root / "Program Files" / "Finale";
  // A run ended by its alarm never reaches TearDown, and the names it leaves behind would make
  // mkfifo, create_symlink and bind fail.
  for (const char* left : {"pipe", "zero", "link.pdf", "socket"}) fs::remove(finale / left);  // a run ended by its alarm
  ASSERT_EQ(::mkfifo((finale / "pipe").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", finale / "zero");
  // The relative target is resolved from the folder of the link, so it names the Manual.pdf beside
  // it.
  fs::create_symlink("Manual.pdf", finale / "link.pdf");
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The structure starts zeroed and the path copy leaves out the last byte, so the path always
  // ends in a terminator.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  (finale / "socket").string().copy(address.sun_path, sizeof address.sun_path - 1);
  // Binding is what creates the socket's entry in the folder; nothing needs to listen on it.
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  struct Row {
    const char16_t* path;
    DWORD error;  // ERROR_SUCCESS where it opens
  };
  // A folder is refused with a different error from the pipe, the device and the socket. The link
  // to a regular file is the one row that opens.
  const Row rows[] = {
      {u"C:\\Program Files\\Finale\\link.pdf", ERROR_SUCCESS},
      {u"C:\\Program Files\\Finale\\pipe", ERROR_NOT_SUPPORTED},
      {u"C:\\Program Files\\Finale\\zero", ERROR_NOT_SUPPORTED},
      {u"C:\\Program Files\\Finale\\socket", ERROR_NOT_SUPPORTED},
      {u"C:\\Program Files\\Finale\\Plug-ins", ERROR_ACCESS_DENIED},
  };
  for (const Row& row : rows) {
    // Both directions matter because a plain open of a pipe waits for the other end: a reader
    // waits for a writer, and a writer for a reader.
    for (const bool reading : {true, false}) {
      SCOPED_TRACE(win_standin::Narrow(row.path) + (reading ? ", reading" : ", writing"));
      // Created inside the loop, the guard covers one open at a time, so a hang is tied to the row
      // and direction in the trace.
      const testkit::HangGuard guard("CreateFileW of a path that may name no regular file", 20);
      // Clearing the last error ensures that the code checked below comes from this call and not
      // from the row before.
      SetLastError(ERROR_SUCCESS);
      HANDLE file = CreateFileW(row.path, reading ? GENERIC_READ : GENERIC_WRITE, 0, nullptr,
                                reading ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (row.error != ERROR_SUCCESS) {
        EXPECT_EQ(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
        continue;
      }
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
      EXPECT_TRUE(CloseHandle(file));
    }
  }
  // Unknown can also be a real answer, so the last error is what marks the handle as invalid.
  EXPECT_EQ(GetFileType(INVALID_HANDLE_VALUE), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(fs::is_fifo(finale / "pipe"));
  // symlink_status looks at the link itself; plain status would follow it and report the regular
  // file.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(finale / "link.pdf"))) << "the link written through stays";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(finale / "Manual.pdf")));
  ::close(listening);
}

TEST_F(HostServicesTest, EnvironmentVariablesComeBackAfterReset) {
  ::unsetenv("QD_TEST_LOCALAPPDATA");
  ASSERT_TRUE(SetEnvironmentVariableW(u"QD_TEST_LOCALAPPDATA", u"C:\\Users\\me\\AppData\\Local"));
  char16_t buf[64] = {};
  // The value has 25 characters. As with the current folder, a buffer that is too small yields the
  // size with the terminator, here 26.
  EXPECT_EQ(GetEnvironmentVariableW(u"QD_TEST_LOCALAPPDATA", buf, 64), 25u);
  EXPECT_EQ(std::u16string(buf), u"C:\\Users\\me\\AppData\\Local");
  EXPECT_EQ(GetEnvironmentVariableW(u"QD_TEST_LOCALAPPDATA", buf, 4), 26u);
  // The variable was unset before the test set it, so undoing the change removes it and does not
  // leave an empty value.
  win_standin::Reset();
  EXPECT_EQ(GetEnvironmentVariableW(u"QD_TEST_LOCALAPPDATA", buf, 64), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST_F(HostServicesTest, ShellExecuteIsRecordedAndChecksAbsolutePaths) {
  win_standin::SetDriveRoot(root.string());
  HWND main = RecordingWindow(u"Finale");
  const auto ok = ShellExecuteW(main, u"open", u"C:\\Program Files\\Finale\\Manual.pdf", nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecute returns a number above 32 on success and an error code up to 32 on failure, which
  // is why the handle is compared as an integer.
  EXPECT_GT(reinterpret_cast<uintptr_t>(ok), 32u);
  const auto missing = ShellExecuteW(main, u"open", u"C:\\Program Files\\Finale\\Missing.pdf", nullptr, nullptr, 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(missing), static_cast<uintptr_t>(ERROR_FILE_NOT_FOUND));
  // The failed call is recorded as well, so the list shows what was attempted and not only what
  // succeeded.
  ASSERT_EQ(win_standin::ShellExecutions().size(), 2u);
  const auto& first = win_standin::ShellExecutions()[0];
  EXPECT_EQ(first.owner, main);
  EXPECT_EQ(first.verb, u"open");
  EXPECT_EQ(first.file, u"C:\\Program Files\\Finale\\Manual.pdf");
}

TEST_F(HostServicesTest, MessageBoxesAreRecordedAndAnsweredFromTheQueue) {
  struct Case {
    UINT type;
    int queued;  // 0: none
    int answer;
  };
  // With nothing queued the box answers with its default button: OK or Yes, or No once
  // MB_DEFBUTTON2 moves the default to the second button. A queued answer takes precedence and is
  // used up, since the third row gets Yes after the second was given Cancel.
  const Case cases[] = {
      {MB_OKCANCEL | MB_ICONEXCLAMATION, 0, IDOK},
      {MB_OKCANCEL | MB_ICONEXCLAMATION, IDCANCEL, IDCANCEL},
      {MB_YESNO, 0, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, 0, IDNO},
      {MB_YESNOCANCEL, IDNO, IDNO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    if (c.queued != 0) win_standin::QueueMessageBoxAnswer(c.queued);
    EXPECT_EQ(MessageBoxW(nullptr, u"Assign the key?", u"Quodeck Confirmation Request", c.type), c.answer);
    EXPECT_EQ(win_standin::MessageBoxes().back().answer, c.answer);
    EXPECT_EQ(win_standin::MessageBoxes().back().type, c.type);
  }
  EXPECT_EQ(win_standin::MessageBoxes().size(), 5u);
  EXPECT_EQ(win_standin::MessageBoxes()[0].caption, u"Quodeck Confirmation Request");
  // Yes is queued for a box that has only OK and Cancel. The box after it still answers OK, so the
  // rejected answer does not stay in the queue.
  win_standin::QueueMessageBoxAnswer(IDYES);
  EXPECT_THROW(MessageBoxW(nullptr, u"x", u"y", MB_OKCANCEL), std::logic_error) << "Yes is no button of OK/Cancel";
  // The ANSI text is recorded as UTF-16, so both forms of the call can be checked alike. The
  // literal is split because "e" would otherwise extend the hex escape.
  EXPECT_EQ(MessageBoxA(nullptr, "Gr\xFC\xDF" "e", "Finale", MB_OK), IDOK);
  EXPECT_EQ(win_standin::MessageBoxes().back().text, u"Grüße");
}

TEST_F(HostServicesTest, ClipboardHoldsOneTextInBothForms) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The clipboard is already open, and a second open is refused until it is closed.
  EXPECT_FALSE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  const std::u16string text = u"Ä€ 1/4";
  // The size includes the terminator, because the clipboard format carries no length and readers
  // find the end by the zero.
  HGLOBAL block = GlobalAlloc(GHND, (text.size() + 1) * sizeof(char16_t));
  // GHND allocates a movable block, so the handle is not a pointer and must be locked before
  // anything is copied in.
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  // Once this succeeds the block belongs to the clipboard, so the test must not free it.
  EXPECT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
  EXPECT_EQ(win_standin::ClipboardText(), text);
  // Only the Unicode form was set; the ANSI text is derived from it, with Ä as 0xC4 and € as 0x80.
  const auto* ansi = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  ASSERT_NE(ansi, nullptr);
  EXPECT_STREQ(ansi, "\xC4\x80 1/4");
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  // Asking which formats are present works with the clipboard closed, unlike fetching the data.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// A lookup is remembered by the address of its name, but never beyond a change
// of the table or for another text at the same address.
TEST_F(HostServicesTest, ARememberedExportLookupFollowsTheTableAndTheText) {
  win_standin::PublishExport("QD_TestExport", reinterpret_cast<void*>(&PublishedFunction));
  HMODULE main = GetModuleHandleW(nullptr);
  // A writable array keeps one address through all the lookups and lets the text at that address
  // be changed later.
  char name[] = "QD_TestExport";
  ASSERT_NE(GetProcAddress(main, name), nullptr);
  ASSERT_NE(GetProcAddress(main, name), nullptr) << "asked twice with the same address";
  win_standin::WithdrawExport("QD_TestExport");
  EXPECT_EQ(GetProcAddress(main, name), nullptr) << "a withdrawal is seen at once";
  win_standin::RestoreExports();
  EXPECT_NE(GetProcAddress(main, name), nullptr);
  // The name now reads "XD_TestExport", which was not published. A lookup remembered by address
  // alone would still return the old function.
  name[0] = 'X';  // another text at the same address
  EXPECT_EQ(GetProcAddress(main, name), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

TEST_F(HostServicesTest, ExportsModulesAndStringResources) {
  win_standin::PublishExport("QD_TestExport", reinterpret_cast<void*>(&PublishedFunction));
  HMODULE main = GetModuleHandleW(nullptr);
  FARPROC fn = GetProcAddress(main, "QD_TestExport");
  ASSERT_NE(fn, nullptr);
  // Calling through the address and getting 42 proves that it is the published function, not just
  // some non-null value.
  EXPECT_EQ(reinterpret_cast<int (*)()>(fn)(), 42);
  win_standin::WithdrawExport("QD_TestExport");
  EXPECT_EQ(GetProcAddress(main, "QD_TestExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  win_standin::Reset();
  EXPECT_NE(GetProcAddress(main, "QD_TestExport"), nullptr) << "Reset undoes withdrawals, keeps the table";

  char16_t path[300] = {};
  // The folder has 23 characters, the backslash 1 and Finale.exe 10, which makes 34 without the
  // terminator.
  EXPECT_EQ(GetModuleFileNameW(nullptr, path, 300), 34u);
  EXPECT_EQ(std::u16string(path), u"C:\\Program Files\\Finale\\Finale.exe");
  char shortPath[8] = {};
  // A buffer of 8 gets 7 characters and a terminator. The call returns the buffer size, so a
  // result equal to that size is the sign of a cut path.
  EXPECT_EQ(GetModuleFileNameA(nullptr, shortPath, 8), 8u);
  EXPECT_STREQ(shortPath, "C:\\Prog");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  HMODULE plugin = win_standin::RegisterModule(u"C:\\Program Files\\Finale\\Plug-ins\\Quodeck.dll");
  // The lookup ignores case and folder, and the .dll ending may be left out.
  EXPECT_EQ(GetModuleHandleW(u"quodeck"), plugin);
  EXPECT_EQ(GetModuleHandleW(u"Finale.exe"), main);
  win_standin::SetStringResource(plugin, 7, u"Transponieren – Töne");
  char buf[10];
  // A buffer of 10 holds 9 characters and the terminator, and the result counts only the
  // characters. The whole text is 20 bytes, as each character, the dash included, takes one byte
  // in Windows-1252.
  EXPECT_EQ(LoadStringA(plugin, 7, buf, 10), 9);
  EXPECT_STREQ(buf, "Transponi");
  char full[40];
  EXPECT_EQ(LoadStringA(plugin, 7, full, 40), 20);
  EXPECT_STREQ(full, "Transponieren \x96 T\xF6ne");
  // The buffer is filled first, so the empty text checked below must come from the call.
  std::strcpy(buf, "stale");
  EXPECT_EQ(LoadStringA(plugin, 8, buf, 10), 0);
  EXPECT_STREQ(buf, "") << "a missing id leaves the empty text";
}

TEST_F(HostServicesTest, ProcessHandlesAndTheirInjectedFailure) {
  HWND main = RecordingWindow(u"Finale");
  DWORD pid = 0;
  const DWORD thread = GetWindowThreadProcessId(main, &pid);
  // A window belongs to the thread that created it, which here is the test's own.
  EXPECT_EQ(thread, GetCurrentThreadId());
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(CloseHandle(process));
  // A handle can be closed once; the second attempt fails.
  EXPECT_FALSE(CloseHandle(process));
  win_standin::SetOpenProcessFailure(ERROR_ACCESS_DENIED);
  // The same process id opened a moment ago, so the null result comes from the injected error
  // alone.
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(HostServicesTest, ScreenMetricsFollowPixelsPerInchAndMonitors) {
  struct Case {
    int ppi;
    int cySize;
    int cyDlgFrame;
    int cxBorder;
  };
  // At 144 pixels per inch, half as much again as 96, the caption button height grows from 22 to
  // 33 and the dialog frame from 3 to 4, while the thin border stays at 1.
  const Case cases[] = {{96, 22, 3, 1}, {144, 33, 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppi);
    win_standin::SetPixelsPerInch(c.ppi);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.ppi);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(GetSystemMetrics(SM_CYSIZE), c.cySize);
    EXPECT_EQ(GetSystemMetrics(SM_CYDLGFRAME), c.cyDlgFrame);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), c.cxBorder);
  }
  // The loop leaves 144 pixels per inch set, yet the screen still measures 1920 by 1080: its size
  // is in pixels and does not scale.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);

  // Each monitor is given as its full area and its work area. The second lies to the left of the
  // first, so its x coordinates are negative.
  win_standin::SetMonitors({{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 984}},
                            {RECT{-1920, 0, 0, 1080}, RECT{-1920, 0, 0, 1080}}});
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  // The virtual screen spans both monitors, from -1920 to 1280, which is 3200 wide.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1920);
  std::vector<RECT> seen;
  // Only a lambda without captures converts to the callback pointer, so the vector travels through
  // the LPARAM argument. Returning TRUE asks for the next monitor.
  EnumDisplayMonitors(nullptr, nullptr,
                      [](HMONITOR, HDC, LPRECT r, LPARAM data) -> BOOL {
                        reinterpret_cast<std::vector<RECT>*>(data)->push_back(*r);
                        return TRUE;
                      },
                      reinterpret_cast<LPARAM>(&seen));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].left, -1920);
  MONITORINFO info{};
  // GetMonitorInfo requires the structure's size to be filled in before the call.
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{-5, 5}, MONITOR_DEFAULTTONULL), &info));
  // x = -5 lies on the left monitor, which is not the primary one, so no flag is set.
  EXPECT_EQ(info.dwFlags, 0u);
  // x = 5000 is beyond both monitors. The flag decides the outcome: null here, the closest monitor
  // in the next call.
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 5}, MONITOR_DEFAULTTONULL), nullptr);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{5000, 5}, MONITOR_DEFAULTTONEAREST), &info));
  // The closest monitor is the primary one, whose work area ends at 984, 40 pixels above the
  // screen's bottom at 1024.
  EXPECT_EQ(info.rcWork.bottom, 984);
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
  // An index that is not known throws instead of returning 0, which a caller could take for a real
  // measurement.
  EXPECT_THROW(GetSystemMetrics(9999), std::logic_error);
}

}  // namespace
