// The one rule by which the stand-ins reach a file the user names, to read
// it (a score document, a MIDI file, a cue sheet, a script), to write it
// (CreateFileW) or to save over it (file_replacement.h): the path is walked
// one name at a time, each name looked up in the folder reached before,
// which the walk holds open, and every name held for lookups alone (O_PATH |
// O_NOFOLLOW: nothing of it is opened, so no fifo or device is waited on and
// no lease is broken). A symbolic link is read by the walk itself and its
// names walked in its place, so that what is judged is what is used; links
// are followed as by any opening (a link to a regular file opens that file),
// except one in a sticky folder anyone may write that neither the user (the
// effective user) nor the folder's owner owns, as the kernel's rule for such
// folders (fs.protected_symlinks) has it, whatever its setting. The file the
// path leads to must be a regular file: a folder is refused with "Is a
// directory", a fifo, a device or a socket with "not a regular file", at
// once. The file found is opened again through the process's own link to
// the descriptor the walk holds (/proc/self/fd/N), never by its name: what
// another user puts at the name after the walk looked (a fifo) is never
// opened. The stand-ins are built over Linux, where this is written; the
// finale stand-in builds on this folder's, never the other way round.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace win_standin::files {

// Why a file cannot be reached, read or written: the system's reason ("No
// such file or directory", "Is a directory", "Permission denied" ...) or a
// refusal in the walk's own words ("not a regular file", a link not
// followed).
class FileError : public std::runtime_error {
 public:
  enum class Kind {
    kSystem,          // the system's reason; Error() tells which
    kNotARegularFile, // a fifo, a device or a socket at the path
    kRefused,         // a link not followed, a name another file took ...
  };
  FileError(const std::string& what, Kind kind, int error = 0) : std::runtime_error(what), kind_(kind), error_(error) {}
  Kind kind() const { return kind_; }
  // The system's error number for kSystem; 0 otherwise.
  int Error() const { return error_; }

 private:
  Kind kind_;
  int error_;
};

// The system's words for `error` ("No such file or directory").
std::string Reason(int error);
// Throws FileError with the system's reason for `error`.
[[noreturn]] void Fail(int error);

// Closes the descriptor it holds on every path.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
  int get() const { return fd_; }
  // Closes it now; false (errno set) when the close reports an error, as a
  // file system may that writes late.
  bool Close();
  // Hands the descriptor over to the caller, who closes it.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// Who follows the links of a path, for the message that refuses one: "the
// saving user", "the reading user".
using Follower = std::string_view;

// Where a path leads, as the walk found it: the folder that holds the file,
// held open, and the file's name in it; what the name was when the walk
// looked (none where no file has the name) and that very file, held for
// lookups alone; and the folder's path as the user's path and its links
// spell it, for messages.
struct Target {
  Descriptor folder;
  std::string name;
  std::optional<struct stat> file;
  Descriptor found;
  std::filesystem::path shownFolder;
  std::filesystem::path Shown() const { return shownFolder / name; }
};

// Walks `path` by the rule above. Fails as the system's own lookup: ELOOP
// past 40 links, ENOTDIR where a file stands for a folder, EISDIR where the
// path names a folder, ENAMETOOLONG for a path longer than the system takes,
// ENOENT for an empty path or a missing folder; a path whose last name is
// missing leads to a file to make (`file` empty). A fifo, device or socket
// at the last name fails with kNotARegularFile ("not a regular file"); a
// link that may not be followed with kRefused ("the symbolic link PATH is
// not followed: it is in a sticky folder anyone may write, and neither
// `follower` nor the folder's owner owns it").
Target FindTarget(const std::string& path, Follower follower);

// Opens the file the walk found for `access` (O_RDONLY, O_WRONLY or O_RDWR,
// with O_TRUNC where asked): the very file the walk holds and checked,
// opened again through /proc/self/fd/N, never by its name. The opening waits
// as any opening does: another program's lease on the file is broken and
// the opening goes on once it gave the file up. An opening a signal
// interrupts is made again. No descriptor (errno set) where the system
// refuses it.
Descriptor OpenFound(const Target& target, int access);

// Opens the file at `path` for reading: FindTarget, then OpenFound. A
// missing file fails with ENOENT; every other refusal is FindTarget's or
// the system's at the opening.
Descriptor OpenToRead(const std::string& path, Follower follower = "the reading user");

// Opens the file at `path` for writing, emptied, or makes it (with what the
// umask leaves of 0666) where no file has the name: the new file is created
// exclusively in the folder the walk holds, so no other file is opened in
// its place. Refuses as FindTarget does.
Descriptor OpenToWrite(const std::string& path, Follower follower = "the writing user");

// The whole text of the open file, from its start. Throws FileError with
// the system's reason where a reading fails.
std::string ReadAll(int fd);

}  // namespace win_standin::files
