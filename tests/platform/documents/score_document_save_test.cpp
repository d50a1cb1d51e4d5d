// Saving a score document over the user's file loses nothing of the user's:
// links are followed, permissions and other files kept, a file the user may
// not write refused, and every failure names the system's reason and leaves
// the file as it was.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "score_document.h"

namespace scoredoc {
namespace {

namespace fs = std::filesystem;

const char* const kSolo = R"({
  "quodeckScore": 1,
  "title": "Solo",
  "measures": [{"time": "4/4"}],
  "staves": [{"staff": 1, "name": "Flute", "clef": "treble"}],
  "music": [{"staff": 1, "measures": "c5/h e5/h"}]
})";

constexpr uid_t kNobody = 65534;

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

// Saves the document at `path`; the error's text, empty when it was saved.
std::string Save(const std::string& path) {
  try {
    SaveScoreDocumentFile(ReadScoreDocument(kSolo, "solo.json"), path);
  } catch (const DocumentError& e) {
    return e.what();
  }
  return "";
}

// Saves as a user without the rights of the files' owner: in a child
// process as nobody when the tests run as root (who may write anything), in
// this process as anyone else. The error's text, empty when saved.
std::string SaveAsAnotherUser(const std::string& path) {
  if (::geteuid() != 0) return Save(path);
  int pipe[2];
  if (::pipe(pipe) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    std::string message = "could not become nobody";
    if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) message = Save(path);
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process failed";
  return message;
}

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

// The user's files around the save stay theirs: a link stays a link and its
// file gets the document; a file named as a save's temporary once was is not
// touched; the file keeps its permission bits; a file with a second name is
// saved under both; a new file gets the usual permissions; nothing else is
// left in the folder.
TEST_F(ScoreDocumentSave, KeepsTheUsersFilesAndTheirPermissions) {
  struct Row {
    const char* what;
    std::function<void(const fs::path& folder)> prepare;
    const char* saveAs;
    std::set<std::string> files;                // in the folder afterwards
    std::vector<const char*> holdingTheDocument;  // in the folder afterwards
    std::function<void(const fs::path& folder)> check;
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
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = folder_ / "case";
    fs::create_directories(folder);
    row.prepare(folder);
    EXPECT_EQ(Save((folder / row.saveAs).string()), "");
    EXPECT_EQ(Names(folder), row.files);
    for (const char* name : row.holdingTheDocument) EXPECT_TRUE(HoldsTheDocument(folder / name)) << name;
    row.check(folder);
    fs::remove_all(folder);
  }
}

// Where the user lacks a right: a file the user may not write is refused
// with the system's reason and keeps what it held; a file the user may write
// in a folder the user may not is saved where it is, keeping its permissions.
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
    if (*row.error == '\0') {
      EXPECT_EQ(error, "");
      EXPECT_TRUE(HoldsTheDocument(file));
      EXPECT_EQ(Inode(file), before) << "rewritten where it is";
    } else {
      EXPECT_EQ(error, file.string() + row.error);
      EXPECT_EQ(Text(file), "old");
    }
    EXPECT_EQ(Mode(file), static_cast<mode_t>(row.file));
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
  };
  fs::create_directories(folder_ / "folder");
  fs::create_symlink("circle.json", folder_ / "circle.json");
  const std::set<std::string> before = Names(folder_);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = (folder_ / row.saveAs).string();
    EXPECT_EQ(Save(path), path + ": cannot write the file: " + row.reason);
    EXPECT_EQ(Names(folder_), before);
  }
}

}  // namespace
}  // namespace scoredoc
