#include "file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace scoredoc::detail {
namespace {

namespace fs = std::filesystem;

constexpr int kMostLinksFollowed = 40;  // as the system's own path lookup

[[noreturn]] void Fail(int error) { throw FileWriteError(std::generic_category().message(error)); }

// Closes the descriptor it holds on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes it now; false (errno set) when the close reports an error, as a
  // file system may that writes late.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The file a path names once its symbolic links are followed; the path
// itself when it is no link (or names nothing yet).
fs::path FollowLinks(fs::path target) {
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    if (hops == kMostLinksFollowed) Fail(ELOOP);
    std::error_code error;
    const fs::path next = fs::read_symlink(target, error);
    if (error) Fail(error.value());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

// Writes every byte, then has it reach the disk.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  if (::fsync(fd) != 0) Fail(errno);
}

// The file rewritten where it is: its name, links, owner and permissions are
// untouched.
void WriteInPlace(const fs::path& target, std::string_view text) {
  Descriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (file.get() < 0) Fail(errno);
  WriteAll(file.get(), text);
  if (!file.Close()) Fail(errno);
}

// Makes what was renamed in the folder last on the disk too; a folder that
// cannot be synced (some file systems refuse it) changes nothing.
void SyncFolder(const fs::path& folder) {
  Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// The temporary file beside the target: the target's name, ".saving-" and six
// characters that make a name no file has; created exclusively.
struct Temporary {
  std::string path;
  int fd = -1;
};

Temporary CreateBeside(const fs::path& target) {
  std::string name = target.string() + ".saving-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  return {fd >= 0 ? std::string(buffer.data()) : std::string(), fd};
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

void ReplaceFileContents(const std::string& path, const std::string& text) {
  const fs::path target = FollowLinks(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) Fail(errno);
  if (exists) {
    if (S_ISDIR(existing.st_mode)) Fail(EISDIR);
    if (!S_ISREG(existing.st_mode)) throw FileWriteError("not a regular file");
    if (::access(target.c_str(), W_OK) != 0) Fail(errno);
    // A replacement would leave the file's other names with the old text.
    if (existing.st_nlink > 1) return WriteInPlace(target, text);
  }

  Temporary temporary = CreateBeside(target);
  if (temporary.fd < 0) {
    const int error = errno;
    // A folder the user may not write, holding a file the user may.
    if (exists && (error == EACCES || error == EPERM)) return WriteInPlace(target, text);
    Fail(error);
  }
  Descriptor file(temporary.fd);
  try {
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(file.get(), existing.st_uid, existing.st_gid) != 0) {
      // A replacement would take the file from its owner: rewrite it instead.
      ::unlink(temporary.path.c_str());
      return WriteInPlace(target, text);
    }
    if (::fchmod(file.get(), exists ? existing.st_mode & 07777 : NewFileMode()) != 0) Fail(errno);
    WriteAll(file.get(), text);
    if (!file.Close()) Fail(errno);
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) Fail(errno);
  } catch (...) {
    ::unlink(temporary.path.c_str());
    throw;
  }
  SyncFolder(target.parent_path());
}

}  // namespace scoredoc::detail
