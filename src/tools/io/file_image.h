// A file read whole into memory through the Windows file calls, for the
// imports (a MIDI file, a cue sheet: files the user names). Only a file of
// the disk is read: CreateFileW refuses a folder, and on the stand-in a
// fifo, a device or a socket too, at once (platform/win/README.md, by the
// one rule every file the user names is opened by); a handle that is not
// of a disk file (GetFileType: a device or pipe Windows opened, such as a
// console or a named pipe) is closed unread. Nothing is waited on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The largest file an import reads.
inline constexpr size_t kMaxImportFileSize = size_t{64} * 1024 * 1024;

// The bytes of the file `name` (a Windows path, relative to the current
// folder when it has none); nothing when it cannot be opened or read, is
// not a file of the disk, is empty, or is larger than `limit`.
std::optional<std::vector<uint8_t>> ReadFileImage(const std::string& name, size_t limit = kMaxImportFileSize);

// Tells the user that the file could not be opened ("Error opening this file").
void FileOpenError();
