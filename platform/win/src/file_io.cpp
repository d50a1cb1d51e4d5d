// Files read and written through handles: CreateFile, ReadFile, WriteFile,
// GetFileSize, GetFileType and CloseHandle over the real file system, by the
// path rule of files_environment.cpp. A file is reached by the rule of
// file_walk.h, as every file the user names: only a regular file is opened.
#include <win_standin.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "desktop_internal.h"
#include "file_walk.h"

namespace {

constexpr uintptr_t kFirstFileHandle = 0x7000;

struct FileHandles {
  std::map<HANDLE, std::FILE*> open;
};

FileHandles& State() {
  static FileHandles state;
  return state;
}

// Handle values are never reused, so a stale handle stays invalid.
uintptr_t& NextHandle() {
  static uintptr_t next = kFirstFileHandle;
  return next;
}

std::FILE* FileOf(HANDLE handle) {
  const auto it = State().open.find(handle);
  return it == State().open.end() ? nullptr : it->second;
}

// The error CreateFileW answers for a file it cannot open: a folder as
// Windows answers it, ERROR_ACCESS_DENIED; a fifo, device or socket
// ERROR_NOT_SUPPORTED; any other file that cannot be read
// ERROR_FILE_NOT_FOUND, written ERROR_ACCESS_DENIED.
DWORD OpenError(const win_standin::files::FileError& error, bool reading) {
  if (error.kind() == win_standin::files::FileError::Kind::kNotARegularFile) return ERROR_NOT_SUPPORTED;
  if (error.Error() == EISDIR) return ERROR_ACCESS_DENIED;
  return reading ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
}

}  // namespace

namespace win_standin::detail {
void ResetFileHandles() {
  for (const auto& [handle, file] : State().open) std::fclose(file);
  State() = FileHandles{};
}

bool CloseFileHandle(HANDLE handle) {
  std::FILE* file = FileOf(handle);
  if (file == nullptr) return false;
  std::fclose(file);
  State().open.erase(handle);
  return true;
}
}  // namespace win_standin::detail

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/, void* /*lpSecurityAttributes*/,
                   DWORD dwCreationDisposition, DWORD /*dwFlagsAndAttributes*/, HANDLE /*hTemplateFile*/) {
  if (lpFileName == nullptr || *lpFileName == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool reading = dwCreationDisposition == OPEN_EXISTING && dwDesiredAccess == GENERIC_READ;
  const bool writing = dwCreationDisposition == CREATE_ALWAYS && dwDesiredAccess == GENERIC_WRITE;
  if (!reading && !writing) {
    throw std::logic_error("stand-in: CreateFileW only reads an existing file or writes a new one");
  }
  const std::string path = win_standin::ToHostPath(lpFileName);
  std::FILE* file = nullptr;
  try {
    win_standin::files::Descriptor opened =
        reading ? win_standin::files::OpenToRead(path) : win_standin::files::OpenToWrite(path);
    file = ::fdopen(opened.get(), reading ? "rb" : "wb");
    if (file != nullptr) opened.Release();
  } catch (const win_standin::files::FileError& e) {
    SetLastError(OpenError(e, reading));
    return INVALID_HANDLE_VALUE;
  }
  if (file == nullptr) {
    SetLastError(reading ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = reinterpret_cast<HANDLE>(NextHandle());
  NextHandle() += 4;
  State().open[handle] = file;
  return handle;
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, void* lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(win_standin::Widen(lpFileName).c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                     dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              void* /*lpOverlapped*/) {
  std::FILE* file = FileOf(hFile);
  if (file == nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead > 0)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const size_t got = nNumberOfBytesToRead == 0 ? 0 : std::fread(lpBuffer, 1, nNumberOfBytesToRead, file);
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = static_cast<DWORD>(got);
  return std::ferror(file) == 0 ? TRUE : FALSE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               void* /*lpOverlapped*/) {
  std::FILE* file = FileOf(hFile);
  if (file == nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite > 0)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const size_t put = nNumberOfBytesToWrite == 0 ? 0 : std::fwrite(lpBuffer, 1, nNumberOfBytesToWrite, file);
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = static_cast<DWORD>(put);
  if (put != nNumberOfBytesToWrite || std::fflush(file) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  std::FILE* file = FileOf(hFile);
  if (file == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  const long at = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, at, SEEK_SET);
  const uint64_t bytes = size < 0 ? 0 : static_cast<uint64_t>(size);
  if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(bytes >> 32);
  return static_cast<DWORD>(bytes);
}

DWORD GetFileType(HANDLE hFile) {
  if (FileOf(hFile) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  return FILE_TYPE_DISK;  // only a regular file is ever opened
}
