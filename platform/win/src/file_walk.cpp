#include "file_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace win_standin::files {
namespace {

namespace fs = std::filesystem;

constexpr int kMostLinksFollowed = 40;  // as the system's own path lookup
constexpr mode_t kNewFileMode = 0666;   // what the umask and a default ACL leave of it

// Whether the link `link` (`st` is its own status) may be followed by the
// user; `folder` is the folder that holds it. In a folder anyone may write
// that is sticky (as the system's temporary folder), another user may put a
// link where the user expects a file or a folder: such a link is followed
// only where the user or the folder's owner owns it, as the kernel's own
// lookup does where it is told to (fs.protected_symlinks). The walk reads
// links itself, so the kernel never sees them: the rule is kept here,
// whatever that setting. Throws naming the link where it may not be
// followed.
void CheckLinkMayBeFollowed(const fs::path& link, const struct stat& st, int folder, Follower follower) {
  if (st.st_uid == ::geteuid()) return;
  struct stat holder {};
  if (::fstat(folder, &holder) != 0) Fail(errno);
  const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
  if (!shared || st.st_uid == holder.st_uid) return;
  throw FileError("the symbolic link " + link.string() +
                      " is not followed: it is in a sticky folder anyone may write, and neither " +
                      std::string(follower) + " nor the folder's owner owns it",
                  FileError::Kind::kRefused);
}

// The names a path goes through, the last one at the front, the first at
// the back, so that the next is taken from the back and a link's own names
// put there in its place. A path that ends in "/" names a folder: it ends
// in "." here, as the folder it names is never a file.
std::vector<std::string> NamesOf(std::string_view path) {
  std::vector<std::string> names;
  if (!path.empty() && path.back() == '/') names.emplace_back(".");
  while (!path.empty()) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (!name.empty()) names.emplace_back(name);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  }
  return names;
}

// Opens the folder a path starts from: the root for an absolute one, the
// working folder for another; held for lookups alone.
Descriptor OpenStart(bool absolute) {
  Descriptor start(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (start.get() < 0) Fail(errno);
  return start;
}

// What a link says, read from the link the walk holds (`st` its status).
std::string ReadLink(int link, const struct stat& st) {
  // A byte more than its status says, so that a whole reading is told from
  // a cut one (some file systems give no size).
  std::string text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size + 1 : PATH_MAX), '\0');
  for (;;) {
    const ssize_t size = ::readlinkat(link, "", text.data(), text.size());
    if (size < 0) Fail(errno);
    if (static_cast<std::size_t>(size) < text.size()) {
      text.resize(static_cast<std::size_t>(size));
      return text;
    }
    text.resize(text.size() * 2);  // the link grew since its status was read
  }
}

}  // namespace

std::string Reason(int error) { return std::generic_category().message(error); }

void Fail(int error) { throw FileError(Reason(error), FileError::Kind::kSystem, error); }

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool Descriptor::Close() { return ::close(std::exchange(fd_, -1)) == 0; }

// Each name is looked up in the folder the walk holds open and never
// through a link at that name: a link (one that names a folder too) is read
// by the walk and judged (CheckLinkMayBeFollowed) in the folder that holds
// it, and its own names walked in its place; "." and ".." go where the
// system takes them.
Target FindTarget(const std::string& path, Follower follower) {
  if (path.empty()) Fail(ENOENT);
  if (path.size() >= PATH_MAX) Fail(ENAMETOOLONG);
  std::vector<std::string> ahead = NamesOf(path);
  Descriptor folder = OpenStart(path.front() == '/');
  fs::path shown = path.front() == '/' ? fs::path("/") : fs::path();
  int linksFollowed = 0;
  while (!ahead.empty()) {
    const std::string name = std::move(ahead.back());
    ahead.pop_back();
    const bool last = ahead.empty();
    if (name == "." || name == "..") {
      if (last) Fail(EISDIR);
      if (name == ".") continue;
      Descriptor parent(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (parent.get() < 0) Fail(errno);
      folder = std::move(parent);
      shown /= name;
      continue;
    }
    Descriptor entry(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.get() < 0) {
      if (errno == ENOENT && last) return {std::move(folder), name, std::nullopt, Descriptor(), shown};
      Fail(errno);
    }
    struct stat st {};
    if (::fstat(entry.get(), &st) != 0) Fail(errno);
    if (S_ISLNK(st.st_mode)) {
      if (++linksFollowed > kMostLinksFollowed) Fail(ELOOP);
      CheckLinkMayBeFollowed(shown / name, st, folder.get(), follower);
      const std::string next = ReadLink(entry.get(), st);
      if (next.empty()) Fail(ENOENT);
      if (next.front() == '/') {
        folder = OpenStart(true);
        shown = "/";
      }
      for (std::string& linked : NamesOf(next)) ahead.push_back(std::move(linked));
      continue;
    }
    if (last) {
      if (S_ISDIR(st.st_mode)) Fail(EISDIR);
      if (!S_ISREG(st.st_mode)) throw FileError("not a regular file", FileError::Kind::kNotARegularFile);
      return {std::move(folder), name, st, std::move(entry), shown};
    }
    if (!S_ISDIR(st.st_mode)) Fail(ENOTDIR);
    folder = std::move(entry);
    shown /= name;
  }
  Fail(EISDIR);  // not reached: a path, as a link, ends in a name ("." for "/")
}

Descriptor OpenFound(const Target& target, int access) {
  const std::string held = "/proc/self/fd/" + std::to_string(target.found.get());
  for (;;) {
    Descriptor file(::open(held.c_str(), access | O_CLOEXEC));
    if (file.get() >= 0 || errno != EINTR) return file;
  }
}

Descriptor OpenToRead(const std::string& path, Follower follower) {
  const Target target = FindTarget(path, follower);
  if (!target.file) Fail(ENOENT);
  Descriptor file = OpenFound(target, O_RDONLY);
  if (file.get() < 0) Fail(errno);
  return file;
}

Descriptor OpenToWrite(const std::string& path, Follower follower) {
  const Target target = FindTarget(path, follower);
  Descriptor file = target.file ? OpenFound(target, O_WRONLY | O_TRUNC)
                                : Descriptor(::openat(target.folder.get(), target.name.c_str(),
                                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
  if (file.get() < 0) Fail(errno);
  return file;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t read = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (read == 0) return text;
    if (read < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    text.append(buffer, static_cast<std::size_t>(read));
  }
}

}  // namespace win_standin::files
