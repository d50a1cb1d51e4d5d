// Writing a whole file over the user's own without losing it: the text goes
// into a new file beside the target, reaches the disk, and then takes the
// target's place, so that a write that fails at any point leaves the old file
// as it was.
#pragma once

#include <stdexcept>
#include <string>

namespace scoredoc::detail {

// What went wrong, as the system says it ("Permission denied", "No such file
// or directory", "No space left on device" ...).
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Puts `text` into the file at `path`:
// - a symbolic link is followed: the file the link names gets the text, and
//   the link stays a link;
// - an existing file keeps its permission bits (and, where the process may
//   give them, its owner and group); a new one gets those the process's
//   umask leaves of 0666;
// - the new text is written into a temporary file of a name no file has
//   (created exclusively, in the target's folder), flushed to the disk and
//   renamed over the target; it is removed on every failure;
// - a file the process may not write is refused, as is a target that is no
//   regular file;
// - a file it may write that cannot be replaced (a folder it may not write,
//   or a file with other hard links, which a replacement would part from
//   this name) is written in place, as an editor saves it.
// Throws FileWriteError with the system's reason; the target is then as it
// was, except where a write in place failed half-way.
void ReplaceFileContents(const std::string& path, const std::string& text);

}  // namespace scoredoc::detail
