// Writing a whole file over the user's own without losing it: the text goes
// into a new file beside the target, reaches the disk, and then takes the
// target's place; where the file must be rewritten where it is, its old text
// is held and the room for the new one reserved first. A write that fails at
// any point leaves the user's text in the file.
#pragma once

#include <string>

#include "file_walk.h"

namespace scoredoc::detail {

// What went wrong, as the system says it ("Permission denied", "No such file
// or directory", "No space left on device" ...), or a refusal in the save's
// own words.
using win_standin::files::FileError;

// Puts `text` into the file at `path`:
// - a symbolic link is followed: the file the link names gets the text, and
//   the link stays a link. The path is followed one name at a time, each
//   looked up in the folder reached before, which the save holds open, and
//   every link met (one that names a folder as one that names the file, and
//   every link those lead through) is read by the save itself, so the
//   kernel's rule for sticky folders anyone may write (such as the system's
//   temporary folder) is kept here, whatever its setting: a link in such a
//   folder is followed only where the saving user (the effective user) or
//   the folder's owner owns it, judged on the link read and the folder that
//   holds it. Any other is refused before anything is made or changed,
//   with "the symbolic link PATH is not followed: it is in a sticky folder
//   anyone may write, and neither the saving user nor the folder's owner
//   owns it". "." and ".." go where the system's lookup takes them, and
//   more than 40 links fail as there ("Too many levels of symbolic links");
// - the path is walked, and the file it leads to opened, by the one rule of
//   file_walk.h, which every reading of a file the user names follows too:
//   the file must be a regular file ("not a regular file" for a fifo, a
//   device or a socket, "Is a directory" for a folder, refused before
//   anything is made or changed). The walk holds it for lookups alone,
//   which opens nothing of it, and the save opens that very file again
//   through the process's own link to that descriptor (/proc/self/fd/N),
//   never by its name: a fifo or a device another user put at the name is
//   never opened and never holds the save. The opening waits as any
//   opening for writing does: a lease another program holds on
//   the file (a desktop indexer, a file server) is broken and the save goes
//   on once that program gives the file up or the system takes the lease
//   (fs.lease-break-time); an opening refused as the file is held (EAGAIN)
//   fails the save before anything is made or changed, with "another
//   program holds the file PATH and would not give it up; nothing was
//   changed". Once open, the name must still be that file: where another
//   file took the name in the meantime (another user may rename names in a
//   shared folder), the save is refused before anything is made or changed,
//   with "another file took the name PATH while it was being saved; nothing
//   was changed"; where the file was renamed away or removed meanwhile and
//   nothing has its name, with "the file PATH was renamed or removed while
//   it was being saved; nothing was changed". The files the save makes
//   beside it are created exclusively: no other file is opened in their
//   place. From then on the file is reached through what the save opened
//   alone: whether the user may write it is judged on it, and its owner,
//   group, permission bits, count of links and extended attributes are
//   read from it; a write in place goes through it.
//   A new file that replaces it takes the name only where, looked at last,
//   just before, the name is still that file, and is refused the same way
//   otherwise (a rename never writes into a file nor follows a link: what
//   another user may put at the name after that look only loses the name);
// - a text longer than the process's limit on the size of its files
//   (RLIMIT_FSIZE) fails with "File too large" before anything is made or
//   changed; no write of the save's passes that limit, so that SIGXFSZ is
//   never raised by it;
// - the new text is written into a temporary file beside the target, named
//   as the target (cut at a character boundary where the whole would be
//   longer than a name may be), ".saving-" and six random characters,
//   created exclusively; it is flushed to the disk and renamed over the
//   target, and the folder synced; it is removed on every failure;
// - a new file gets the permissions the umask (or the folder's default ACL)
//   leaves of 0666, as any program's new file; an existing one keeps its
//   owner and group, its extended attributes (ACLs among them; none the
//   new file took from its folder besides) and its permission bits, setuid
//   and setgid included, which are given last;
// - a file the process (its effective user) may not write is refused, as is
//   a target that is no regular file;
// - a file it may write that cannot be replaced (a folder it may not write,
//   a file with other hard links, which a replacement would part from this
//   name, an owner, group or attribute it may not give the new file) is
//   rewritten in place, safely: its old text is read and held and room for
//   the new text reserved on the disk (where the file system can) before the
//   first byte changes, so that a full disk changes no byte. A refused
//   reservation that kept blocks past the file's end (as ext4 may; the
//   file's count of blocks grew) is freed by cutting the file to the length
//   it has then, never shorter, so that what another program wrote into it
//   meanwhile stays; one that kept none (tmpfs) leaves the file untouched,
//   its mode, capability and modification time too. Once the new text has
//   reached the disk (its flush succeeded) the save is done: an error the
//   file's closing reports after that fails nothing, as the file holds the
//   new text;
// - a write in place that fails having written no byte nor cut the file
//   writes nothing back: the file keeps what it holds, another program's
//   text written since the save read it too. One that changed the file
//   and left it no longer holding its old text (what the file holds is
//   compared with it) puts the old text back; a put-back whose write or cut
//   fails is followed by a reading of the file, and one that then holds its
//   old text (zeros written into a hole, which reads as zeros already, on a
//   full disk; a cut to the length it has) only has it flushed. Where the
//   file does not hold it, where it cannot be read again to check, or where
//   that flush fails, the old text goes into a new file (the target's name,
//   ".kept-" and six random characters, beside it or, where it cannot be
//   made or written there, in the temporary folder), which the error names.
//   A file that may be written but not read is refused, as its old text
//   could not be held. What a write or cut takes from a file beside its
//   text is given back where the process may: the setuid bit (the file's
//   owner or root), the setgid bit (root, or the owner where a member of
//   the file's group: for anyone else the kernel clears it, although the
//   call succeeds), a file capability ("security.capability", root), and,
//   the file holding its old text after a failed write (not a text another
//   program wrote since), its modification time (the owner or root).
//   Anyone else leaves them as the kernel does after a write or cut: the
//   setuid and setgid bits and the capability taken, the time moved.
// Throws FileError with the system's reason ("No space left on device",
// "File too large" ...), or with a refusal above in its own words (having
// changed nothing); the target then holds its old text (or what another
// program wrote over it meanwhile, where the save wrote nothing), its
// permission bits and time as the rules above leave them. Only where the
// file does not hold its old text after the put-back does the reason go on
// "; its old text could not be put back (REASON) and is kept in PATH" (or
// "nor kept elsewhere (REASON)"); where the put-back failed and the file
// could not be read again, what it holds is unknown, and the reason goes on
// "; putting its old text back failed (REASON) and the file could not be
// read again to check it (REASON); its old text is kept in PATH" (or "could
// not be kept elsewhere (REASON)").
void ReplaceFileContents(const std::string& path, const std::string& text);

}  // namespace scoredoc::detail
