// Saving a score document over the user's file loses nothing of the user's:
// links are followed (not one another user put in a shared folder, to a file
// or a folder), the file written is the one found (not one another user
// swapped in for it meanwhile), permissions, owner, attributes and other
// files kept, a file the user may not write refused, and every failure names
// the system's reason and leaves the file (under each of its names) as it
// was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <testkit/hang_guard.h>

#include "score_document.h"

namespace scoredoc {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;
constexpr int kMeasures = 200;  // enough that the document takes several pages of a file system
constexpr std::size_t kPage = 4096;
constexpr rlim_t kFileSizeLimit = 1024;  // bytes: less than the document, more than the old text
constexpr const char* kOldText = "the user's old text\n";
// What another program writes over the file while a save runs, as long as
// the old text.
constexpr std::string_view kOthersText = "the user's new text\n";
static_assert(kOthersText.size() == std::string_view(kOldText).size());

// A solo of `count` measures.
ScoreDocument Solo(int count) {
  std::string measures;
  std::string music;
  for (int m = 0; m < count; ++m) {
    measures += std::string(m == 0 ? "" : ", ") + R"({"time": "4/4"})";
    music += std::string(m == 0 ? "" : " | ") + "c5/h e5/h";
  }
  return ReadScoreDocument(R"({"quodeckScore": 1, "title": "Solo", "measures": [)" + measures +
                               R"(], "staves": [{"staff": 1, "name": "Flute", "clef": "treble"}],
                               "music": [{"staff": 1, "measures": ")" + music + R"("}]})",
                           "solo.json");
}

// The document every test saves: a solo of kMeasures measures.
const ScoreDocument& Document() {
  static const ScoreDocument document = Solo(kMeasures);
  return document;
}

// A solo of one measure, for tests that save many times over.
const ScoreDocument& ShortDocument() {
  static const ScoreDocument document = Solo(1);
  return document;
}

std::string Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

mode_t Mode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

ino_t Inode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The value of the extended attribute `name` of the file; empty without one.
std::string Attribute(const fs::path& path, const char* name) {
  char value[64];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "" : std::string(value, static_cast<std::size_t>(size));
}

std::string Note(const fs::path& path) { return Attribute(path, "user.note"); }

bool Root() { return ::geteuid() == 0; }

// Gives the file a file capability (binding low ports, effective), which
// root alone may give, in its binary form: the revision and the effective
// flag, then the permitted and inheritable sets, two words each. The kernel
// may store it otherwise. Why it cannot be given here, or empty.
std::string GiveACapability(const fs::path& file) {
  const std::uint32_t value[] = {VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE, 1u << CAP_NET_BIND_SERVICE, 0, 0, 0};
  if (::setxattr(file.c_str(), "security.capability", value, sizeof value, 0) != 0) {
    return std::string("file capabilities: ") + std::strerror(errno);
  }
  return Attribute(file, "security.capability").empty() ? "file capabilities: not held" : "";
}

// Gives the file or folder to the user who saves in a child process (nobody,
// when the tests run as root; the test's user is that user otherwise).
void GiveToTheSavingUser(const fs::path& path) {
  if (Root()) {
    EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
  }
}

// Saves `document` (the tests' own unless told) at `path`; the error's
// text, empty when it was saved.
std::string Save(const std::string& path, const ScoreDocument& document = Document()) {
  try {
    SaveScoreDocumentFile(document, path);
  } catch (const DocumentError& e) {
    return e.what();
  }
  return "";
}

// Runs `body` in a child process: what it returns, or how the child ended
// when it did not return (a save that raised SIGXFSZ ends it).
std::string InAChild(const std::function<std::string()>& body) {
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    const std::string message = body();
    const ssize_t written = ::write(pipe[1], message.data(), message.size());
    ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
  }
  ::close(pipe[1]);
  std::string message;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return std::string("the child process was ended by ") + ::strsignal(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process failed";
  return message;
}

// In a child process of root's: becomes `user`, in the group of the same
// number (nobody's and the daemon's own), and no other.
bool BecomeUser(uid_t user) {
  return ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0;
}

// In a child process: becomes nobody when the tests run as root (who may
// write anything), so that the save has no rights but a user's.
bool BecomeAnotherUser() { return !Root() || BecomeUser(kNobody); }

std::string SaveAsAnotherUser(const std::string& path) {
  return InAChild([&] { return BecomeAnotherUser() ? Save(path) : "could not become nobody"; });
}

// In a child process: the files it writes may hold kFileSizeLimit bytes at
// most (as under `ulimit -f`). SIGXFSZ keeps its default, which ends the
// process: the save must not reach the limit.
bool LimitTheFileSize() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  limit.rlim_cur = kFileSizeLimit;
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// In a child process: calls of the system that fail as no file system here
// can be made to fail on demand. A call `number` fails with `error`; with an
// `argument`, only where that argument (counted from 0) is `value`.
struct FailedCall {
  long number;
  int error;
  int argument = -1;  // any
  std::size_t value = 0;
};

// A call that is answered beside the save, as another program or a disk
// would answer it: `answer` is given the call's arguments (the save's
// pointers and descriptors, which it may use) and returns what the call
// returns, a negative errno for a failure. It runs in a thread of the
// child's that makes its own calls unhindered.
struct AnsweredCall {
  long number;
  int argument = -1;  // any; else only where that argument is `value`
  std::size_t value = 0;
  std::function<long(const seccomp_data& call)> answer;
};

// The filter that sends each call of `number` (where `argument` is `value`)
// to its `action`, and lets every other call run.
struct FilterRule {
  long number;
  int argument;
  std::size_t value;
  std::uint32_t action;
};

std::vector<sock_filter> Filter(const std::vector<FilterRule>& rules, std::uint32_t arch) {
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  for (const FilterRule& rule : rules) {
    const auto number = static_cast<std::uint32_t>(rule.number);
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    // Another call passes over this one's test and answer.
    const auto passOver = static_cast<std::uint8_t>(rule.argument < 0 ? 1 : 3);
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, passOver));
    if (rule.argument >= 0) {  // the argument's low word (both machines are little-endian)
      const auto argument = static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * rule.argument);
      program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument));
      program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(rule.value), 0, 1));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, rule.action));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return program;
}

// Whether the call is one `answered` answers: its number, and its argument's
// low word where it names one (as the filter compares them).
bool Answers(const AnsweredCall& answered, const seccomp_data& call) {
  return call.nr == answered.number &&
         (answered.argument < 0 ||
          static_cast<std::uint32_t>(call.args[answered.argument]) == static_cast<std::uint32_t>(answered.value));
}

// Answers the calls the filter sends to `listener` until the process ends,
// each by the first of `answered` that answers it.
void AnswerCalls(int listener, const std::vector<AnsweredCall>& answered) {
  for (;;) {
    seccomp_notif request{};
    if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
      if (errno == EINTR || errno == ENOENT) continue;  // a call given up by its caller
      return;
    }
    const auto answering = std::find_if(answered.begin(), answered.end(),
                                        [&](const AnsweredCall& a) { return Answers(a, request.data); });
    const long result = answering == answered.end() ? -ENOSYS : answering->answer(request.data);
    seccomp_notif_resp response{};
    response.id = request.id;
    if (result < 0) {
      response.error = static_cast<std::int32_t>(result);
    } else {
      response.val = result;
    }
    (void)::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
  }
}

bool FailCalls(const std::vector<FailedCall>& calls, const std::vector<AnsweredCall>& answered = {}) {
#if defined(__x86_64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  std::vector<FilterRule> rules;
  for (const AnsweredCall& call : answered) {
    rules.push_back({call.number, call.argument, call.value, SECCOMP_RET_USER_NOTIF});
  }
  for (const FailedCall& call : calls) {
    const std::uint32_t failure = SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(call.error);
    rules.push_back({call.number, call.argument, call.value, failure});
  }
  std::vector<sock_filter> program = Filter(rules, kArch);
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  if (answered.empty()) return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
  // The answering thread is made first: a filter holds only the threads
  // made after it.
  int handOver[2];
  if (::pipe(handOver) != 0) return false;
  std::thread([from = handOver[0], answered] {
    int listener = -1;
    if (::read(from, &listener, sizeof listener) == static_cast<ssize_t>(sizeof listener) && listener >= 0) {
      AnswerCalls(listener, answered);
    }
  }).detach();
  const int listener = static_cast<int>(
      ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
  return ::write(handOver[1], &listener, sizeof listener) == static_cast<ssize_t>(sizeof listener) && listener >= 0;
}

// Whether FailCalls works here (a kernel without seccomp filters, or another
// kind of machine, cannot).
bool CanFailCalls() {
  return InAChild([] { return std::string(FailCalls({}) ? "yes" : "no"); }) == "yes";
}

// Whether calls can be answered beside the process here (a kernel that
// cannot hand a filter's calls to a listener cannot).
bool CanAnswerCalls() {
  return InAChild([] {
           const AnsweredCall parentsId{SYS_getppid, -1, 0, [](const seccomp_data&) { return 7L; }};
           return std::string(FailCalls({}, {parentsId}) && ::syscall(SYS_getppid) == 7 ? "yes" : "no");
         }) == "yes";
}

// Runs a program of the system, its output dropped: empty when it ended
// well, else why not.
std::string Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  const int error = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return arguments[0] + ": " + std::strerror(error);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : arguments[0] + " failed";
}

// A small file system mounted on `folder` for as long as it lives: a tmpfs
// of 64 KiB, or one of `type` ("ext2", "ext4": 256 KiB of 1 KiB blocks,
// none kept for root) made in an image beside the folder and mounted through
// a loop device. Error() says why it could not be mounted.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& folder) : folder_(folder) {
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      error_ = std::string("a file system cannot be mounted here: ") + std::strerror(errno);
    }
  }
  SmallFileSystem(const fs::path& folder, const std::string& type)
      : folder_(folder), type_(type), image_(folder.string() + ".img") {
    { std::ofstream(image_, std::ios::binary); }
    fs::resize_file(image_, 256 * 1024);
    std::vector<std::string> make = {"mkfs." + type, "-q", "-F", "-b", "1024", "-m", "0", "-N", "16"};
    if (type == "ext4") make.insert(make.end(), {"-O", "^has_journal"});
    make.push_back(image_.string());
    error_ = Run(make);
    if (error_.empty()) error_ = Mount();
    if (!error_.empty()) {
      error_ = "a " + type + " file system cannot be made and mounted here: " + error_;
      fs::remove(image_);
    }
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    if (error_.empty() && ::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
    if (!image_.empty()) fs::remove(image_);
  }
  const std::string& Error() const { return error_; }
  // Fills what is left of it with a file named `name`, but for `room` bytes.
  void Fill(const std::string& name, std::size_t room = 0) const {
    const fs::path spare = folder_ / "room";
    if (room > 0) Write(spare, std::string(room, 'r'));
    const int fd = ::open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string block(1024, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
    if (room > 0) fs::remove(spare);
  }
  // A file system on an image is mounted again, as the machine would after
  // a restart: the files then hold what reached the disk. Empty, or why not.
  std::string Remount() const {
    if (image_.empty()) return "a tmpfs holds nothing past its mount";
    if (::umount2(folder_.c_str(), 0) != 0) return std::string("umount: ") + std::strerror(errno);
    return Mount();
  }

 private:
  std::string Mount() const { return Run({"mount", "-o", "loop", "-t", type_, image_.string(), folder_.string()}); }

  fs::path folder_;
  std::string type_;
  fs::path image_;
  std::string error_;
};

class ScoreDocumentSave : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("qd-save-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Others may pass through the folder (as the test's other user does).
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }
  // Whether `path` holds the saved document.
  static bool HoldsTheDocument(const fs::path& path) {
    try {
      return ReadScoreDocument(Text(path), path.string()).title == "Solo";
    } catch (const DocumentError&) {
      return false;
    }
  }
  fs::path folder_;
};

// A name of `size` bytes: `character` as often as it fits, then 'x's.
std::string LongName(std::size_t size, const std::string& character) {
  std::string name;
  while (name.size() + character.size() <= size) name += character;
  return name + std::string(size - name.size(), 'x');
}

// A path below `folder`, through folders of long names, whose whole is
// `size` bytes long; relative to `folder`.
std::string DeepPath(const fs::path& folder, std::size_t size) {
  constexpr std::size_t kFolderName = 200;
  std::string path;
  while (folder.string().size() + path.size() + 1 + NAME_MAX < size) path += LongName(kFolderName, "d") + "/";
  return path + LongName(size - folder.string().size() - 1 - path.size(), "f");
}

// The user's files around the save stay theirs: a link stays a link and its
// file gets the document, a link to a folder leads into it as the system's
// own lookup does ("." and ".." too), and a name without a folder is saved
// in the working folder; a file named as a save's temporary once was is not
// touched; the file keeps its permission bits; a file with a second name is
// saved under both; a new file gets the usual permissions; a name as long as
// the system takes, or a path as long, saves like any other; nothing else is
// left in the folder.
TEST_F(ScoreDocumentSave, KeepsTheUsersFilesAndTheirPermissions) {
  const std::string longName = LongName(255, "x");
  const std::string longestBeforeTemporaries = LongName(242, "x");
  const std::string longInTwoByteCharacters = LongName(255, "\xC3\xA9");  // é
  const std::string deepPath = DeepPath(folder_ / "case", PATH_MAX - 6);
  const std::string deepFolder = deepPath.substr(0, deepPath.find('/'));
  struct Row {
    const char* what;
    std::function<void(const fs::path& folder)> prepare;
    std::string saveAs;
    std::set<std::string> files;                  // in the folder afterwards
    std::vector<std::string> holdingTheDocument;  // in the folder afterwards
    std::function<void(const fs::path& folder)> check;
    bool fromTheFolder = false;  // saved by `saveAs` alone, from the folder as the working folder
  } rows[] = {
      {"through a symbolic link",
       [](const fs::path& f) {
         Write(f / "score.json", "old");
         fs::create_symlink("score.json", f / "link.json");
       },
       "link.json", {"score.json", "link.json"}, {"score.json", "link.json"},
       [](const fs::path& f) {
         ASSERT_TRUE(fs::is_symlink(fs::symlink_status(f / "link.json")));
         EXPECT_EQ(fs::read_symlink(f / "link.json"), "score.json");
       }},
      {"through two links, the last to a file not there yet",
       [](const fs::path& f) {
         fs::create_directories(f / "sub");
         fs::create_symlink("sub/inner.json", f / "outer.json");
         fs::create_symlink("new.json", f / "sub" / "inner.json");
       },
       "outer.json", {"outer.json", "sub"}, {"outer.json", "sub/new.json"},
       [](const fs::path& f) { EXPECT_TRUE(fs::is_symlink(fs::symlink_status(f / "sub" / "inner.json"))); }},
      {"through a relative link to a folder, then \"..\" of the folder it names",
       [](const fs::path& f) {
         fs::create_directories(f / "sub" / "deep");
         Write(f / "sub" / "score.json", "old");
         fs::create_symlink("sub/./deep", f / "down");
       },
       "down/../score.json", {"sub", "down"}, {"sub/score.json"},
       [](const fs::path& f) { EXPECT_EQ(Names(f / "sub"), (std::set<std::string>{"deep", "score.json"})); }},
      {"through an absolute link to a folder",
       [](const fs::path& f) {
         fs::create_directories(f / "sub");
         fs::create_symlink(f / "sub", f / "there");
       },
       "there/new.json", {"sub", "there"}, {"sub/new.json"}, [](const fs::path&) {}},
      {"a name without a folder", [](const fs::path& f) { Write(f / "score.json", "old"); }, "score.json",
       {"score.json"}, {"score.json"}, [](const fs::path&) {}, true},
      {"beside a file named as the old temporary",
       [](const fs::path& f) {
         Write(f / "score.json", "old");
         Write(f / "score.json.saving", "mine");
       },
       "score.json", {"score.json", "score.json.saving"}, {"score.json"},
       [](const fs::path& f) { EXPECT_EQ(Text(f / "score.json.saving"), "mine"); }},
      {"a file readable by its owner alone",
       [](const fs::path& f) {
         Write(f / "score.json", "old");
         fs::permissions(f / "score.json", fs::perms::owner_read | fs::perms::owner_write);
       },
       "score.json", {"score.json"}, {"score.json"},
       [](const fs::path& f) { EXPECT_EQ(Mode(f / "score.json"), 0600u); }},
      {"a file with a second name",
       [](const fs::path& f) {
         Write(f / "score.json", "old");
         fs::create_hard_link(f / "score.json", f / "other.json");
       },
       "score.json", {"score.json", "other.json"}, {"score.json", "other.json"},
       [](const fs::path& f) { EXPECT_EQ(Inode(f / "score.json"), Inode(f / "other.json")); }},
      {"a new file", [](const fs::path&) {}, "new.json", {"new.json"}, {"new.json"},
       [](const fs::path& f) {
         const mode_t mask = ::umask(0);
         ::umask(mask);
         EXPECT_EQ(Mode(f / "new.json"), 0666u & ~mask);
       }},
      {"a name of 242 bytes", [&](const fs::path& f) { Write(f / longestBeforeTemporaries, "old"); },
       longestBeforeTemporaries, {longestBeforeTemporaries}, {longestBeforeTemporaries}, [](const fs::path&) {}},
      {"a name of 255 bytes", [&](const fs::path& f) { Write(f / longName, "old"); }, longName, {longName},
       {longName}, [](const fs::path&) {}},
      {"a new file of a 255-byte name", [](const fs::path&) {}, longName, {longName}, {longName},
       [](const fs::path&) {}},
      {"a name of 255 bytes in two-byte characters",
       [&](const fs::path& f) { Write(f / longInTwoByteCharacters, "old"); }, longInTwoByteCharacters,
       {longInTwoByteCharacters}, {longInTwoByteCharacters}, [](const fs::path&) {}},
      {"a path as long as the system takes",
       [&](const fs::path& f) {
         fs::create_directories((f / deepPath).parent_path());
         Write(f / deepPath, "old");
       },
       deepPath, {deepFolder}, {deepPath},
       [&](const fs::path& f) { EXPECT_EQ(Names((f / deepPath).parent_path()).size(), 1u); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = folder_ / "case";
    fs::create_directories(folder);
    row.prepare(folder);
    EXPECT_EQ(row.fromTheFolder
                  ? InAChild([&] { return ::chdir(folder.c_str()) == 0 ? Save(row.saveAs) : "no such folder"; })
                  : Save((folder / row.saveAs).string()),
              "");
    EXPECT_EQ(Names(folder), row.files);
    for (const std::string& name : row.holdingTheDocument) EXPECT_TRUE(HoldsTheDocument(folder / name)) << name;
    row.check(folder);
    fs::remove_all(folder);
  }
}

// What the file has beside its text stays with it: its setuid and setgid
// bits (which a write by anyone but root takes from a file), its extended
// attributes, a file capability (which a write takes from a file, even
// root's), and a new file gets what the folder's default ACL gives it,
// whatever the umask, while a file that had no ACL takes none from it. A
// file whose attributes cannot be given to a new file is saved in place,
// where it keeps them.
TEST_F(ScoreDocumentSave, KeepsTheFilesModeAndAttributes) {
  constexpr mode_t kSetIds = 06755;
  const auto noteOnTheFile = [](const fs::path& f) {
    Write(f / "score.json", "old");
    return ::setxattr((f / "score.json").c_str(), "user.note", "kept", 4, 0) == 0
               ? std::string()
               : std::string("user attributes: ") + std::strerror(errno);
  };
  const auto noteKept = [](const fs::path& f) { EXPECT_EQ(Note(f / "score.json"), "kept"); };
  // What the kernel holds of the capability given: it is compared afterwards.
  std::string capability;
  const auto capabilityOnTheFile = [&](const fs::path& f) {
    Write(f / "score.json", "old");
    const std::string cannotRun = GiveACapability(f / "score.json");
    capability = Attribute(f / "score.json", "security.capability");
    return cannotRun;
  };
  const auto capabilityKept = [&](const fs::path& f) {
    EXPECT_EQ(Attribute(f / "score.json", "security.capability"), capability);
  };
  // A default ACL giving the owner, nobody and the group rw (the mask rw)
  // and others r; its binary form: a version, then {tag, permissions, id}.
  const auto defaultAcl = [](const fs::path& f) {
    const std::uint32_t acl[] = {2,   0x01 | 6u << 16, ~0u, 0x02 | 6u << 16, kNobody, 0x04 | 6u << 16,
                                 ~0u, 0x10 | 6u << 16, ~0u, 0x20 | 4u << 16, ~0u};
    return ::setxattr(f.c_str(), "system.posix_acl_default", acl, sizeof acl, 0) == 0
               ? std::string()
               : std::string("default ACLs: ") + std::strerror(errno);
  };
  struct Row {
    const char* what;
    std::function<std::string(const fs::path& folder)> prepare;  // why the row cannot run, or empty
    std::function<bool()> inTheChild;                             // the saving process made ready
    const char* saveAs;
    bool inPlace;
    std::function<void(const fs::path& folder)> check;
  } rows[] = {
      {"the setuid and setgid bits of the saving user's file",
       [&](const fs::path& f) {
         Write(f / "score.json", "old");
         GiveToTheSavingUser(f / "score.json");
         ::chmod((f / "score.json").c_str(), kSetIds);
         return std::string();
       },
       BecomeAnotherUser, "score.json", false, [&](const fs::path& f) { EXPECT_EQ(Mode(f / "score.json"), kSetIds); }},
      {"the setuid and setgid bits of the saving user's file with a second name",
       [&](const fs::path& f) {
         Write(f / "score.json", "old");
         GiveToTheSavingUser(f / "score.json");
         ::chmod((f / "score.json").c_str(), kSetIds);
         fs::create_hard_link(f / "score.json", f / "other.json");
         return std::string();
       },
       BecomeAnotherUser, "score.json", true, [&](const fs::path& f) { EXPECT_EQ(Mode(f / "score.json"), kSetIds); }},
      {"a user attribute", noteOnTheFile, [] { return true; }, "score.json", false, noteKept},
      {"a user attribute that a new file refuses",
       [&](const fs::path& f) {
         return CanFailCalls() ? noteOnTheFile(f) : std::string("calls cannot be made to fail here");
       },
       [] { return FailCalls({{SYS_fsetxattr, EOPNOTSUPP}}); }, "score.json", true, noteKept},
      {"a file capability", capabilityOnTheFile, [] { return true; }, "score.json", false, capabilityKept},
      {"a file capability of a file with a second name",
       [&](const fs::path& f) {
         const std::string cannotRun = capabilityOnTheFile(f);
         if (cannotRun.empty()) fs::create_hard_link(f / "score.json", f / "other.json");
         return cannotRun;
       },
       [] { return true; }, "score.json", true, capabilityKept},
      {"a new file in a folder with a default ACL", defaultAcl,
       [] {
         ::umask(077);
         return true;
       },
       "new.json", false, [](const fs::path& f) { EXPECT_EQ(Mode(f / "new.json"), 0664u) << "rw-rw-r--"; }},
      {"a file without an ACL in a folder with a default ACL",
       [&](const fs::path& f) {
         Write(f / "score.json", "old");
         ::chmod((f / "score.json").c_str(), 0640);
         return defaultAcl(f);
       },
       [] { return true; }, "score.json", false,
       [](const fs::path& f) {
         EXPECT_EQ(Mode(f / "score.json"), 0640u);
         EXPECT_EQ(::getxattr((f / "score.json").c_str(), "system.posix_acl_access", nullptr, 0), -1)
             << "no ACL taken from the folder";
       }},
  };
  std::vector<std::string> skipped;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = folder_ / "case";
    fs::create_directories(folder);
    GiveToTheSavingUser(folder);
    const std::string cannotRun = row.prepare(folder);
    if (!cannotRun.empty()) {
      skipped.push_back(std::string(row.what) + " (" + cannotRun + ")");
      fs::remove_all(folder);
      continue;
    }
    const ino_t before = Inode(folder / row.saveAs);
    EXPECT_EQ(InAChild([&] { return row.inTheChild() ? Save((folder / row.saveAs).string()) : "not made ready"; }), "");
    EXPECT_TRUE(HoldsTheDocument(folder / row.saveAs));
    if (row.inPlace) {
      EXPECT_EQ(Inode(folder / row.saveAs), before) << "rewritten where it is";
    }
    row.check(folder);
    fs::remove_all(folder);
  }
  if (!skipped.empty()) GTEST_SKIP() << "not run here: " << ::testing::PrintToString(skipped);
}

// Where the user lacks a right: a file the user may not write is refused
// with the system's reason and keeps what it held; a file the user may write
// in a folder the user may not is saved where it is, keeping its
// permissions, unless the user may not read it either: its old text could
// not be held for a write that fails, and it is refused too.
TEST_F(ScoreDocumentSave, AFileTheUserMayNotWriteIsRefusedOneInAFolderTheUserMayNotWriteIsSavedInPlace) {
  struct Row {
    const char* what;
    fs::perms file;
    const char* error;  // after the path; empty: saved
  } rows[] = {
      {"a read-only file", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       ": cannot write the file: Permission denied"},
      {"a writable file in a read-only folder", fs::perms::all & ~fs::perms::others_exec & ~fs::perms::group_exec &
                                                    ~fs::perms::owner_exec,
       ""},
      {"a file the user may write but not read, in a read-only folder",
       fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
       ": cannot write the file: Permission denied"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = folder_ / "case";
    fs::create_directories(folder);
    const fs::path file = folder / "score.json";
    Write(file, "old");
    fs::permissions(file, row.file);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const ino_t before = Inode(file);
    const std::string error = SaveAsAnotherUser(file.string());
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(Mode(file), static_cast<mode_t>(row.file));
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);  // for the test's user to look
    if (*row.error == '\0') {
      EXPECT_EQ(error, "");
      EXPECT_TRUE(HoldsTheDocument(file));
      EXPECT_EQ(Inode(file), before) << "rewritten where it is";
    } else {
      EXPECT_EQ(error, file.string() + row.error);
      EXPECT_EQ(Text(file), "old");
    }
    EXPECT_EQ(Names(folder), std::set<std::string>{"score.json"});
    fs::remove_all(folder);
  }
}

// A save that cannot be written says why, in the system's words, and leaves
// nothing behind.
TEST_F(ScoreDocumentSave, AFailedSaveNamesTheSystemsReason) {
  struct Row {
    const char* what;
    const char* saveAs;
    const char* reason;
  } rows[] = {
      {"no such folder", "missing/score.json", "No such file or directory"},
      {"a folder in the file's place", "folder", "Is a directory"},
      {"a link that goes round in a circle", "circle.json", "Too many levels of symbolic links"},
      {"a link to a folder that goes round in a circle", "round/score.json", "Too many levels of symbolic links"},
      {"a file where a folder should be", "file.json/score.json", "Not a directory"},
  };
  fs::create_directories(folder_ / "folder");
  fs::create_symlink("circle.json", folder_ / "circle.json");
  fs::create_symlink("round", folder_ / "round");
  Write(folder_ / "file.json", "old");
  const std::set<std::string> before = Names(folder_);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = (folder_ / row.saveAs).string();
    EXPECT_EQ(Save(path), path + ": cannot write the file: " + row.reason);
    EXPECT_EQ(Names(folder_), before);
  }
}

// A socket bound at `path`, listening, while it lives.
class BoundSocket {
 public:
  explicit BoundSocket(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(fd_, 1) == 0;
  }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  ~BoundSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Bound() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

// Reads the document at `path` as the host's `open` does: its title, or
// the error's text. Ended by an alarm, failing the test, where it hangs.
std::string Read(const std::string& path) {
  const testkit::HangGuard guard("a reading of a path that may name no regular file", 20);
  try {
    return LoadScoreDocumentFile(path).title;
  } catch (const DocumentError& e) {
    return e.what();
  }
}

// A reading of a file the user names follows the save's rule: a regular
// file is read, through links as any opening follows them; a fifo nobody
// writes, a device (one that never ends too), a socket and a folder are
// refused at once, with the words the save refuses them with, never opened
// nor waited on; nothing at the path changes. The save of each refused one
// says the same.
TEST_F(ScoreDocumentSave, AReadingOpensARegularFileAloneAndRefusesTheRestAsTheSaveDoes) {
  struct Row {
    const char* what;
    std::string path;
    const char* reason;  // why it is refused; null where it reads
  };
  const fs::path& f = folder_;
  const std::vector<Row> rows = {
      {"a regular file", (f / "score.json").string(), nullptr},
      {"a link to it", (f / "link.json").string(), nullptr},
      {"a link to a link to it", (f / "link-to-link.json").string(), nullptr},
      {"a fifo nobody writes", (f / "pipe").string(), "not a regular file"},
      {"a link to the fifo", (f / "link-to-pipe").string(), "not a regular file"},
      {"a socket", (f / "socket").string(), "not a regular file"},
      {"a device that never ends", "/dev/zero", "not a regular file"},
      {"an empty device", "/dev/null", "not a regular file"},
      {"a folder", (f / "folder").string(), "Is a directory"},
      {"a folder, ending in a slash", (f / "folder/").string(), "Is a directory"},
      {"a link to the folder", (f / "link-to-folder").string(), "Is a directory"},
      {"nothing", (f / "none.json").string(), "No such file or directory"},
  };
  Write(f / "score.json", WriteScoreDocument(ShortDocument()));
  fs::create_symlink("score.json", f / "link.json");
  fs::create_symlink("link.json", f / "link-to-link.json");
  ASSERT_EQ(::mkfifo((f / "pipe").c_str(), 0644), 0) << std::strerror(errno);
  fs::create_symlink("pipe", f / "link-to-pipe");
  const BoundSocket socket(f / "socket");
  ASSERT_TRUE(socket.Bound()) << std::strerror(errno);
  fs::create_directory(f / "folder");
  fs::create_symlink("folder", f / "link-to-folder");
  const std::set<std::string> names = Names(f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.reason == nullptr) {
      EXPECT_EQ(Read(row.path), "Solo");
    } else {
      EXPECT_EQ(Read(row.path), row.path + ": cannot open the file: " + row.reason);
      if (std::string_view(row.reason) != "No such file or directory") {
        EXPECT_EQ(Save(row.path), row.path + ": cannot write the file: " + row.reason) << "the save's words";
      }
    }
    EXPECT_EQ(Names(f), names);
  }
  struct stat pipe {};
  ASSERT_EQ(::lstat((f / "pipe").c_str(), &pipe), 0);
  EXPECT_TRUE(S_ISFIFO(pipe.st_mode)) << "the fifo stays";
}

::testing::AssertionResult Holds(const fs::path& path, std::string_view expected) {
  const std::string text = Text(path);
  if (text == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path.filename() << " holds " << text.size() << " bytes: \""
                                       << text.substr(0, 40) << "...\"";
}

// Every symbolic link below `folder`, and what it names.
std::map<fs::path, fs::path> Links(const fs::path& folder) {
  std::map<fs::path, fs::path> links;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_symlink()) links[entry.path()] = fs::read_symlink(entry.path());
  }
  return links;
}

// A symbolic link in a sticky folder anyone may write (as the system's
// temporary folder) is followed only where the saving user or the folder's
// owner made it, at every link of the path, a folder's as a file's, and of
// the links it leads through: another user may put a link there where the
// user's file or folder was, to a file or folder the user alone may write,
// which the save would overwrite. A refused link is named and nothing
// changes; links the user made, or that lie in other folders, are followed.
TEST_F(ScoreDocumentSave, ALinkAnotherUserPutInASharedFolderIsNotFollowed) {
  if (!Root()) GTEST_SKIP() << "a link made by another user needs root to make";
  constexpr const char* kPrivateText = "root's own text\n";
  // A link made by `owner` (root or nobody) at `at`, naming `to`.
  const auto link = [](uid_t owner, const fs::path& to, const fs::path& at) {
    if (owner == ::geteuid()) {
      fs::create_symlink(to, at);
      return;
    }
    ASSERT_EQ(InAChild([&] {
                if (!BecomeAnotherUser()) return std::string("could not become nobody");
                return ::symlink(to.c_str(), at.c_str()) == 0 ? std::string() : std::strerror(errno);
              }),
              "");
  };
  // The folders of each case: "private" (root's alone) with root's file;
  // "shared" (sticky, anyone may write, the daemon's: not the saving
  // user's, as the system's temporary folder is root's); "nobodys" (sticky,
  // anyone may write, nobody's); "plain" (nobody's, only nobody may write);
  // "mine" (root's).
  const auto folders = [&](const fs::path& f) {
    fs::create_directories(f / "private");
    fs::permissions(f / "private", fs::perms::owner_all);
    Write(f / "private" / "secret.json", kPrivateText);
    fs::permissions(f / "private" / "secret.json", fs::perms::owner_read | fs::perms::owner_write);
    for (const auto& [name, owner, mode] : {std::tuple{"shared", kDaemon, mode_t{01777}},
                                            {"nobodys", kNobody, mode_t{01777}},
                                            {"plain", kNobody, mode_t{0755}},
                                            {"mine", uid_t{0}, mode_t{0755}}}) {
      fs::create_directory(f / name);
      EXPECT_EQ(::chown((f / name).c_str(), owner, owner), 0) << name;
      EXPECT_EQ(::chmod((f / name).c_str(), mode), 0) << name;
    }
  };
  struct Row {
    const char* what;
    std::function<void(const fs::path& folder)> prepare;
    const char* saveAs;
    const char* refused;  // the link named as not followed; null: followed to the private file
  } rows[] = {
      {"a link another user put in a sticky folder anyone may write",
       [&](const fs::path& f) { link(kNobody, f / "private" / "secret.json", f / "shared" / "doc.json"); },
       "shared/doc.json", "shared/doc.json"},
      {"the same link made by the saving user",
       [&](const fs::path& f) { link(0, f / "private" / "secret.json", f / "shared" / "doc.json"); },
       "shared/doc.json", nullptr},
      {"a link in a sticky folder its maker owns",
       [&](const fs::path& f) { link(kNobody, f / "private" / "secret.json", f / "nobodys" / "doc.json"); },
       "nobodys/doc.json", nullptr},
      {"a link another user made in a folder only that user may write",
       [&](const fs::path& f) { link(kNobody, f / "private" / "secret.json", f / "plain" / "doc.json"); },
       "plain/doc.json", nullptr},
      {"a chain of two links whose second another user put in a sticky folder",
       [&](const fs::path& f) {
         link(0, f / "shared" / "next.json", f / "mine" / "doc.json");
         link(kNobody, f / "private" / "secret.json", f / "shared" / "next.json");
       },
       "mine/doc.json", "shared/next.json"},
      {"a link to a folder another user put in a sticky folder (as where another user took away the folder "
       "the user saves into and put a link in its place)",
       [&](const fs::path& f) { link(kNobody, f / "private", f / "shared" / "work"); }, "shared/work/secret.json",
       "shared/work"},
      {"the same link, relative and through \"..\"",
       [&](const fs::path& f) { link(kNobody, "../private", f / "shared" / "work"); }, "shared/work/secret.json",
       "shared/work"},
      {"the saving user's link to a path through a folder link another user put in a sticky folder",
       [&](const fs::path& f) {
         link(0, f / "shared" / "work" / "secret.json", f / "mine" / "doc.json");
         link(kNobody, f / "private", f / "shared" / "work");
       },
       "mine/doc.json", "shared/work"},
      {"a link to a folder the saving user put in a sticky folder",
       [&](const fs::path& f) { link(0, f / "private", f / "shared" / "work"); }, "shared/work/secret.json",
       nullptr},
      {"a link to a folder in a sticky folder its maker owns",
       [&](const fs::path& f) { link(kNobody, f / "private", f / "nobodys" / "work"); }, "nobodys/work/secret.json",
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = folder_ / "case";
    fs::create_directories(folder);
    folders(folder);
    row.prepare(folder);
    const fs::path saveAs = folder / row.saveAs;
    const std::map<fs::path, fs::path> links = Links(folder);
    const std::set<std::string> shared = Names(folder / "shared");
    const std::string message = Save(saveAs.string());
    const fs::path secret = folder / "private" / "secret.json";
    if (row.refused) {
      EXPECT_EQ(message, saveAs.string() + ": cannot write the file: the symbolic link " +
                             (folder / row.refused).string() +
                             " is not followed: it is in a sticky folder anyone may write, and neither the saving "
                             "user nor the folder's owner owns it");
      EXPECT_TRUE(Holds(secret, kPrivateText));
    } else {
      EXPECT_EQ(message, "");
      EXPECT_TRUE(HoldsTheDocument(secret));
    }
    EXPECT_EQ(Mode(secret), 0600u);
    EXPECT_EQ(Names(folder / "private"), std::set<std::string>{"secret.json"});
    EXPECT_EQ(Names(folder / "shared"), shared);
    EXPECT_EQ(Links(folder), links) << "every link stays as it was";
    fs::remove_all(folder);
  }
}

// Where another user swaps the name of a document root saves: root's own
// file (in a folder root alone may enter), with a user attribute and a file
// capability; in a sticky folder of root's that anyone may write, the other
// user's document "doc.json" (with a second name "second.json" where it is
// to be saved in place) and "bait", the other user's link to root's file or
// another file of that user's, which the other user swaps for the document.
constexpr const char* kRootsText = "root's own text\n";
constexpr const char* kRootsNote = "root's note";
constexpr const char* kDocumentNote = "nobody's note";
constexpr const char* kBaitText = "nobody's other text\n";
constexpr const char* kBaitNote = "nobody's other note";

enum class Bait { kLinkToRootsFile, kAnotherFile };

struct SwapScene {
  fs::path roots;     // root's own file
  fs::path document;  // the other user's document, which root saves
  fs::path bait;
  fs::path second;         // the document's second name, or empty
  std::string capability;  // of root's file, as the kernel holds it
};

// Gives the file the user attribute "user.note" holding `note`: empty, or
// why it cannot be given here.
std::string GiveANote(const fs::path& file, const char* note) {
  return ::setxattr(file.c_str(), "user.note", note, std::strlen(note), 0) == 0
             ? std::string()
             : std::string("user attributes: ") + std::strerror(errno);
}

// Makes the scene in `folder`: empty, or why it cannot be made here.
std::string MakeSwapScene(const fs::path& folder, bool secondName, Bait bait, SwapScene& scene) {
  const fs::path rootsFolder = folder / "private";
  fs::create_directories(rootsFolder);
  fs::permissions(rootsFolder, fs::perms::owner_all);
  scene.roots = rootsFolder / "secret.json";
  Write(scene.roots, kRootsText);
  fs::permissions(scene.roots, fs::perms::owner_read | fs::perms::owner_write);
  if (std::string cannot = GiveANote(scene.roots, kRootsNote); !cannot.empty()) return cannot;
  if (std::string cannot = GiveACapability(scene.roots); !cannot.empty()) return cannot;
  scene.capability = Attribute(scene.roots, "security.capability");
  const fs::path shared = folder / "shared";
  fs::create_directory(shared);
  EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
  scene.document = shared / "doc.json";
  Write(scene.document, kOldText);
  EXPECT_EQ(::chmod(scene.document.c_str(), 0644), 0);
  EXPECT_EQ(GiveANote(scene.document, kDocumentNote), "");
  EXPECT_EQ(::chown(scene.document.c_str(), kNobody, kNobody), 0);
  if (secondName) {
    scene.second = shared / "second.json";
    fs::create_hard_link(scene.document, scene.second);
  }
  scene.bait = shared / "bait";
  if (bait == Bait::kLinkToRootsFile) {
    EXPECT_EQ(InAChild([&] {
                if (!BecomeAnotherUser()) return std::string("could not become nobody");
                return ::symlink(scene.roots.c_str(), scene.bait.c_str()) == 0 ? std::string() : std::strerror(errno);
              }),
              "");
  } else {
    Write(scene.bait, kBaitText);
    EXPECT_EQ(GiveANote(scene.bait, kBaitNote), "");
    EXPECT_EQ(::chown(scene.bait.c_str(), kNobody, kNobody), 0);
  }
  return "";
}

// Root's file holds its text, note, capability, owner and permissions, and
// nothing was made beside it.
void ExpectRootsFileAsItWas(const SwapScene& scene) {
  EXPECT_TRUE(Holds(scene.roots, kRootsText));
  EXPECT_EQ(Note(scene.roots), kRootsNote);
  EXPECT_EQ(Attribute(scene.roots, "security.capability"), scene.capability);
  EXPECT_EQ(Mode(scene.roots), 0600u);
  struct stat st {};
  EXPECT_EQ(::stat(scene.roots.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(Names(scene.roots.parent_path()), std::set<std::string>{"secret.json"});
}

// No file in `folder` (links aside) is root's or holds root's text, note or
// capability.
void ExpectNothingOfRootsFileIn(const fs::path& folder) {
  for (const std::string& name : Names(folder)) {
    SCOPED_TRACE(name);
    const fs::path path = folder / name;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    if (S_ISLNK(st.st_mode)) continue;
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_FALSE(Holds(path, kRootsText));
    EXPECT_NE(Note(path), kRootsNote);
    EXPECT_EQ(Attribute(path, "security.capability"), "");
  }
}

// Whether the call, an opening, opens for writing (never for a lookup alone)
// a file whose name begins with `name`: by that name, or again through the
// process's own link to a descriptor it holds of it (/proc/self/fd/N).
bool OpensForWriting(const seccomp_data& call, const std::string& name) {
  const auto flags = static_cast<int>(call.args[2]);
  if ((flags & O_PATH) != 0 || (flags & O_ACCMODE) == O_RDONLY) return false;
  fs::path opened(reinterpret_cast<const char*>(call.args[1]));
  if (opened.parent_path() == "/proc/self/fd") {
    std::error_code noLink;
    opened = fs::read_symlink(opened, noLink);
  }
  return opened.filename().string().starts_with(name);
}

// Makes the opening the call asks for: its descriptor, or the negative errno.
long Open(const seccomp_data& call) {
  const int fd = ::openat(static_cast<int>(call.args[0]), reinterpret_cast<const char*>(call.args[1]),
                          static_cast<int>(call.args[2]), static_cast<mode_t>(call.args[3]));
  return fd < 0 ? static_cast<long>(-errno) : static_cast<long>(fd);
}

// The save's first opening for writing of a file whose name begins with
// `name` (OpensForWriting): the file saved, or a new one beside it; or only
// one that creates a file. `swap` runs first, then the opening.
AnsweredCall SwapAtOpening(const std::string& name, bool creating, std::function<void()> swap) {
  return {SYS_openat, -1, 0, [name, creating, swap, done = std::make_shared<bool>(false)](const seccomp_data& call) {
            const auto flags = static_cast<int>(call.args[2]);
            if (!*done && OpensForWriting(call, name) && (!creating || (flags & O_CREAT) != 0)) {
              *done = true;
              swap();
            }
            return Open(call);
          }};
}

// Another user who may rename names in a shared folder swaps the name of
// the document root saves for a link to root's own file, or for another
// file of that user's, once the save has found the document: as the save
// first opens a file for writing (the document, or the new file beside it
// that replaces it), by an exchange of the two names or a rename over the
// document's; or after the save opened the document, as the new file beside
// it is made. The save writes nothing into the file swapped in, copies
// nothing from it (root's attribute and capability), gives nothing its
// owner or mode, and is refused naming the document; nothing changes.
TEST_F(ScoreDocumentSave, ANameSwappedAfterTheSaveFoundItIsRefusedAndNothingChanges) {
  if (!Root()) GTEST_SKIP() << "another user's document in root's folder needs root to make";
  if (!CanAnswerCalls()) GTEST_SKIP() << "calls cannot be answered beside the save here";
  struct Row {
    const char* what;
    bool secondName;  // saved in place; else replaced
    Bait bait;
    bool exchange;  // else a rename over the document's name
    bool whileTheNewFileIsMade;
  } rows[] = {
      {"in place: a link to root's file exchanged for the document", true, Bait::kLinkToRootsFile, true, false},
      {"in place: a link to root's file renamed over the document", true, Bait::kLinkToRootsFile, false, false},
      {"in place: another file exchanged for the document", true, Bait::kAnotherFile, true, false},
      {"replaced: a link to root's file exchanged for the document", false, Bait::kLinkToRootsFile, true, false},
      {"replaced: a link to root's file renamed over the document", false, Bait::kLinkToRootsFile, false, false},
      {"replaced: a link to root's file exchanged as the new file is made", false, Bait::kLinkToRootsFile, true, true},
      {"replaced: another file exchanged as the new file is made", false, Bait::kAnotherFile, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = folder_ / "case";
    fs::create_directories(folder);
    SwapScene scene;
    const std::string cannotRun = MakeSwapScene(folder, row.secondName, row.bait, scene);
    if (!cannotRun.empty()) GTEST_SKIP() << cannotRun;
    std::set<std::string> names = Names(scene.document.parent_path());
    if (!row.exchange) names.erase("bait");
    const std::function<void()> swap = [&] {
      if (row.exchange) {
        (void)::renameat2(AT_FDCWD, scene.bait.c_str(), AT_FDCWD, scene.document.c_str(), RENAME_EXCHANGE);
      } else {
        (void)::rename(scene.bait.c_str(), scene.document.c_str());
      }
    };
    const std::string message = InAChild([&] {
      const AnsweredCall swapping = SwapAtOpening("doc.json", row.whileTheNewFileIsMade, swap);
      return FailCalls({}, {swapping}) ? Save(scene.document.string(), ShortDocument()) : "not made ready";
    });
    EXPECT_EQ(message, scene.document.string() + ": cannot write the file: another file took the name " +
                           scene.document.string() + " while it was being saved; nothing was changed");
    ExpectRootsFileAsItWas(scene);
    ExpectNothingOfRootsFileIn(scene.document.parent_path());
    EXPECT_EQ(Names(scene.document.parent_path()), names);
    if (row.bait == Bait::kLinkToRootsFile) {
      std::error_code noLink;
      EXPECT_EQ(fs::read_symlink(scene.document, noLink), scene.roots) << "the link swapped in";
    } else {
      EXPECT_TRUE(Holds(scene.document, kBaitText)) << "the file swapped in";
      EXPECT_EQ(Note(scene.document), kBaitNote);
      EXPECT_EQ(Attribute(scene.document, "security.capability"), "");
    }
    if (row.exchange) {  // the document, under the bait's name
      EXPECT_TRUE(Holds(scene.bait, kOldText));
      EXPECT_EQ(Note(scene.bait), kDocumentNote);
    }
    if (row.secondName) {
      EXPECT_TRUE(Holds(scene.second, kOldText));
    }
    fs::remove_all(folder);
  }
}

// The same swap raced for real: the other user exchanges the document's
// name and the link to root's file as fast as it can while root saves the
// document again and again, in place and replacing it (on a small tmpfs,
// whose flushes cost nothing, so that the many saves take little time).
// Each save is done or refused (the link found at the name, or another file
// having taken it); root's file never gets the document nor gives its note,
// capability, owner or mode to it, and the other user's files stay that
// user's.
TEST_F(ScoreDocumentSave, ANameSwappedAgainAndAgainWhileRootSavesNeverLeadsTheSaveToAnotherFile) {
  if (!Root()) GTEST_SKIP() << "another user's document in root's folder needs root to make";
  constexpr int kSaves = 150;
  for (const bool secondName : {true, false}) {
    SCOPED_TRACE(secondName ? "in place" : "replaced");
    const fs::path folder = folder_ / "case";
    fs::create_directories(folder);
    {
      const SmallFileSystem disk(folder);
      if (!disk.Error().empty()) GTEST_SKIP() << disk.Error();
      SwapScene scene;
      const std::string cannotRun = MakeSwapScene(folder, secondName, Bait::kLinkToRootsFile, scene);
      if (!cannotRun.empty()) GTEST_SKIP() << cannotRun;
      const fs::path shared = scene.document.parent_path();
      const std::string document = scene.document.string();
      const std::string bait = scene.bait.string();
      const std::string baitMadeAgain = bait + ".new";
      const pid_t swapper = ::fork();
      if (swapper == 0) {
        if (!BecomeAnotherUser() || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) ::_exit(1);
        for (;;) {
          (void)::renameat2(AT_FDCWD, document.c_str(), AT_FDCWD, bait.c_str(), RENAME_EXCHANGE);
          // A save that replaced the document while the link stood at its
          // name replaced the link: it is made again.
          struct stat atDocument {};
          struct stat atBait {};
          if (::lstat(document.c_str(), &atDocument) == 0 && !S_ISLNK(atDocument.st_mode) &&
              ::lstat(bait.c_str(), &atBait) == 0 && !S_ISLNK(atBait.st_mode) &&
              ::symlink(scene.roots.c_str(), baitMadeAgain.c_str()) == 0) {
            (void)::rename(baitMadeAgain.c_str(), bait.c_str());
          }
        }
      }
      std::map<std::string, int> outcomes;
      for (int i = 0; swapper > 0 && i < kSaves; ++i) ++outcomes[Save(document, ShortDocument())];
      if (swapper > 0) {
        ::kill(swapper, SIGKILL);
        ::waitpid(swapper, nullptr, 0);
      }
      ASSERT_GT(swapper, 0) << "no process to swap the names";
      const std::string refused = document + ": cannot write the file: ";
      const std::set<std::string> expected = {
          "",
          refused + "the symbolic link " + document +
              " is not followed: it is in a sticky folder anyone may write, and neither the saving user nor the "
              "folder's owner owns it",
          refused + "another file took the name " + document + " while it was being saved; nothing was changed"};
      for (const auto& [message, times] : outcomes) {
        EXPECT_TRUE(expected.contains(message)) << times << " times: " << message;
      }
      ExpectRootsFileAsItWas(scene);
      ExpectNothingOfRootsFileIn(shared);
      for (const std::string& name : Names(shared)) {  // the other user's document, under one name or two
        SCOPED_TRACE(name);
        EXPECT_TRUE(name == "doc.json" || name == "bait" || name == "second.json") << "nothing left beside them";
        if (fs::is_symlink(fs::symlink_status(shared / name))) continue;
        EXPECT_EQ(Mode(shared / name), 0644u);
        EXPECT_EQ(Note(shared / name), kDocumentNote);
        EXPECT_TRUE(Holds(shared / name, kOldText) || HoldsTheDocument(shared / name));
      }
    }
    fs::remove_all(folder);
  }
}

// Another user's process that makes one swap of names, as that user, when
// asked: Ask() (from any process that holds this, as the saving child does)
// returns once the swap is made. A process never asked ends unasked.
class SwapByAnotherUser {
 public:
  explicit SwapByAnotherUser(const std::function<void()>& swap) {
    if (::pipe(ask_) != 0 || ::pipe(done_) != 0) return;
    process_ = ::fork();
    if (process_ == 0) {
      ::close(ask_[1]);
      ::close(done_[0]);
      if (!BecomeAnotherUser() || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) ::_exit(1);
      char asked = 0;
      if (::read(ask_[0], &asked, 1) == 1) {
        swap();
        (void)::write(done_[1], &asked, 1);
      }
      ::_exit(0);
    }
    ::close(ask_[0]);
    ::close(done_[1]);
  }
  SwapByAnotherUser(const SwapByAnotherUser&) = delete;
  SwapByAnotherUser& operator=(const SwapByAnotherUser&) = delete;
  ~SwapByAnotherUser() {
    ::close(ask_[1]);
    ::close(done_[0]);
    if (process_ > 0) ::waitpid(process_, nullptr, 0);
  }
  bool Ready() const { return process_ > 0; }
  void Ask() const {
    char asked = 1;
    if (::write(ask_[1], &asked, 1) == 1) (void)::read(done_[0], &asked, 1);
  }

 private:
  int ask_[2] = {-1, -1};
  int done_[2] = {-1, -1};
  pid_t process_ = -1;
};

// The daemon user, leading a session of its own with no terminal as a
// daemon does, saves the document it has open (as the host's `save` does)
// as nobody's "doc.json" in a sticky folder anyone may write; the daemon may
// write that file but not read it (nobody:daemon 0620). As the save first
// opens it, nobody swaps in a fifo of its own that the daemon may likewise
// write and not read, which nothing reads: by an exchange of the two names,
// or a rename over the document's. The save never waits on the fifo (a
// save that would is ended by an alarm, and reported so): it is refused
// naming the document, the fifo stays at the name, nobody's document keeps
// its text, owner and mode, and nothing is left beside them.
TEST_F(ScoreDocumentSave, AFifoSwappedInAsTheSaveOpensTheFileNeverHoldsTheSave) {
  if (!Root()) GTEST_SKIP() << "nobody's files and a save by the daemon user need root to make";
  if (!CanAnswerCalls()) GTEST_SKIP() << "calls cannot be answered beside the save here";
  constexpr unsigned kLongestSave = 20;  // seconds; a save is done in far less
  constexpr mode_t kWriteNotRead = 0620;
  const auto nobodysFor = [](const fs::path& path) {
    EXPECT_EQ(::chown(path.c_str(), kNobody, kDaemon), 0) << path;
    EXPECT_EQ(::chmod(path.c_str(), kWriteNotRead), 0) << path;
  };
  const auto expectNobodys = [&](const fs::path& path) {
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_uid, kNobody) << path;
    EXPECT_EQ(st.st_gid, kDaemon) << path;
    EXPECT_EQ(st.st_mode & 07777, kWriteNotRead) << path;
  };
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "the fifo exchanged for the document" : "the fifo renamed over the document");
    const fs::path shared = folder_ / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path document = shared / "doc.json";
    const fs::path fifo = shared / "pipe";
    Write(document, kOldText);
    nobodysFor(document);
    ASSERT_EQ(::mkfifo(fifo.c_str(), kWriteNotRead), 0) << std::strerror(errno);
    nobodysFor(fifo);
    std::set<std::string> names = Names(shared);
    if (!exchange) names.erase("pipe");
    const SwapByAnotherUser nobody([&] {
      if (exchange) {
        (void)::renameat2(AT_FDCWD, fifo.c_str(), AT_FDCWD, document.c_str(), RENAME_EXCHANGE);
      } else {
        (void)::rename(fifo.c_str(), document.c_str());
      }
    });
    ASSERT_TRUE(nobody.Ready()) << "no process to swap the names";
    const std::string message = InAChild([&] {
      if (::setsid() < 0 || !BecomeUser(kDaemon)) return std::string("could not become the daemon");
      try {
        InstallScoreDocument(ShortDocument(), "doc.json");
        const AnsweredCall swapping = SwapAtOpening("doc.json", false, [&] { nobody.Ask(); });
        if (!FailCalls({}, {swapping})) return std::string("not made ready");
        ::alarm(kLongestSave);
        SaveCurrentDocumentFile(document.string());
      } catch (const DocumentError& e) {
        return std::string(e.what());
      }
      return std::string();
    });
    EXPECT_EQ(message, document.string() + ": cannot write the file: another file took the name " +
                           document.string() + " while it was being saved; nothing was changed");
    struct stat atTheName {};
    ASSERT_EQ(::lstat(document.c_str(), &atTheName), 0);
    EXPECT_TRUE(S_ISFIFO(atTheName.st_mode)) << "the fifo swapped in stays at the name";
    expectNobodys(document);
    if (exchange) {  // the document, under the fifo's name
      EXPECT_TRUE(Holds(fifo, kOldText));
      expectNobodys(fifo);
    }
    EXPECT_EQ(Names(shared), names) << "nothing left beside them";
    fs::remove_all(shared);
  }
}

// A fifo nobody writes renamed over the document's name as the reading
// opens the document (by its name, or again through the descriptor the
// walk holds): the reading opens the file the walk found and checked, never
// the fifo now at the name (a reading that would wait on it is ended by an
// alarm, and reported so), and reads the document; the fifo stays.
TEST_F(ScoreDocumentSave, AFifoSwappedInAsTheReadingOpensTheFileIsNeverOpened) {
  if (!CanAnswerCalls()) GTEST_SKIP() << "calls cannot be answered beside the reading here";
  constexpr unsigned kLongestReading = 20;  // seconds; a reading is done in far less
  const fs::path document = folder_ / "doc.json";
  const fs::path fifo = folder_ / "pipe";
  Write(document, WriteScoreDocument(ShortDocument()));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
  const auto opensForReading = [](const seccomp_data& call) {
    const auto flags = static_cast<int>(call.args[2]);
    if ((flags & O_PATH) != 0 || (flags & O_ACCMODE) != O_RDONLY) return false;
    fs::path opened(reinterpret_cast<const char*>(call.args[1]));
    if (opened.parent_path() == "/proc/self/fd") {
      std::error_code noLink;
      opened = fs::read_symlink(opened, noLink);
    }
    return opened.filename() == "doc.json";
  };
  const std::string title = InAChild([&] {
    const AnsweredCall swapping{SYS_openat, -1, 0, [&, done = std::make_shared<bool>(false)](const seccomp_data& call) {
                                  if (!*done && opensForReading(call)) {
                                    *done = true;
                                    (void)::rename(fifo.c_str(), document.c_str());
                                  }
                                  return Open(call);
                                }};
    if (!FailCalls({}, {swapping})) return std::string("not made ready");
    ::alarm(kLongestReading);
    try {
      return LoadScoreDocumentFile(document.string()).title;
    } catch (const DocumentError& e) {
      return std::string(e.what());
    }
  });
  EXPECT_EQ(title, "Solo");
  struct stat atTheName {};
  ASSERT_EQ(::lstat(document.c_str(), &atTheName), 0);
  EXPECT_TRUE(S_ISFIFO(atTheName.st_mode)) << "the fifo swapped in stays at the name";
  EXPECT_EQ(Names(folder_), std::set<std::string>{"doc.json"});
}

// Each way a save goes: a new file, a file replaced, and the three that
// rewrite the file where it is. prepare() makes the folder and its files,
// "score.json" holding kOldText under every name in `names`.
struct SavePath {
  const char* what;
  const char* saveAs = "score.json";
  bool inPlace = false;
  bool withoutRootsRights = false;  // saved as nobody when the tests run as root
  bool needsRoot = false;           // to give the file to another user
  bool byTheOwner = true;           // saved by the file's owner or root, who may set its mode and times
  bool folderWritable = true;
  std::vector<const char*> names = {"score.json"};
  std::function<void(const fs::path& folder)> prepare;
};

const std::vector<SavePath>& SavePaths() {
  static const std::vector<SavePath> paths = {
      {.what = "a new file", .saveAs = "new.json", .names = {}, .prepare = [](const fs::path&) {}},
      {.what = "a file replaced", .prepare = [](const fs::path& f) { Write(f / "score.json", kOldText); }},
      {.what = "a file with a second name",
       .inPlace = true,
       .names = {"score.json", "other.json"},
       .prepare =
           [](const fs::path& f) {
             Write(f / "score.json", kOldText);
             fs::create_hard_link(f / "score.json", f / "other.json");
           }},
      {.what = "the saving user's file with a second name",
       .inPlace = true,
       .withoutRootsRights = true,
       .needsRoot = true,
       .names = {"score.json", "other.json"},
       .prepare =
           [](const fs::path& f) {
             Write(f / "score.json", kOldText);
             fs::create_hard_link(f / "score.json", f / "other.json");
             GiveToTheSavingUser(f / "score.json");
             GiveToTheSavingUser(f);
           }},
      {.what = "a file whose owner the user cannot give back",
       .inPlace = true,
       .withoutRootsRights = true,
       .needsRoot = true,
       .byTheOwner = false,
       .prepare =
           [](const fs::path& f) {
             Write(f / "score.json", kOldText);
             // Its group the saving user's, who may write it as one of the group.
             EXPECT_EQ(::chown((f / "score.json").c_str(), static_cast<uid_t>(-1), kNobody), 0);
             fs::permissions(f / "score.json", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                                   ~fs::perms::others_exec);
             fs::permissions(f, fs::perms::all);
           }},
      {.what = "a file in a folder the user may not write",
       .inPlace = true,
       .withoutRootsRights = true,
       .folderWritable = false,
       .prepare =
           [](const fs::path& f) {
             Write(f / "score.json", kOldText);
             GiveToTheSavingUser(f / "score.json");
             GiveToTheSavingUser(f);
             fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
           }},
  };
  return paths;
}

// A time long past, which no write gives a file.
constexpr timespec kLongAgo = {1'000'000'000, 123'456'789};

timespec ModificationTime(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtim : timespec{};
}

// What a failed save leaves beside its message, where that is not the file
// as it was before the save.
struct Left {
  // The file no longer holds its old text, which could not be put back for
  // this reason: the message says so and names the file that keeps it,
  // beside the file (`keptBeside`) or in the temporary folder.
  const char* putBackReason = nullptr;
  bool keptBeside = false;
  // The put-back failed (for `putBackReason`) and the file could not be
  // read again, for this reason, to check what it holds: the message says
  // so, and names the file that keeps the old text.
  const char* unreadReason = nullptr;
  // Another program wrote into the file while the save ran, leaving this
  // text: the file keeps it, and no longer the old text's modification time.
  std::optional<std::string_view> othersText = std::nullopt;
  // The modification time stays also where the user may not set it (no
  // write nor cut touched the file).
  bool timeKept = false;
};

// Saves over the path's file in `folder`, in a child process that
// `inTheChild` makes ready, and checks that the save failed for `reason`
// (the whole message), that every name of the file holds the text it held
// with its permission bits, its file capability and, where the user may set
// it, its modification time, and that the folder holds what it held, as
// does the temporary folder (a folder "temporary" beside `folder`, which the
// child process is given as its TMPDIR). `left` tells where the file is
// left otherwise.
void ExpectTheFileAsItWas(const SavePath& path, const fs::path& folder, const std::function<bool()>& inTheChild,
                          const std::string& reason, const Left& left = {}) {
  const fs::path temporary = folder.parent_path() / "temporary";
  fs::create_directories(temporary);
  fs::permissions(temporary, fs::perms::all | fs::perms::sticky_bit);  // as /tmp: anyone may make files in it
  const std::set<std::string> before = Names(folder);
  const std::set<std::string> temporaryBefore = Names(temporary);
  std::vector<mode_t> modes;
  std::vector<std::string> texts;
  std::vector<std::string> capabilities;
  for (const char* name : path.names) {
    const timespec times[2] = {{0, UTIME_OMIT}, kLongAgo};
    EXPECT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), times, 0), 0) << name;
    modes.push_back(Mode(folder / name));
    texts.push_back(Text(folder / name));
    capabilities.push_back(Attribute(folder / name, "security.capability"));
  }
  const std::string target = (folder / path.saveAs).string();
  const std::string oldText = Text(target);
  const std::string message = InAChild([&] {
    if (path.withoutRootsRights && !BecomeAnotherUser()) return std::string("could not become nobody");
    if (::setenv("TMPDIR", temporary.c_str(), 1) != 0) return std::string("no TMPDIR");
    return inTheChild() ? Save(target) : "not made ready";
  });
  const std::string failed = target + ": cannot write the file: " + reason;
  if (left.putBackReason) {
    const std::string expected =
        failed +
        (left.unreadReason ? std::string("; putting its old text back failed (") + left.putBackReason +
                                 ") and the file could not be read again to check it (" + left.unreadReason +
                                 "); its old text is kept in "
                           : std::string("; its old text could not be put back (") + left.putBackReason +
                                 ") and is kept in ");
    ASSERT_EQ(message.substr(0, expected.size()), expected);
    const fs::path kept = message.substr(expected.size());
    EXPECT_EQ(kept.parent_path(), left.keptBeside ? folder : temporary);
    EXPECT_EQ(kept.filename().string().substr(0, 16), "score.json.kept-");
    EXPECT_TRUE(Holds(kept, oldText));
    fs::remove(kept);
  } else {
    EXPECT_EQ(message, failed);
  }
  for (std::size_t i = 0; i < path.names.size(); ++i) {
    const fs::path name = folder / path.names[i];
    SCOPED_TRACE(name.filename());
    EXPECT_EQ(Mode(name), modes[i]) << std::oct << Mode(name) << " for " << modes[i];
    EXPECT_EQ(Attribute(name, "security.capability"), capabilities[i]) << "the file capability";
    const timespec time = ModificationTime(name);
    const bool longAgo = time.tv_sec == kLongAgo.tv_sec && time.tv_nsec == kLongAgo.tv_nsec;
    if (left.unreadReason) {
      // As the disk left it, which the message does not deny.
      EXPECT_TRUE(Holds(name, texts[i]));
    } else if (left.putBackReason) {
      EXPECT_FALSE(Holds(name, texts[i])) << "the message says it does not";
    } else if (left.othersText) {
      EXPECT_TRUE(Holds(name, *left.othersText)) << "the other program's text";
      EXPECT_FALSE(longAgo) << "the time of the old text, which the file no longer holds";
    } else {
      EXPECT_TRUE(Holds(name, texts[i]));
      if (path.byTheOwner || left.timeKept) {
        EXPECT_TRUE(longAgo) << "modified at " << time.tv_sec << "." << time.tv_nsec;
      }
    }
  }
  EXPECT_EQ(Names(folder), before);
  EXPECT_EQ(Names(temporary), temporaryBefore);
}

// Runs `test` on every path in a folder of its own, and skips the test at its
// end naming the paths that need root when it runs as another user.
void OnEveryPath(const fs::path& parent, const std::function<bool(const SavePath&)>& applies,
                 const std::function<void(const SavePath& path, const fs::path& folder)>& test) {
  std::vector<std::string> skipped;
  for (const SavePath& path : SavePaths()) {
    if (!applies(path)) continue;
    SCOPED_TRACE(path.what);
    if (path.needsRoot && !Root()) {
      skipped.push_back(path.what);
      continue;
    }
    const fs::path folder = parent / "case";
    fs::create_directories(folder);
    test(path, folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
  }
  if (!skipped.empty()) {
    GTEST_SKIP() << "need root to give a file to another user: " << ::testing::PrintToString(skipped);
  }
}

bool EveryPath(const SavePath&) { return true; }

// The paths that save over a file that is there.
bool OverAFile(const SavePath& path) { return !path.names.empty(); }

// How long a program that holds a lease on the document takes to give it
// up once the system asks it to.
constexpr std::chrono::milliseconds kGivingUp{200};

// A process of the file's owner (root may lease any file, another user only
// their own) that holds a read lease on it, as a desktop indexer or a file
// server does, and gives it up kGivingUp after the system asks it to (the
// signal of a lease to break, SIGIO), then ends; `whenAsked`, where given,
// runs in it as it is asked, before it gives the file up. One never asked
// ends when GaveUp() is called, or with the test.
class LeaseHolder {
 public:
  explicit LeaseHolder(const fs::path& file, const std::function<void()>& whenAsked = {}) {
    int ready[2];
    int stop[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(stop) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    process_ = ::fork();
    if (process_ == 0) {
      ::close(ready[0]);
      ::close(stop[1]);
      ::_exit(Hold(file, whenAsked, ready[1], stop[0]));
    }
    ::close(ready[1]);
    ::close(stop[0]);
    stop_ = stop[1];
    char held = 0;
    holds_ = process_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
    ::close(ready[0]);
  }
  LeaseHolder(const LeaseHolder&) = delete;
  LeaseHolder& operator=(const LeaseHolder&) = delete;
  ~LeaseHolder() { (void)GaveUp(); }
  // Whether it holds the lease (a file system may take none).
  bool Holds() const { return holds_; }
  // Waits for its end: whether the system asked it for the file and it
  // gave the lease up.
  bool GaveUp() {
    if (stop_ >= 0) ::close(std::exchange(stop_, -1));
    if (process_ <= 0) return false;
    int status = 0;
    ::waitpid(std::exchange(process_, -1), &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  // In the holding process: 0 once it gave up the lease it was asked for.
  static int Hold(const fs::path& file, const std::function<void()>& whenAsked, int ready, int stop) {
    sigset_t breaking;
    ::sigemptyset(&breaking);
    ::sigaddset(&breaking, SIGIO);
    struct stat st {};
    if (::sigprocmask(SIG_BLOCK, &breaking, nullptr) != 0 || ::stat(file.c_str(), &st) != 0) return 1;
    if (Root() && st.st_uid != 0 && !BecomeUser(st.st_uid)) return 1;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return 1;  // after the change of user, which clears it
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const int asked = ::signalfd(-1, &breaking, SFD_CLOEXEC);
    const char held = fd >= 0 && asked >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 1 : 0;
    if (::write(ready, &held, 1) != 1 || held == 0) return 1;
    pollfd waits[] = {{asked, POLLIN, 0}, {stop, POLLIN, 0}};
    if (::poll(waits, std::size(waits), -1) <= 0 || (waits[0].revents & POLLIN) == 0) return 2;  // never asked
    if (whenAsked) whenAsked();
    std::this_thread::sleep_for(kGivingUp);
    return ::fcntl(fd, F_SETLEASE, F_UNLCK) == 0 ? 0 : 1;
  }

  int stop_ = -1;  // closed to end a holder never asked
  pid_t process_ = -1;
  bool holds_ = false;
};

// In a child process: a signal the process handles, without having the
// calls it interrupts made again, every 20 ms, as a program's timer may.
bool InterruptEvery20ms() {
  struct sigaction handled {};
  handled.sa_handler = [](int) {};
  constexpr itimerval kEvery20ms = {{0, 20'000}, {0, 20'000}};
  return ::sigaction(SIGALRM, &handled, nullptr) == 0 && ::setitimer(ITIMER_REAL, &kEvery20ms, nullptr) == 0;
}

// Saves the document open in the host (the tests' short one, opened from
// `path`) as the host's `save` does: the error's text, empty when saved.
std::string SaveTheOpenDocument(const fs::path& path) {
  try {
    InstallScoreDocument(ShortDocument(), path.string());
    SaveCurrentDocumentFile(path.string());
  } catch (const DocumentError& e) {
    return e.what();
  }
  return "";
}

// A program of the user's holds a lease on the file and gives it up a
// moment after the save asks for the file: the save waits for it and saves,
// on every path, by root and by another user, twice (the second time with
// the wait interrupted by a signal the saving program handles). The holder
// was asked and gave the file up; every name of the file holds the document
// with its owner, group and permission bits, and nothing is left beside it.
TEST_F(ScoreDocumentSave, ASaveWaitsForAnotherProgramToGiveUpTheFile) {
  OnEveryPath(folder_, OverAFile, [&](const SavePath& path, const fs::path& folder) {
    path.prepare(folder);
    const fs::path file = folder / path.saveAs;
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::set<std::string> names = Names(folder);
    for (const bool interrupted : {false, true}) {
      SCOPED_TRACE(interrupted ? "the wait interrupted by a signal" : "the wait left alone");
      LeaseHolder holder(file);
      if (!holder.Holds()) GTEST_SKIP() << "no lease can be held on a file here";
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(InAChild([&] {
                  if (path.withoutRootsRights && !BecomeAnotherUser()) return std::string("could not become nobody");
                  if (interrupted && !InterruptEvery20ms()) return std::string("no timer");
                  return SaveTheOpenDocument(file);
                }),
                "");
      EXPECT_GE(std::chrono::steady_clock::now() - start, kGivingUp) << "the save waited";
      EXPECT_TRUE(holder.GaveUp()) << "the holder was asked for the file and gave it up";
      for (const char* name : path.names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(HoldsTheDocument(folder / name));
        struct stat after {};
        ASSERT_EQ(::stat((folder / name).c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
      }
      EXPECT_EQ(Names(folder), names);
    }
  });
}

// A program of the user's holds a lease on the file, and while the save
// waits for it to give the file up, the file is renamed away and nothing
// takes its name: the save says so, in its own words, and changes nothing:
// the file keeps its text under its new name, and nothing is left beside it.
TEST_F(ScoreDocumentSave, AFileRenamedAwayWhileTheSaveWaitsIsSaidSoAndNothingChanges) {
  const fs::path file = folder_ / "score.json";
  const fs::path moved = folder_ / "moved.json";
  Write(file, kOldText);
  LeaseHolder holder(file, [&] { fs::rename(file, moved); });
  if (!holder.Holds()) GTEST_SKIP() << "no lease can be held on a file here";
  EXPECT_EQ(InAChild([&] { return SaveTheOpenDocument(file); }),
            file.string() + ": cannot write the file: the file " + file.string() +
                " was renamed or removed while it was being saved; nothing was changed");
  EXPECT_TRUE(holder.GaveUp()) << "the holder was asked for the file and gave it up";
  EXPECT_TRUE(Holds(moved, kOldText));
  EXPECT_EQ(Names(folder_), std::set<std::string>{"moved.json"});
}

// The opening of a file for writing answered as by a file system whose
// server says another program holds the file (EAGAIN), where the system
// itself would have waited for it.
AnsweredCall HeldByAnotherProgram(const std::string& name) {
  return {SYS_openat, -1, 0, [name](const seccomp_data& call) {
            return OpensForWriting(call, name) ? static_cast<long>(-EWOULDBLOCK) : Open(call);
          }};
}

// Where another program will not give the file up, the save says so on
// every path, and changes nothing.
TEST_F(ScoreDocumentSave, AFileAnotherProgramWillNotGiveUpIsLeftAsItWas) {
  if (!CanAnswerCalls()) GTEST_SKIP() << "calls cannot be answered beside the save here";
  OnEveryPath(folder_, OverAFile, [](const SavePath& path, const fs::path& folder) {
    path.prepare(folder);
    const std::string file = (folder / path.saveAs).string();
    ExpectTheFileAsItWas(
        path, folder, [] { return FailCalls({}, {HeldByAnotherProgram("score.json")}); },
        "another program holds the file " + file + " and would not give it up; nothing was changed");
  });
}

// A disk without room for the new text, which frees what it could not
// reserve: the file and every other name of it keep their old text, their
// permission bits (setuid and setgid, which a write or a cut takes from a
// file, among them), their file capability (which a write or a cut takes
// too) and their modification time, whoever saves, and no temporary is left.
// The file's owner (or root) saves a file of each mode; another user saves
// a file others may write and a 2775 file of the user's group.
TEST_F(ScoreDocumentSave, OnAFullFileSystemEveryPathLeavesTheFileAsItWas) {
  if (!Root()) GTEST_SKIP() << "mounting a file system needs root";
  ASSERT_GT(WriteScoreDocument(Document()).size(), kPage) << "more than the old text's page";
  for (const mode_t mode : {0644, 04755, 02775}) {
    SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode);
    OnEveryPath(
        folder_, [&](const SavePath& path) { return path.byTheOwner || mode != 04755; },
        [&](const SavePath& path, const fs::path& folder) {
          const SmallFileSystem small(folder);
          if (!small.Error().empty()) GTEST_SKIP() << small.Error();
          path.prepare(folder);
          if (!path.names.empty()) {
            if (path.byTheOwner || mode == 02775) {
              ASSERT_EQ(::chmod((folder / path.saveAs).c_str(), mode), 0);
            }
            const std::string noCapability = GiveACapability(folder / path.saveAs);
            if (!noCapability.empty()) GTEST_SKIP() << noCapability;
          }
          small.Fill("filler");
          ExpectTheFileAsItWas(path, folder, [] { return true; }, "No space left on device", {.timeKept = true});
        });
  }
}

// A process whose files may not grow past a limit (`ulimit -f`): the save
// fails with the system's reason before anything is written, instead of the
// process being ended by SIGXFSZ, and leaves the file as it was.
TEST_F(ScoreDocumentSave, UnderAFileSizeLimitEveryPathLeavesTheFileAsItWas) {
  ASSERT_GT(WriteScoreDocument(Document()).size(), kFileSizeLimit);
  OnEveryPath(folder_, EveryPath, [](const SavePath& path, const fs::path& folder) {
    path.prepare(folder);
    ExpectTheFileAsItWas(path, folder, LimitTheFileSize, "File too large");
  });
}

// The old text of a file saved in place, beyond kOldText: longer than the
// document, or 11 KiB with an 8 KiB hole after its first KiB.
enum class OldText { kShort, kLong, kSparse };
constexpr std::size_t kHoleStart = 1024;
constexpr std::size_t kHoleEnd = 9 * 1024;
constexpr std::size_t kSparseLength = 11 * 1024;
constexpr std::size_t kLittleRoom = 4096;  // bytes a nearly full disk has left

// Gives the file (under all its names) that old text.
void GiveOldText(const fs::path& file, OldText old) {
  if (old == OldText::kShort) return;
  const std::size_t documentSize = WriteScoreDocument(Document()).size();
  std::string text;
  while (text.size() <= documentSize) text += kOldText;
  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  if (old == OldText::kLong) {
    EXPECT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  } else {  // its hole never written
    EXPECT_EQ(::pwrite(fd, text.data(), kHoleStart, 0), static_cast<ssize_t>(kHoleStart));
    EXPECT_EQ(::pwrite(fd, text.data(), kSparseLength - kHoleEnd, kHoleEnd),
              static_cast<ssize_t>(kSparseLength - kHoleEnd));
  }
  ::close(fd);
}

// The disk a sparse old file lies on, nearly full: its hole takes
// kLittleRoom bytes, and a write that reaches a byte past them is cut short
// there, or fails with no room where it starts there.
long WriteOnANearlyFullDisk(const seccomp_data& call) {
  constexpr std::size_t kFull = kHoleStart + kLittleRoom;
  const auto fd = static_cast<int>(call.args[0]);
  const auto* data = reinterpret_cast<const char*>(call.args[1]);
  auto size = static_cast<std::size_t>(call.args[2]);
  const auto at = static_cast<std::size_t>(call.args[3]);
  if (at >= kFull && at < kHoleEnd) return -ENOSPC;
  if (at < kFull) size = std::min(size, kFull - at);
  const ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(at));
  return written < 0 ? -errno : written;
}

std::uint64_t FreeBlocks(const fs::path& folder) {
  struct statvfs disk {};
  return ::statvfs(folder.c_str(), &disk) == 0 ? disk.f_bfree : 0;
}

// Room a refused reservation takes past the file's end before the disk runs
// out, as ext4 may.
constexpr std::size_t kRoomTaken = 64 * 1024;

// The bytes of the disk the file takes beyond its length (what a refused
// reservation took past its end, and the rest of its last block).
std::size_t RoomPastTheEnd(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  const auto taken = static_cast<std::size_t>(st.st_blocks) * 512;
  return taken > static_cast<std::size_t>(st.st_size) ? taken - static_cast<std::size_t>(st.st_size) : 0;
}

// The save's reservation (fallocate), during which another program writes
// `text` into the file, after what it holds (`append`) or over it, and
// which the disk then refuses, having taken kRoomTaken bytes past the
// file's end.
AnsweredCall AnotherProgramWritesWhileTheRoomIsReserved(const fs::path& file, std::string text, bool append) {
  return {SYS_fallocate, -1, 0, [file, text = std::move(text), append](const seccomp_data& call) {
            const int others = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC));
            if (others < 0 || ::write(others, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
              return static_cast<long>(-EIO);  // the row fails: the file is not the other program's
            }
            ::close(others);
            const auto fd = static_cast<int>(call.args[0]);
            struct stat st {};
            if (::fstat(fd, &st) == 0) {
              (void)::fallocate(fd, FALLOC_FL_KEEP_SIZE, st.st_size, static_cast<off_t>(kRoomTaken));
            }
            return static_cast<long>(-ENOSPC);
          }};
}

// A file rewritten where it is, on a file system that cannot reserve room,
// whose write then fails (calls failed on purpose). A write that changed no
// byte of the file leaves it as it was, also where another program changed
// it since the save read it. One that did puts the old text back, also over
// a new text written whole; a put-back that fails but leaves the file
// holding its old text (a cut to the length it has; zeros into a hole the
// full disk cannot fill, which reads as zeros) counts as done. Where the
// file does not hold its old text, or cannot be read again to check it,
// the old text is kept in a new file that the message names: beside the
// file, or in the temporary folder where it cannot be made or written there
// (a folder the user may not write, a full disk). A refused reservation
// that took room past the file's end frees it by a cut that keeps what
// another program wrote meanwhile, longer than the old text or over it.
// Loop-mounted disks with little room: ext2, which cannot reserve room, and
// ext4, whose refused reservation keeps what it took until the file is cut;
// both hold what they held after a remount.
TEST_F(ScoreDocumentSave, AWriteInPlaceThatFailsPutsTheOldTextBackOrKeepsItElsewhere) {
  if (!CanFailCalls()) GTEST_SKIP() << "calls cannot be made to fail here";
  const std::size_t size = WriteScoreDocument(Document()).size();
  const std::size_t oldSize = std::strlen(kOldText);
  ASSERT_GT(size, kHoleStart + 2 * kLittleRoom) << "a document the nearly full disk cannot take";
  const FailedCall noReservation{SYS_fallocate, EOPNOTSUPP};
  // What another program writes into the file while the save runs: 20 KiB
  // after the old text, or a text longer than the old one over it.
  const std::string appended(20 * 1024, 'a');
  const std::string oldAndAppended = kOldText + appended;
  std::string longer;
  while (longer.size() < 30 * 1024) longer += kOthersText;
  enum class Disk { kAny, kFullTmpfs, kExt2WithLittleRoom, kExt4WithLittleRoom };
  struct Row {
    const char* what;
    std::vector<FailedCall> calls = {};
    Disk disk = Disk::kAny;
    const char* reason;
    const char* putBackReason = nullptr;  // null: the file holds its old text
    const char* unreadReason = nullptr;   // the file could not be read again after a failed put-back
    OldText old = OldText::kShort;
    // Calls answered beside the save, given the file's path.
    std::function<std::vector<AnsweredCall>(const fs::path& file)> answered = {};
    std::optional<std::string_view> othersText = std::nullopt;  // which an answer wrote, and the file keeps
    bool roomKept = false;   // the disk has the room it had
    bool roomFreed = false;  // the file takes no room past its end that the reservation took
  } rows[] = {
      {.what = "no room for the new text",
       .calls = {noReservation, {SYS_pwrite64, ENOSPC, 2, size}},
       .reason = "No space left on device"},
      {.what = "no room from the first byte on (a full disk that reserves nothing)",
       .calls = {noReservation, {SYS_pwrite64, ENOSPC}},
       .reason = "No space left on device"},
      {.what = "the disk failing every write in place",
       .calls = {noReservation, {SYS_pwrite64, EIO}},
       .reason = "Input/output error"},
      {.what = "the new text written, the disk failing after",
       .calls = {noReservation, {SYS_ftruncate, EIO, 1, size}},
       .reason = "Input/output error"},
      {.what = "the new text written, the old one not cut back to its length",
       .calls = {noReservation, {SYS_ftruncate, EIO, 1, size}, {SYS_ftruncate, EIO, 1, oldSize}},
       .reason = "Input/output error",
       .putBackReason = "Input/output error"},
      {.what = "a page of the new text written on a full disk, the old one not cut back to its length",
       .calls = {noReservation, {SYS_ftruncate, EIO, 1, oldSize}},
       .disk = Disk::kFullTmpfs,
       .reason = "No space left on device",
       .putBackReason = "Input/output error"},
      {.what = "every cut failing, over an old text longer than the new",
       .calls = {noReservation, {SYS_ftruncate, EIO}},
       .reason = "Input/output error",
       .old = OldText::kLong},
      {.what = "a sparse old file whose hole the nearly full disk fills only in part",
       .calls = {noReservation},
       .reason = "No space left on device",
       .old = OldText::kSparse,
       .answered = [](const fs::path&) -> std::vector<AnsweredCall> {
         return {{SYS_pwrite64, -1, 0, WriteOnANearlyFullDisk}};
       }},
      {.what = "a sparse old file on a nearly full ext2",
       .disk = Disk::kExt2WithLittleRoom,
       .reason = "No space left on device",
       .old = OldText::kSparse},
      {.what = "the first write failing with no byte written, after another program changed the file",
       .calls = {noReservation},
       .reason = "No space left on device",
       .answered =
           [size](const fs::path& file) -> std::vector<AnsweredCall> {
             return {{SYS_pwrite64, 2, size, [file](const seccomp_data&) {
                        Write(file, std::string(kOthersText));
                        return static_cast<long>(-ENOSPC);
                      }}};
           },
       .othersText = kOthersText},
      {.what = "a reservation a nearly full ext4 refuses after taking some room",
       .disk = Disk::kExt4WithLittleRoom,
       .reason = "No space left on device",
       .roomKept = true},
      {.what = "another program appending to the file before a refused reservation",
       .reason = "No space left on device",
       .answered = [&](const fs::path& file) -> std::vector<AnsweredCall> {
         return {AnotherProgramWritesWhileTheRoomIsReserved(file, appended, true)};
       },
       .othersText = oldAndAppended,
       .roomFreed = true},
      {.what = "another program rewriting the file with a longer text before a refused reservation",
       .reason = "No space left on device",
       .answered = [&](const fs::path& file) -> std::vector<AnsweredCall> {
         return {AnotherProgramWritesWhileTheRoomIsReserved(file, longer, false)};
       },
       .othersText = longer,
       .roomFreed = true},
      {.what = "the old text written back, its cut failing, and the file unreadable after",
       .calls = {noReservation},
       .reason = "Input/output error",
       .putBackReason = "Input/output error",
       .unreadReason = "Input/output error",
       .answered = [oldSize](const fs::path&) -> std::vector<AnsweredCall> {
         // The disk cuts the file back to its old text, reports it failed,
         // and fails every reading after; it fails the new text's cut.
         const auto cutBack = std::make_shared<bool>(false);
         return {{SYS_ftruncate, -1, 0,
                  [oldSize, cutBack](const seccomp_data& call) {
                    if (call.args[1] == oldSize && ::ftruncate(static_cast<int>(call.args[0]), oldSize) == 0) {
                      *cutBack = true;
                    }
                    return static_cast<long>(-EIO);
                  }},
                 {SYS_pread64, -1, 0, [cutBack](const seccomp_data& call) {
                    if (*cutBack) return static_cast<long>(-EIO);
                    const ssize_t read = ::pread(static_cast<int>(call.args[0]), reinterpret_cast<void*>(call.args[1]),
                                                 call.args[2], static_cast<off_t>(call.args[3]));
                    return read < 0 ? static_cast<long>(-errno) : static_cast<long>(read);
                  }}};
       }},
  };
  std::vector<std::string> notRun;
  const bool canAnswerCalls = CanAnswerCalls();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.disk != Disk::kAny && !Root()) {
      notRun.push_back(std::string(row.what) + " (mounting a file system needs root)");
      continue;
    }
    if (row.answered && !canAnswerCalls) {
      notRun.push_back(std::string(row.what) + " (calls cannot be answered beside the save here)");
      continue;
    }
    std::string cannotMount;
    OnEveryPath(
        folder_, [](const SavePath& path) { return path.inPlace; },
        [&](const SavePath& path, const fs::path& folder) {
          std::optional<SmallFileSystem> disk;
          if (row.disk == Disk::kFullTmpfs) disk.emplace(folder);
          if (row.disk == Disk::kExt2WithLittleRoom) disk.emplace(folder, "ext2");
          if (row.disk == Disk::kExt4WithLittleRoom) disk.emplace(folder, "ext4");
          if (disk && !disk->Error().empty()) {
            cannotMount = disk->Error();
            return;
          }
          path.prepare(folder);
          const fs::path file = folder / path.saveAs;
          GiveOldText(file, row.old);
          if (disk) disk->Fill("filler", row.disk == Disk::kFullTmpfs ? 0 : kLittleRoom);
          const std::string oldText = Text(file);
          const std::uint64_t room = FreeBlocks(folder);
          const std::vector<AnsweredCall> answered = row.answered ? row.answered(file) : std::vector<AnsweredCall>{};
          ExpectTheFileAsItWas(path, folder, [&] { return FailCalls(row.calls, answered); }, row.reason,
                               {.putBackReason = row.putBackReason,
                                .keptBeside = path.folderWritable && !disk,
                                .unreadReason = row.unreadReason,
                                .othersText = row.othersText});
          if (row.roomKept) {
            EXPECT_EQ(FreeBlocks(folder), room) << "blocks of 1 KiB free";
          }
          if (row.roomFreed) {
            EXPECT_LT(RoomPastTheEnd(file), kRoomTaken) << "bytes taken past the file's end";
          }
          if (disk && row.disk != Disk::kFullTmpfs) {
            ASSERT_EQ(disk->Remount(), "");
            EXPECT_TRUE(Holds(file, oldText)) << "after a remount";
          }
        });
    if (!cannotMount.empty()) notRun.push_back(std::string(row.what) + " (" + cannotMount + ")");
  }
  if (!notRun.empty()) GTEST_SKIP() << "not run here: " << ::testing::PrintToString(notRun);
}

// The disk reporting an error when the save closes a file it wrote: the
// file saved, or a new file beside it (a name beginning with the file's).
// The file is closed all the same, as the system closes it whatever it
// reports.
AnsweredCall ClosingAWrittenFileFails(const fs::path& file) {
  return {SYS_close, -1, 0, [file](const seccomp_data& call) {
            const auto fd = static_cast<int>(call.args[0]);
            const int flags = ::fcntl(fd, F_GETFL);
            char name[PATH_MAX];
            const ssize_t size = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
            const bool written = flags >= 0 && (flags & O_PATH) == 0 && (flags & O_ACCMODE) != O_RDONLY;
            const bool fails = written && size > 0 &&
                               std::string_view(name, static_cast<std::size_t>(size)).starts_with(file.string());
            if (::close(fd) != 0) return static_cast<long>(-errno);
            return fails ? static_cast<long>(-EIO) : 0L;
          }};
}

// A close that reports an error after the text reached the disk (its
// flush succeeded): a file rewritten in place holds the new text, so the
// save is done, under every name of the file; a new file beside the file,
// which has not taken its place yet, is removed and the save fails with the
// system's reason, the file as it was.
TEST_F(ScoreDocumentSave, ACloseThatFailsAfterTheFlushSavesInPlaceAndReplacesNothing) {
  if (!CanAnswerCalls()) GTEST_SKIP() << "calls cannot be answered beside the save here";
  OnEveryPath(folder_, EveryPath, [&](const SavePath& path, const fs::path& folder) {
    path.prepare(folder);
    const fs::path file = folder / path.saveAs;
    const auto closing = [file] { return FailCalls({}, {ClosingAWrittenFileFails(file)}); };
    if (!path.inPlace) {
      ExpectTheFileAsItWas(path, folder, closing, "Input/output error");
      return;
    }
    const ino_t before = Inode(file);
    const std::set<std::string> names = Names(folder);
    EXPECT_EQ(InAChild([&] {
                if (path.withoutRootsRights && !BecomeAnotherUser()) return std::string("could not become nobody");
                return closing() ? Save(file.string()) : "not made ready";
              }),
              "");
    for (const char* name : path.names) EXPECT_TRUE(HoldsTheDocument(folder / name)) << name;
    EXPECT_EQ(Inode(file), before) << "rewritten where it is";
    EXPECT_EQ(Names(folder), names);
  });
}

}  // namespace
}  // namespace scoredoc
