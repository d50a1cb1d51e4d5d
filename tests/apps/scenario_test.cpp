// Scenario tests: every script in tests/apps/scenarios runs through the host
// program; its transcript (standard output, then standard error and the exit
// status when there are any) must equal the .expected file beside it. A
// difference is shown as a unified diff. QD_UPDATE_SCENARIOS=1 rewrites the
// expected files from what the host printed (check them before keeping them).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <testkit/hang_guard.h>

namespace {

namespace stdfs = std::filesystem;

const stdfs::path kSourceDir = QD_SOURCE_DIR;
const stdfs::path kScenarioDir = kSourceDir / "tests" / "apps" / "scenarios";

// A temporary folder of this test process.
stdfs::path TempFolder(const std::string& name) {
  stdfs::path folder = stdfs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  stdfs::create_directories(folder);
  return folder;
}

std::string ReadFile(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const stdfs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct HostRun {
  std::string transcript;  // stdout, then "--- stderr ---" and "--- exit N ---" sections
};

// How long a scenario may run before the host is ended (SIGALRM): far more
// than the longest takes under the sanitizers, so that only a host that
// hangs meets it.
constexpr unsigned kLongestScenario = 120;  // seconds

// Runs the host program from the repository root on a script given relative
// to it, so that messages name the script the same way on every machine; in
// a process whose files may grow to `fileSizeLimit` bytes (as under `ulimit
// -f`), ended after `seconds` (testkit::EndProgramAfter) where it hangs, its
// exit then shown as "--- exit -1 ---".
HostRun RunHost(const stdfs::path& script, rlim_t fileSizeLimit = RLIM_INFINITY,
                unsigned seconds = kLongestScenario) {
  stdfs::path work = TempFolder("qd-scenario-" + script.stem().string());
  stdfs::path out = work / "stdout";
  stdfs::path err = work / "stderr";
  std::string relative = stdfs::relative(script, kSourceDir).string();
  const pid_t child = fork();
  if (child == 0) {
    struct rlimit limit {};
    if (fileSizeLimit != RLIM_INFINITY) {
      if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      limit.rlim_cur = fileSizeLimit;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(kSourceDir.c_str()) != 0 || outFd < 0 || errFd < 0 || dup2(outFd, STDOUT_FILENO) < 0 ||
        dup2(errFd, STDERR_FILENO) < 0) {
      _exit(127);
    }
    testkit::EndProgramAfter(seconds);
    execl(QD_HOST_EXE, QD_HOST_EXE, relative.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  const bool ended = child > 0 && waitpid(child, &status, 0) == child;
  int code = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  HostRun run;
  run.transcript = ReadFile(out);
  std::string errors = ReadFile(err);
  if (!errors.empty()) run.transcript += "--- stderr ---\n" + errors;
  if (code != 0) run.transcript += "--- exit " + std::to_string(code) + " ---\n";
  stdfs::remove_all(work);
  return run;
}

std::string Diff(const stdfs::path& expected, const std::string& actual) {
  stdfs::path actualFile = TempFolder("qd-actual") / expected.stem();
  WriteFile(actualFile, actual);
  std::string command = "diff -u " + Quote(expected.string()) + " " + Quote(actualFile.string()) + " 2>&1";
  std::string diff;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) diff += buffer;
    pclose(pipe);
  }
  stdfs::remove_all(actualFile.parent_path());
  return diff;
}

std::vector<std::string> Scenarios() {
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(kScenarioDir)) {
    if (entry.path().extension() == ".qds") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, TranscriptMatchesTheExpectedOne) {
  stdfs::path script = kScenarioDir / (GetParam() + ".qds");
  stdfs::path expected = kScenarioDir / (GetParam() + ".expected");
  HostRun run = RunHost(script);
  const char* update = std::getenv("QD_UPDATE_SCENARIOS");
  if (update != nullptr && std::string(update) == "1") {
    WriteFile(expected, run.transcript);
    GTEST_SKIP() << "rewrote " << expected;
  }
  ASSERT_TRUE(stdfs::exists(expected)) << "no " << expected << "; the host printed:\n" << run.transcript;
  EXPECT_TRUE(ReadFile(expected) == run.transcript) << Diff(expected, run.transcript);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Scenario, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// The demo that `make run` plays: it must run to its end.
TEST(Demo, RunsToTheEnd) {
  HostRun run = RunHost(kSourceDir / "examples" / "demo.qds");
  EXPECT_EQ(run.transcript.find("--- exit"), std::string::npos) << run.transcript;
  EXPECT_NE(run.transcript.find("> quit"), std::string::npos) << run.transcript;
}

// A malformed line stops the script before anything runs, naming its line.
TEST(MalformedLine, IsRefusedWithItsLineNumber) {
  struct Row {
    const char* line;
    const char* message;
  };
  const std::vector<Row> rows = {
      {"selekt 1-2", "unknown command 'selekt'"},
      {"select 2-1", "'2-1' is not a measure or a range such as 1-2 or 5:2048-6"},
      {"select 5:2048-5:1024", "'5:2048-5:1024' is not a measure or a range such as 1-2 or 5:2048-6"},
      {"select 5:-1", "'5:-1' is not a measure or a range such as 1-2 or 5:2048-6"},
      {"select 5:x-6", "'5:x-6' is not a measure or a range such as 1-2 or 5:2048-6"},
      {"select 1-2 staves", "expected 'staves' and a range of staff slots"},
      {"select 1 staffs 1-2", "expected 'staves' and a range of staff slots"},
      {"open", "expected: open PATH"},
      {"open a.json b.json", "expected: open PATH"},
      {"choose \"QD Fill...", "unclosed quote starting at column 8"},
      {"set \"Interval\"", "expected: set \"CONTROL\" VALUE [VALUE ...]"},
      {"choose \"QD Fill...\" shift", "expected: choose \"MENU ITEM\" [with shift|ctrl|alt]"},
      {"choose \"QD Fill...\" holding shift", "expected 'with' and the keys held, such as 'with shift'"},
      {"choose \"QD Fill...\" with hyper", "'hyper' is not shift, ctrl, alt or a sum such as ctrl+shift"},
      {"choose \"QD Fill...\" with ctrl+", "'ctrl+' is not shift, ctrl, alt or a sum such as ctrl+shift"},
      {"tick \"AssignBox\"", "expected: tick \"LIST\" \"ROW\""},
      {"untick \"AssignBox\" 1 2", "expected: untick \"LIST\" \"ROW\""},
      {"page", "expected: page \"TITLE\""},
      {"show all", "expected: show"},
      {"activate", "expected: activate \"CAPTION\""},
      {"registry a b", "expected: registry [\"NAME\"]"},
      {"records", "expected: records \"TAG\""},
      {"records SOMSX", "'SOMSX' is not a tag such as SOMS or E\\x02cn"},
      {"answer maybe", "unknown answer 'maybe' (yes, no, ok or cancel)"},
      {"type ctrl+", "unknown key 'ctrl+'"},
      {"type hyper+z", "unknown key 'hyper+z'"},
      {"wait soon", "'soon' is not a number of milliseconds (0 to 3600000)"},
      {"dump 0", "'0' is not a measure or a range such as 1-2"},
      {"start plugin version -1", "'-1' is not a version word such as 0x19000000"},
      {"start plugin version 0x19zz", "'0x19zz' is not a version word such as 0x19000000"},
      {"start plugin language klingon", "unknown language 'klingon' (english, german, italian or french)"},
      {"start plugin colour red", "unknown option 'colour' (version or language)"},
      {"start engine", "expected 'start plugin'"},
      {"undo-log now", "expected: undo-log"},
  };
  stdfs::path work = TempFolder("qd-malformed");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    WriteFile(work / "bad.qds", std::string("# a comment\n\nmenu\n") + row.line + "\nquit\n");
    HostRun run = RunHost(work / "bad.qds");
    std::string expected = "--- stderr ---\n" + stdfs::relative(work / "bad.qds", kSourceDir).string() + ":4: " +
                           row.message + "\n--- exit 1 ---\n";
    EXPECT_EQ(run.transcript, expected);
  }
  stdfs::remove_all(work);
}

// A copy saved by the host loads to the same document, raw records included.
TEST(SavedCopy, IsTheSameDocumentFileTwice) {
  stdfs::path work = TempFolder("qd-saved-copy");
  std::string example = (kSourceDir / "examples" / "quartet.json").string();
  WriteFile(work / "copy.qds", "open \"" + example + "\"\nsave first.json\nopen first.json\nsave second.json\n");
  std::string command = Quote(QD_HOST_EXE) + " " + Quote((work / "copy.qds").string()) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string first = ReadFile(work / "first.json");
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, ReadFile(work / "second.json"));
  EXPECT_NE(first.find("\"tag\": \"pfgp\""), std::string::npos) << first;
  stdfs::remove_all(work);
}

// The host's save as the user meets it: through a link, the file the link
// names is saved and keeps its permissions, the link stays, and no file of
// the save's is left beside it; a save that cannot be written stops the
// script with the system's reason.
TEST(Save, WritesTheFileALinkNamesAndSaysWhyASaveFailed) {
  stdfs::path work = TempFolder("qd-save-through-link");
  std::string example = (kSourceDir / "examples" / "quartet.json").string();
  WriteFile(work / "score.json", "old");
  stdfs::permissions(work / "score.json", stdfs::perms::owner_read | stdfs::perms::owner_write);
  stdfs::create_symlink("score.json", work / "link.json");
  WriteFile(work / "save.qds", "open \"" + example + "\"\nsave link.json\nsave missing/copy.json\n");
  const HostRun run = RunHost(work / "save.qds");
  EXPECT_NE(run.transcript.find("> save link.json\nSaved link.json.\n"), std::string::npos) << run.transcript;
  const std::string error = "save.qds:3: missing/copy.json: cannot write the file: No such file or directory\n"
                            "--- exit 1 ---\n";
  EXPECT_NE(run.transcript.find(error), std::string::npos) << run.transcript;
  EXPECT_TRUE(stdfs::is_symlink(stdfs::symlink_status(work / "link.json")));
  EXPECT_NE(ReadFile(work / "score.json").find("\"quodeckScore\""), std::string::npos);
  EXPECT_EQ(stdfs::status(work / "score.json").permissions(), stdfs::perms::owner_read | stdfs::perms::owner_write);
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(work)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"link.json", "save.qds", "score.json"}));
  stdfs::remove_all(work);
}

// The host's save under a limit on the size of files (`ulimit -f`) smaller
// than the document: the save fails with the system's reason, as any save
// that cannot be written, instead of the program being ended by SIGXFSZ;
// the file keeps its text and nothing of the save's is left beside it.
TEST(Save, UnderAFileSizeLimitFailsWithTheSystemsReasonAndKeepsTheFile) {
  constexpr rlim_t kLimit = 2048;  // bytes: the quartet's document takes more
  stdfs::path work = TempFolder("qd-save-under-a-limit");
  std::string example = (kSourceDir / "examples" / "quartet.json").string();
  WriteFile(work / "score.json", "old");
  WriteFile(work / "save.qds", "open \"" + example + "\"\nsave score.json\n");
  const HostRun run = RunHost(work / "save.qds", kLimit);
  const std::string error = "> save score.json\n--- stderr ---\n" +
                            stdfs::relative(work / "save.qds", kSourceDir).string() +
                            ":2: score.json: cannot write the file: File too large\n--- exit 1 ---\n";
  EXPECT_NE(run.transcript.find(error), std::string::npos) << run.transcript;
  EXPECT_EQ(ReadFile(work / "score.json"), "old");
  std::vector<std::string> names;
  for (const auto& entry : stdfs::directory_iterator(work)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"save.qds", "score.json"}));
  stdfs::remove_all(work);
}

// The host's lines that read a file the user names, given a path that names
// no regular file: `open` and `file` of a fifo nobody writes, a link to it,
// a socket, a device that never ends and a folder, and the script itself
// named so. Each fails at once, naming the path as the script wrote it and
// why, in the save's words (a host that would wait on the fifo or read the
// device without end is ended and fails the row); the document opened
// before is the only one Finale opened, and the fifo stays a fifo.
TEST(Open, APathThatNamesNoRegularFileFailsAtOnceInTheSavesWords) {
  constexpr unsigned kLongestRun = 30;  // seconds; a refusal takes far less
  const stdfs::path work = TempFolder("qd-not-a-file");
  const std::string example = (kSourceDir / "examples" / "quartet.json").string();
  ASSERT_EQ(mkfifo((work / "pipe").c_str(), 0644), 0);
  stdfs::create_symlink("pipe", work / "link-to-pipe");
  stdfs::create_directory(work / "folder");
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (work / "socket").string();
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listening, 1), 0);
  struct Row {
    const char* path;
    const char* reason;
  };
  const std::vector<Row> rows = {
      {"pipe", "not a regular file"},     {"link-to-pipe", "not a regular file"},
      {"socket", "not a regular file"},   {"/dev/zero", "not a regular file"},
      {"folder", "Is a directory"},       {".", "Is a directory"},
  };
  const std::string script = stdfs::relative(work / "read.qds", kSourceDir).string();
  for (const Row& row : rows) {
    for (const char* verb : {"open", "file"}) {
      SCOPED_TRACE(std::string(verb) + " " + row.path);
      WriteFile(work / "read.qds", "open \"" + example + "\"\n" + verb + " " + row.path + "\ndump 1\n");
      const HostRun run = RunHost(work / "read.qds", RLIM_INFINITY, kLongestRun);
      EXPECT_NE(run.transcript.find("Opened \"String Quartet"), std::string::npos) << run.transcript;
      const size_t line = run.transcript.rfind("> " + std::string(verb));
      EXPECT_EQ(line == std::string::npos ? run.transcript : run.transcript.substr(line),
                "> " + std::string(verb) + " " + row.path + "\n--- stderr ---\n" + script + ":2: " + row.path +
                    ": cannot open the file: " + row.reason + "\n--- exit 1 ---\n");
    }
    SCOPED_TRACE(std::string("the script ") + row.path);
    const stdfs::path named = row.path[0] == '/' ? stdfs::path(row.path) : work / row.path;
    const HostRun run = RunHost(named, RLIM_INFINITY, kLongestRun);
    const std::string shown = stdfs::relative(named, kSourceDir).string();
    EXPECT_EQ(run.transcript, "--- stderr ---\n" + shown + ": cannot open the file: " + row.reason +
                                  "\n--- exit 1 ---\n");
  }
  struct stat pipe {};
  ASSERT_EQ(lstat((work / "pipe").c_str(), &pipe), 0);
  EXPECT_TRUE(S_ISFIFO(pipe.st_mode)) << "the fifo stays";
  close(listening);
  stdfs::remove_all(work);
}

}  // namespace
