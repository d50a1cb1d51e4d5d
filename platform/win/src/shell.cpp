// ShellExecuteW opens nothing: it records what it was asked to open.
#include <win_standin.h>

#include "desktop_internal.h"

namespace {

// ShellExecute answers a value above 32 when it succeeds.
constexpr uintptr_t kShellSuccess = 42;

std::vector<win_standin::ShellExecution>& Log() {
  static std::vector<win_standin::ShellExecution> log;
  return log;
}

std::u16string Text(LPCWSTR s) { return s == nullptr ? std::u16string() : std::u16string(s); }

// An absolute path (with a drive or from the root) must name an existing file;
// anything else (a URL, a bare name) is taken as openable.
bool IsMissingFile(const std::u16string& file) {
  const bool absolute = (file.size() >= 2 && file[1] == u':') || (!file.empty() && (file[0] == u'\\' || file[0] == u'/'));
  return absolute && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

namespace win_standin {
const std::vector<ShellExecution>& ShellExecutions() { return Log(); }
}  // namespace win_standin

namespace win_standin::detail {
void ResetShell() { Log().clear(); }
}  // namespace win_standin::detail

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd) {
  Log().push_back(win_standin::ShellExecution{hwnd, Text(lpOperation), Text(lpFile), Text(lpParameters),
                                              Text(lpDirectory), nShowCmd});
  if (IsMissingFile(Text(lpFile))) return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(ERROR_FILE_NOT_FOUND));
  return reinterpret_cast<HINSTANCE>(kShellSuccess);
}
