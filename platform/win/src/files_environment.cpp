// Windows paths on the real file system, the current folder, file existence
// and environment variables.
//
// Path rule: "\" becomes "/", and a drive ("C:", any letter) stands for the
// drive root folder (default "/"), so "C:\Scores\a.mus" is "/Scores/a.mus".
// A path without a drive is relative to the process's current folder.
#include <win_standin.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "desktop_internal.h"

namespace {

namespace fs = std::filesystem;

// Maps Windows calls for paths, folders and environment variables onto the host process, around
// one shared record of the drive root and the earlier values of changed variables. Paths coming in
// pass through ToHostPath before std::filesystem sees them, and the current folder goes back out
// through FromHostPath. The changes act on the real process, so ResetFiles undoes them: it returns
// to the folder InitialFolder captured, then restores each saved variable. That works only if
// InitialFolder runs before the folder first changes.
struct FileState {
  std::string driveRoot = "/";
  std::map<std::string, std::optional<std::string>> savedEnvironment;  // values before our changes
};

FileState& State() {
  static FileState state;
  return state;
}

// The folder the process started in, restored by Reset.
const fs::path& InitialFolder() {
  // Captured by the first call and fixed from then on.
  static const fs::path folder = fs::current_path();
  return folder;
}

bool HasDrive(std::u16string_view p) {
  return p.size() >= 2 && p[1] == u':' && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'));
}

// Follows the Windows size convention: on success the length without the terminator, otherwise the
// size needed with it, leaving the buffer untouched. For "C:\Scores" (9 characters) a size of 9
// returns 10, and a size of 10 copies and returns 9.
template <typename Ch>
DWORD CopyFolder(const std::basic_string<Ch>& text, Ch* buffer, DWORD size) {
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

std::optional<std::string> ReadEnvironment(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

}  // namespace

namespace win_standin {

void SetDriveRoot(std::string root) {
  if (root.empty()) root = "/";
  State().driveRoot = std::move(root);
}

std::string ToHostPath(std::u16string_view windowsPath) {
  std::u16string p(windowsPath);
  std::string prefix;
  if (HasDrive(p)) {
    prefix = State().driveRoot;
    p.erase(0, 2);
    // There is no current folder per drive: "C:a.mus" is read from the drive root, as "C:\a.mus".
    if (!p.empty() && p[0] != u'\\' && p[0] != u'/') p.insert(p.begin(), u'\\');
    // Keeps root "/" and "\Scores" from joining as "//Scores". A bare "C:" leaves nothing to join,
    // so the root keeps its slash.
    if (!prefix.empty() && prefix.back() == '/' && !p.empty()) prefix.pop_back();
  }
  std::string out = Narrow(p, CP_UTF8);
  // Replacing byte by byte is sound in UTF-8, where no part of a longer character equals a
  // backslash.
  for (auto& c : out) {
    if (c == '\\') c = '/';
  }
  out = prefix + out;
  return out.empty() ? std::string("/") : out;
}

std::u16string FromHostPath(std::string_view hostPath) {
  std::string rest(hostPath);
  std::u16string prefix;
  std::string root = State().driveRoot;
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  if (!rest.empty() && rest[0] == '/') {
    if (root == "/") {
      // With root "/srv/c", "/srv/c/a" gives "C:\a" and "/srv/c" gives "C:\". The check for a
      // following "/" keeps "/srv/cd" out; like other paths outside the root it gets no drive.
      prefix = u"C:";
    } else if (rest.compare(0, root.size(), root) == 0 && (rest.size() == root.size() || rest[root.size()] == '/')) {
      prefix = u"C:";
      rest.erase(0, root.size());
      if (rest.empty()) rest = "/";
    }
  }
  for (auto& c : rest) {
    if (c == '/') c = '\\';
  }
  return prefix + Widen(rest, CP_UTF8);
}

}  // namespace win_standin

namespace win_standin::detail {
void ResetFiles() {
  std::error_code ec;
  // The error code form keeps a start folder that has since vanished from throwing and stopping
  // the rest of the reset.
  fs::current_path(InitialFolder(), ec);
  for (const auto& [name, value] : State().savedEnvironment) {
    // An empty optional means the variable did not exist before, so it is removed, not set to
    // empty text.
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  // Must come after the loop, which reads the saved values this clears.
  State() = FileState{};
}
}  // namespace win_standin::detail

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::error_code ec;
  const auto status = fs::status(win_standin::ToHostPath(lpFileName), ec);
  // Any failed lookup, a denied permission included, is reported as a missing file.
  if (ec || !fs::exists(status)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return fs::is_directory(status) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  if (lpFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetFileAttributesW(win_standin::Widen(lpFileName).c_str());
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  InitialFolder();
  return CopyFolder(win_standin::FromHostPath(fs::current_path().string()), lpBuffer, nBufferLength);
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  InitialFolder();
  return CopyFolder(win_standin::Narrow(win_standin::FromHostPath(fs::current_path().string())), lpBuffer,
                    nBufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) {
  InitialFolder();
  if (lpPathName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::error_code ec;
  fs::current_path(win_standin::ToHostPath(lpPathName), ec);
  if (ec) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
  if (lpPathName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return SetCurrentDirectoryW(win_standin::Widen(lpPathName).c_str());
}

DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  if (lpName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto value = ReadEnvironment(win_standin::Narrow(lpName, CP_UTF8));
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // A variable holding empty text also returns 0 when the buffer has room, but without setting an
  // error.
  return CopyFolder(win_standin::Widen(*value, CP_UTF8), lpBuffer, nSize);
}

BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
  if (lpName == nullptr || *lpName == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string name = win_standin::Narrow(lpName, CP_UTF8);
  auto& saved = State().savedEnvironment;
  // Only the first change saves a value: going from "a" to "b" to "c" keeps "a" for the reset.
  if (saved.count(name) == 0) saved[name] = ReadEnvironment(name);
  if (lpValue == nullptr) {
    ::unsetenv(name.c_str());
  } else {
    ::setenv(name.c_str(), win_standin::Narrow(lpValue, CP_UTF8).c_str(), 1);
  }
  return TRUE;
}
