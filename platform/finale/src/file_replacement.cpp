#include "file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace scoredoc::detail {
namespace {

namespace fs = std::filesystem;
using win_standin::files::Descriptor;
using win_standin::files::Fail;
using win_standin::files::FileError;
using win_standin::files::OpenFound;
using win_standin::files::ReadAll;
using win_standin::files::Reason;
using win_standin::files::Target;

constexpr std::string_view kTemporaryMark = ".saving-";
constexpr std::string_view kKeptMark = ".kept-";
constexpr std::size_t kRandomCharacters = 6;
constexpr int kMostNamesTried = 100;  // names already taken before creating gives up
constexpr mode_t kNewFileMode = 0666;  // what the umask and a default ACL leave of it
constexpr mode_t kPrivateMode = 0600;  // until the file is given its own
constexpr mode_t kPermissionBits = 07777;
constexpr const char* kCapability = "security.capability";

// Whether the two statuses are of the same file of the same disk.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What the name in the target's folder is now, against the file whose
// status is `file` (looked at without following a link at the name).
enum class NameNow { kThatFile, kAnotherFile, kGone };

NameNow LookAtName(const Target& target, const struct stat& file) {
  struct stat now {};
  if (::fstatat(target.folder.get(), target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? NameNow::kGone : NameNow::kAnotherFile;
  }
  return SameFile(now, file) ? NameNow::kThatFile : NameNow::kAnotherFile;
}

// Refuses the save unless the name is still the file whose status is
// `file`: where another file took the name after the save found it
// (another user may rename names in a shared folder), or where the file was
// renamed away or removed and nothing has the name (as may happen while the
// save waits for a program that holds the file), nothing is changed.
void CheckStillNames(const Target& target, const struct stat& file) {
  switch (LookAtName(target, file)) {
    case NameNow::kThatFile:
      return;
    case NameNow::kGone:
      throw FileError("the file " + target.Shown().string() +
                          " was renamed or removed while it was being saved; nothing was changed",
                      FileError::Kind::kRefused);
    case NameNow::kAnotherFile:
      break;
  }
  throw FileError("another file took the name " + target.Shown().string() +
                      " while it was being saved; nothing was changed",
                  FileError::Kind::kRefused);
}

// Refuses the save of a file whose opening was refused because another
// program holds it (EAGAIN, which the system answers where it will not
// wait for the holder to give it up, as a file system may).
[[noreturn]] void FailHeld(const Target& target) {
  throw FileError("another program holds the file " + target.Shown().string() +
                      " and would not give it up; nothing was changed",
                  FileError::Kind::kRefused);
}

// The existing file the save writes, opened by the save, and its status as
// read from it.
struct OpenFile {
  Descriptor file;
  bool readable = false;  // opened for reading too
  struct stat status {};
};

// Opens the file the walk found (OpenFound) for reading and writing, or for
// writing alone where the user may not read it. The system refuses it where
// the user (the effective user) may not write it, judging the very file
// opened. As the opening may have waited, the name is looked at once it is
// open, and must still be that file, or the save is refused and nothing is
// changed. From here on the file is reached through this descriptor alone:
// its owner, mode, count of links and attributes are read from it, and a
// write in place goes through it.
OpenFile OpenTheFile(const Target& target) {
  OpenFile open;
  open.readable = true;
  open.file = OpenFound(target, O_RDWR);
  if (open.file.get() < 0 && errno == EACCES) {
    open.readable = false;
    open.file = OpenFound(target, O_WRONLY);
  }
  if (open.file.get() < 0) {
    // For a refusal other than the file being held, the name is looked at
    // again.
    const int error = errno;
    if (error == EWOULDBLOCK) FailHeld(target);  // EAGAIN by its other name
    CheckStillNames(target, *target.file);
    Fail(error);
  }
  if (::fstat(open.file.get(), &open.status) != 0) Fail(errno);
  CheckStillNames(target, open.status);
  return open;
}

// EFBIG when `size` bytes from the start of a file pass the process's limit
// on the size of the files it writes, 0 otherwise. A write is checked before
// it starts, so that it fails with the system's reason rather than raise
// SIGXFSZ, which ends a process that has not chosen to ignore it.
int CheckFileSizeLimit(std::size_t size) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return size > limit.rlim_cur ? EFBIG : 0;
}

// The folder that holds the target, which the walk holds for lookups,
// opened again through itself (never by its name, which may have been
// given to another folder since) so that it can be synced. A folder the
// user may search but not read stays held for lookups alone (it cannot be
// synced). Names are created and renamed in it whatever the length of its
// path.
Descriptor OpenFolderToSync(Descriptor held) {
  const int fd = ::openat(held.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0 ? Descriptor(fd) : std::move(held);
}

// Makes what was renamed in the folder last on the disk too; a folder that
// cannot be synced (some file systems refuse it) changes nothing.
void SyncFolder(int folder) { ::fsync(folder); }

// A name for a file of the save's beside the one called `name`: that name,
// `mark` and random characters. The name is cut where needed (never inside
// a UTF-8 character) so that the whole fits the longest name a folder holds.
std::string NameBeside(std::string_view name, std::string_view mark) {
  static constexpr std::string_view kCharacters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t room = NAME_MAX - mark.size() - kRandomCharacters;
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // a continuation byte
    name = name.substr(0, cut);
  }
  // Random bits enough for the characters; without them (a system too old)
  // the time's, as a name taken only costs another try.
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(::getpid());
  }
  std::string result = std::string(name) + std::string(mark);
  for (std::size_t i = 0; i < kRandomCharacters; ++i, bits /= kCharacters.size()) {
    result += kCharacters[bits % kCharacters.size()];
  }
  return result;
}

// A new file of the save's beside `name` in `folder`, created exclusively
// (no file of the user's is ever opened by mistake) with `mode`, which the
// umask and the folder's default ACL reduce as for any new file. No name and
// no file (errno set) when it cannot be created.
struct NewFile {
  std::string name;
  Descriptor file;
};

NewFile CreateBeside(int folder, const std::string& name, std::string_view mark, mode_t mode) {
  for (int tries = 0; tries < kMostNamesTried; ++tries) {
    std::string candidate = NameBeside(name, mark);
    const int fd = ::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return {std::move(candidate), Descriptor(fd)};
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// Writes every byte from where the file is. 0, or the system's error.
int WriteAll(int fd, std::string_view text) {
  if (const int error = CheckFileSizeLimit(text.size())) return error;
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Writes `text` over the file from its start and cuts it to the text's
// length; `changed` tells whether it wrote a byte or cut the file, which a
// write that fails before either leaves as it was. 0, or the system's error.
int WriteOver(int fd, std::string_view text, bool& changed) {
  changed = false;
  if (const int error = CheckFileSizeLimit(text.size())) return error;
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t written = ::pwrite(fd, text.data() + at, text.size() - at, static_cast<off_t>(at));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    changed = changed || written > 0;
    at += static_cast<std::size_t>(written);
  }
  changed = true;
  return ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 ? 0 : errno;
}

// Has what was written to the file reach the disk. 0, or the system's error.
int Flush(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

// Reserves room on the disk for the first `size` bytes of the file, without
// changing its length or text, so that writing them cannot run out of room.
// 0, also where the file system cannot reserve room (the write goes on
// without); where there is no room, the system's error. A file system may
// keep the blocks it took before it ran out (past the file's end): only
// where the file's count of blocks grew from `before` is the file cut, which
// frees them, and to the length it has now, never shorter: another program
// may have written it since `before`, and its text stays. A cut, even to the
// length the file has, moves its modification time and takes its setuid and
// setgid bits and its capability, so a file given no blocks is not cut (nor
// one whose length cannot be learnt).
int Reserve(int fd, std::size_t size, const struct stat& before) {
  if (size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
  const int error = errno;
  if (error == EOPNOTSUPP || error == ENOSYS) return 0;
  struct stat now {};
  if (::fstat(fd, &now) == 0 && now.st_blocks > before.st_blocks) (void)::ftruncate(fd, now.st_size);
  return error;
}

// What a reading of the file finds, compared with a text: whether the file
// holds that text and nothing more, as anyone reading it now finds it, or,
// where it cannot be read, the system's error. It stops at the first byte
// that differs.
struct Reading {
  bool holds = false;
  int error = 0;
};

Reading ReadAgainst(int fd, std::string_view text) {
  char buffer[1 << 16];
  for (std::size_t at = 0;;) {
    const ssize_t read = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(at));
    if (read < 0) {
      if (errno == EINTR) continue;
      return {.holds = false, .error = errno};
    }
    if (read == 0) return {.holds = at == text.size(), .error = 0};
    const auto size = static_cast<std::size_t>(read);
    if (size > text.size() - at || text.substr(at, size) != std::string_view(buffer, size)) return {};
    at += size;
  }
}

// The file capability a write removes from a file (the kernel does, as for
// setuid), or none.
std::optional<std::string> Capability(int fd) {
  const ssize_t size = ::fgetxattr(fd, kCapability, nullptr, 0);
  if (size < 0) return std::nullopt;  // none, or a file system without them
  std::string value(static_cast<std::size_t>(size), '\0');
  const ssize_t read = ::fgetxattr(fd, kCapability, value.data(), value.size());
  if (read < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(read));
  return value;
}

// Gives the file back what a write took from it beside its text, where the
// user may: the setuid and setgid bits (its owner or root may set them) and
// its capability (root alone may). Anyone else leaves them as the kernel did.
void GiveBack(int fd, mode_t mode, const std::optional<std::string>& capability) {
  struct stat now {};
  if (::fstat(fd, &now) == 0 && (now.st_mode & kPermissionBits) != (mode & kPermissionBits)) {
    (void)::fchmod(fd, mode & kPermissionBits);
  }
  if (capability && ::fgetxattr(fd, kCapability, nullptr, 0) < 0) {
    (void)::fsetxattr(fd, kCapability, capability->data(), capability->size(), 0);
  }
}

// Gives a file that holds its old text again the modification time it had,
// where the user may (its owner or root). Its time of last access stays.
void GiveBackTime(int fd, const struct stat& before) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
  (void)::futimens(fd, times);
}

// Puts a copy of `old` in a new file beside `name` in `folder`: 0 and its
// name in `kept`, or the system's error, nothing left behind.
int KeepIn(int folder, const std::string& name, std::string_view old, std::string& kept) {
  NewFile copy = CreateBeside(folder, name, kKeptMark, kPrivateMode);
  if (copy.file.get() < 0) return errno;
  int error = WriteAll(copy.file.get(), old);
  if (error == 0 && ::fsync(copy.file.get()) != 0) error = errno;
  if (error == 0 && !copy.file.Close()) error = errno;
  if (error != 0) {
    ::unlinkat(folder, copy.name.c_str(), 0);
    return error;
  }
  kept = std::move(copy.name);
  return 0;
}

// Puts the old text, which the file may no longer hold, in a new file beside
// it or, where it cannot be made or written there, in the temporary folder.
// The path of that file, or the system's error.
struct KeptCopy {
  std::string path;
  int error = 0;
};

KeptCopy KeepElsewhere(const Target& target, std::string_view old) {
  const std::string& name = target.name;
  std::string kept;
  int error = KeepIn(target.folder.get(), name, old, kept);
  if (error == 0) return {.path = (target.shownFolder / kept).string(), .error = 0};
  std::error_code noTemporaryFolder;
  const fs::path temporaryFolder = fs::temp_directory_path(noTemporaryFolder);
  const Descriptor temporary(noTemporaryFolder ? -1
                                               : ::open(temporaryFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (temporary.get() >= 0) {
    error = KeepIn(temporary.get(), name, old, kept);
    if (error == 0) return {.path = (temporaryFolder / kept).string(), .error = 0};
  }
  return {.path = {}, .error = error};
}

// How putting the old text back went: `error` 0 where the file holds it on
// the disk, else the system's error of the write, cut or flush that failed;
// `unread`, the error of the reading that followed a failed write or cut,
// where the file could not be read (what it holds is then unknown).
struct PutBackResult {
  int error = 0;
  int unread = 0;
};

// Puts the old text back into a file that no longer holds it. A write or
// cut that fails may still leave the file holding it (a write of zeros into
// a hole, which reads as zeros already, that the full disk refuses; a cut to
// the length the file has), so the file is read again: one that holds its
// old text only has it reach the disk. A flush that fails leaves what the
// disk holds unknown and is not read past.
PutBackResult PutBack(int fd, std::string_view old) {
  bool changed = false;
  if (const int error = WriteOver(fd, old, changed)) {
    const Reading again = ReadAgainst(fd, old);
    if (!again.holds) return {.error = error, .unread = again.error};
  }
  return {.error = Flush(fd), .unread = 0};
}

// What the user is told after the write's own reason of an old text the
// file may no longer hold once the put-back failed, and where it is kept.
std::string LostText(const PutBackResult& putBack, const KeptCopy& kept) {
  if (putBack.unread != 0) {
    return "; putting its old text back failed (" + Reason(putBack.error) +
           ") and the file could not be read again to check it (" + Reason(putBack.unread) + "); its old text " +
           (kept.error == 0 ? "is kept in " + kept.path : "could not be kept elsewhere (" + Reason(kept.error) + ")");
  }
  return "; its old text could not be put back (" + Reason(putBack.error) + ")" +
         (kept.error == 0 ? " and is kept in " + kept.path : " nor kept elsewhere (" + Reason(kept.error) + ")");
}

// The file rewritten where it is: its name, links, owner, permissions and
// attributes stay. The old text is held and the new text's room reserved
// before the first byte changes. A write that fails leaves the file as it
// was: where the save changed the file (wrote a byte of it or cut it) and it
// no longer holds its old text, the old text is put back; a file the save
// did not change keeps what it holds, what another program wrote into it
// meanwhile too. The setuid and setgid bits and the file capability are
// given back where the user may, and the modification time where the file
// holds its old text again (a file holding another program's text keeps
// the time that text gave it, or the cut's). Where the old text cannot be
// put back, or the file cannot be read again to check it, it is kept in a
// new file, which the error names. Once the new text has reached the disk
// the save is done: an error the file's closing reports after that is not
// one of its text, which the file holds and the disk has (and the
// descriptor is gone, so nothing could be put back through it). A file the
// user may write but not read is refused, as its old text could not be
// held. It is written through the descriptor the save opened and checked,
// never reached by its name again.
void WriteInPlace(const Target& target, OpenFile& open, std::string_view text) {
  if (!open.readable) Fail(EACCES);
  const int fd = open.file.get();
  struct stat before {};
  if (::fstat(fd, &before) != 0) Fail(errno);
  const std::string old = ReadAll(fd);
  const std::optional<std::string> capability = Capability(fd);
  bool changed = false;
  int error = Reserve(fd, text.size(), before);
  if (error == 0) error = WriteOver(fd, text, changed);
  if (error == 0) error = Flush(fd);
  if (error == 0) {
    GiveBack(fd, before.st_mode, capability);
    (void)open.file.Close();
    return;
  }
  std::string lost;  // what the user is told of an old text the file may no longer hold
  bool holdsOld = ReadAgainst(fd, old).holds;
  if (changed && !holdsOld) {
    const PutBackResult putBack = PutBack(fd, old);
    if (putBack.error != 0) {
      lost = LostText(putBack, KeepElsewhere(target, old));
    } else {
      holdsOld = true;
    }
  }
  GiveBack(fd, before.st_mode, capability);
  if (holdsOld) GiveBackTime(fd, before);
  throw FileError(Reason(error) + lost, FileError::Kind::kSystem, error);
}

// Gives the new file the owner and group of the file it replaces; false
// when the process may not.
bool GiveOwner(int fd, const struct stat& existing) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid == existing.st_uid && now.st_gid == existing.st_gid) return true;
  return ::fchown(fd, existing.st_uid, existing.st_gid) == 0;
}

// The names of the extended attributes of the open file (each ended by a 0
// in `buffer`); nullopt when they cannot be listed.
std::optional<std::vector<std::string_view>> ListAttributes(int fd, std::vector<char>& buffer) {
  std::vector<std::string_view> names;
  const ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size < 0) {
    if (errno == ENOTSUP) return names;  // a file system without them: none
    return std::nullopt;
  }
  buffer.resize(static_cast<std::size_t>(size));
  const ssize_t listed = size == 0 ? 0 : ::flistxattr(fd, buffer.data(), buffer.size());
  if (listed < 0) return std::nullopt;
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed); at += names.back().size() + 1) {
    names.emplace_back(buffer.data() + at);
  }
  return names;
}

// Gives the new file the extended attributes of the open file `from` (its
// ACLs among them), and only those: what the new file took from its folder
// (a default ACL) and the old file did not have goes. False when any cannot
// be read, set or removed.
bool CopyAttributes(int from, int to) {
  std::vector<char> oldBuffer;
  std::vector<char> newBuffer;
  const auto old = ListAttributes(from, oldBuffer);
  const auto inherited = ListAttributes(to, newBuffer);
  if (!old || !inherited) return false;
  std::vector<char> value;
  for (const std::string_view attribute : *old) {
    const char* name = attribute.data();  // ended by a 0 in its list
    const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
    if (read < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(read), 0) != 0) return false;
  }
  for (const std::string_view attribute : *inherited) {
    if (std::find(old->begin(), old->end(), attribute) == old->end() && ::fremovexattr(to, attribute.data()) != 0) {
      return false;
    }
  }
  return true;
}

// Removes the new file of the save's unless it took the target's place.
class RemovedUnlessKept {
 public:
  RemovedUnlessKept(int folder, const std::string& name) : folder_(folder), name_(name) {}
  RemovedUnlessKept(const RemovedUnlessKept&) = delete;
  RemovedUnlessKept& operator=(const RemovedUnlessKept&) = delete;
  ~RemovedUnlessKept() {
    if (!kept_) ::unlinkat(folder_, name_.c_str(), 0);
  }
  void Keep() { kept_ = true; }

 private:
  int folder_;
  const std::string& name_;
  bool kept_ = false;
};

enum class Replaced { kDone, kWriteInPlace };

// Writes the text into a new file beside the target and renames it over the
// target once it is on the disk. An existing target's owner, group and
// extended attributes, read from the file the save opened, are given to the
// new file, and then its permission bits, last, as a write or a change of
// owner drops the setuid and setgid bits. kWriteInPlace, having left nothing
// behind, where the new file cannot be made the target's like: a folder the
// user may not write, an owner or group the user may not give, an attribute
// the user may not copy. Where another file has taken the target's name by
// the time of the rename, the save is refused and nothing is changed.
Replaced WriteBesideAndRename(const Target& target, const OpenFile* existing, std::string_view text) {
  const int folder = target.folder.get();
  NewFile temporary = CreateBeside(folder, target.name, kTemporaryMark, existing ? kPrivateMode : kNewFileMode);
  if (temporary.file.get() < 0) {
    if (existing && (errno == EACCES || errno == EPERM)) return Replaced::kWriteInPlace;
    Fail(errno);
  }
  RemovedUnlessKept removed(folder, temporary.name);
  const int fd = temporary.file.get();
  if (existing && !GiveOwner(fd, existing->status)) return Replaced::kWriteInPlace;
  if (const int error = WriteAll(fd, text)) Fail(error);
  if (existing) {
    // After the write, which drops a file's capabilities.
    if (!CopyAttributes(existing->file.get(), fd)) return Replaced::kWriteInPlace;
    if (::fchmod(fd, existing->status.st_mode & kPermissionBits) != 0) Fail(errno);
  }
  if (::fsync(fd) != 0 || !temporary.file.Close()) Fail(errno);
  // The name is looked at once more, last, and must still be the file the
  // save opened. A rename replaces whatever the name is then, but it never
  // writes into a file nor follows a link: what another user may put at the
  // name after this look is only parted from that name, its text and
  // attributes untouched, and in a sticky folder that name is that user's
  // own (only a name's owner, or the folder's, may rename it). A new file's
  // name is not looked at: whatever took it since is replaced the same way.
  if (existing) CheckStillNames(target, existing->status);
  if (::renameat(folder, temporary.name.c_str(), folder, target.name.c_str()) != 0) Fail(errno);
  removed.Keep();
  SyncFolder(folder);
  return Replaced::kDone;
}

}  // namespace

void ReplaceFileContents(const std::string& path, const std::string& text) {
  Target target = win_standin::files::FindTarget(path, "the saving user");
  std::optional<OpenFile> existing;
  if (target.file) existing = OpenTheFile(target);
  if (const int error = CheckFileSizeLimit(text.size())) Fail(error);
  target.folder = OpenFolderToSync(std::move(target.folder));
  // A replacement would leave the file's other names with the old text.
  if (existing && existing->status.st_nlink > 1) return WriteInPlace(target, *existing, text);
  if (WriteBesideAndRename(target, existing ? &*existing : nullptr, text) == Replaced::kWriteInPlace) {
    WriteInPlace(target, *existing, text);
  }
}

}  // namespace scoredoc::detail
