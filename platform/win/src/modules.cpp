// Modules: the main module (Finale's executable) with its export table, other
// registered modules (the plug-in library) with file names and string
// resources.
#include <win_standin.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "desktop_internal.h"

namespace {

using win_standin::detail::UpperText;

// Models loaded modules as a map from made-up handles to a path and string resources, with one
// separate export table that serves the main module only. Tests fill these through the win_standin
// functions, and the Windows calls then read them. The main module is part of every fresh state,
// while other modules must be registered first. A reset drops modules, paths and strings but keeps
// published exports and the handle counter.
const HMODULE kMainModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
constexpr uintptr_t kFirstModule = 0x10000000;
constexpr uintptr_t kModuleStep = 0x10000;
constexpr char16_t kDefaultMainPath[] = u"C:\\Program Files\\Finale\\Finale.exe";

struct Module {
  std::u16string path;
  std::map<UINT, std::u16string> strings;
};

struct ModuleState {
  // Built in, so that a null handle, which Find takes as the main module, has an entry even right
  // after a reset.
  std::map<HMODULE, Module> modules{{kMainModule, Module{kDefaultMainPath, {}}}};
  uintptr_t nextModule = kFirstModule;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

// Export names are looked up as they come, without building a string.
struct NameHash {
  using is_transparent = void;
  // FNV-1a: names are short, and a cheap hash beats a strong one here.
  size_t operator()(std::string_view name) const noexcept {
    uint64_t hash = 14695981039346656037ull;
    // The cast matters: where char is signed, a byte above 0x7F would otherwise extend its sign
    // into the upper bits of the hash.
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return static_cast<size_t>(hash);
  }
};

// The export table outlives Reset: the Finale stand-in publishes once.
struct Exports {
  // The transparent hash together with std::equal_to<> is what lets find and contains take a
  // string_view; both are needed.
  std::unordered_map<std::string, void*, NameHash, std::equal_to<>> published;
  // Hides names without touching published, so clearing this set brings the same functions back.
  std::unordered_set<std::string, NameHash, std::equal_to<>> withdrawn;
  std::function<void()> changed;  // told after every publication, withdrawal or restoration
};

Exports& ExportTable() {
  static Exports exports;
  return exports;
}

void ExportsChanged() {
  if (ExportTable().changed) ExportTable().changed();
}

// Null stands for the main module, as it does in GetModuleFileName. The pointer is good until the
// module map is replaced by a reset.
Module* Find(HMODULE h) {
  auto& modules = State().modules;
  auto it = modules.find(h == nullptr ? kMainModule : h);
  return it == modules.end() ? nullptr : &it->second;
}

// Accepts both kinds of slash, and returns a path without one whole.
std::u16string LastComponent(std::u16string_view path) {
  const auto slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

namespace win_standin {

void PublishExport(const char* name, void* fn) {
  if (name == nullptr || fn == nullptr) throw std::invalid_argument("PublishExport: null name or function");
  // Publishing a name again replaces its function, but a name that has been withdrawn stays hidden
  // until RestoreExports.
  ExportTable().published[name] = fn;
  ExportsChanged();
}

void WithdrawExport(const char* name) {
  // The name need not be published yet: withdrawing it early hides a later publication too.
  ExportTable().withdrawn.insert(name);
  ExportsChanged();
}
void RestoreExports() {
  ExportTable().withdrawn.clear();
  ExportsChanged();
}

// There is room for one listener; a new one replaces the old, and an empty function turns notices
// off.
void SetExportsChangedListener(std::function<void()> listener) { ExportTable().changed = std::move(listener); }

void SetModuleFileName(HMODULE module, std::u16string path) {
  Module* m = Find(module);
  if (m == nullptr) throw std::invalid_argument("SetModuleFileName: unknown module");
  // The new path also changes the name under which GetModuleHandleW finds the module.
  m->path = std::move(path);
}

HMODULE RegisterModule(std::u16string path) {
  auto& s = State();
  HMODULE h = reinterpret_cast<HMODULE>(s.nextModule);
  // Handles step by 0x10000: the first module gets 0x10000000 and the second 0x10010000.
  s.nextModule += kModuleStep;
  s.modules[h] = Module{std::move(path), {}};
  return h;
}

void SetStringResource(HMODULE module, UINT id, std::u16string text) {
  Module* m = Find(module);
  if (m == nullptr) throw std::invalid_argument("SetStringResource: unknown module");
  m->strings[id] = std::move(text);
}

}  // namespace win_standin

namespace win_standin::detail {
void ResetModules() {
  const uintptr_t next = State().nextModule;
  State() = ModuleState{};
  State().nextModule = next;  // handles of forgotten modules stay invalid
  // Withdrawals are undone, and the listener is told, on every reset.
  RestoreExports();
}
}  // namespace win_standin::detail

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  if (lpModuleName == nullptr) return kMainModule;
  std::u16string wanted = UpperText(lpModuleName);
  // A name without a dot gets the default extension: "plugin" is looked up as "PLUGIN.DLL", while
  // "finale.exe" becomes "FINALE.EXE" and stays so.
  if (wanted.find(u'.') == std::u16string::npos) wanted += u".DLL";
  for (const auto& [h, m] : State().modules) {
    // Only the last part of the module's path is compared, so a wanted name that contains a folder
    // matches nothing. If two modules share a file name, the one with the lower handle wins.
    if (UpperText(LastComponent(m.path)) == wanted) return h;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // An ordinal is passed as a pointer value below 0x10000. Null falls into this case too, so the
  // string_view below is not built from it.
  if (reinterpret_cast<uintptr_t>(lpProcName) >> 16 == 0) {
    win_standin::detail::Unsupported("GetProcAddress by ordinal");
  }
  // The two tests give different errors: an unknown module here, and a known module without
  // exports below. A null handle passes this one, because Find maps it to the main module, but is
  // refused by the next.
  if (hModule != kMainModule && Find(hModule) == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (hModule != kMainModule) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  const auto& table = ExportTable();
  const std::string_view name(lpProcName);
  void* fn = nullptr;
  // With nothing withdrawn, the usual case, the name is hashed once and not twice.
  if (table.withdrawn.empty() || !table.withdrawn.contains(name)) {
    auto it = table.published.find(name);
    if (it != table.published.end()) fn = it->second;
  }
  if (fn == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(fn);
}

namespace {

// Copies a module path the way GetModuleFileName does: a path that does not
// fit is cut to nSize-1 units, and the call answers nSize with
// ERROR_INSUFFICIENT_BUFFER.
template <typename Ch>
DWORD CopyPath(const std::basic_string<Ch>& path, Ch* buffer, DWORD nSize) {
  if (buffer == nullptr || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Equal sizes do not fit, because the zero needs a place: a path of 5 units with nSize 5 stores
  // 4 units and returns 5, and with nSize 6 it fits and also returns 5. The last error tells the
  // two apart.
  if (path.size() >= nSize) {
    std::copy_n(path.begin(), nSize - 1, buffer);
    buffer[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = 0;
  return static_cast<DWORD>(path.size());
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  const Module* m = Find(hModule);
  if (m == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyPath(m->path, lpFilename, nSize);
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  const Module* m = Find(hModule);
  if (m == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // Narrowed first, so nSize and the result count narrow characters.
  return CopyPath(win_standin::Narrow(m->path), lpFilename, nSize);
}

namespace {

// An unknown module and an unknown id both give null, so the callers report the same error for
// either.
const std::u16string* FindString(HINSTANCE h, UINT id) {
  const Module* m = Find(h);
  if (m == nullptr) return nullptr;
  auto it = m->strings.find(id);
  return it == m->strings.end() ? nullptr : &it->second;
}

}  // namespace

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (cchBufferMax == 0) win_standin::detail::Unsupported("LoadStringW with a zero-size buffer (read-only pointer)");
  const std::u16string* text = FindString(hInstance, uID);
  if (text == nullptr) {
    // A miss leaves an empty string behind, as long as there is room for the zero.
    if (lpBuffer != nullptr && cchBufferMax > 0) lpBuffer[0] = 0;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return win_standin::detail::CopyOut16(*text, lpBuffer, cchBufferMax);
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  const std::u16string* text = FindString(hInstance, uID);
  if (text == nullptr) {
    if (lpBuffer != nullptr && cchBufferMax > 0) lpBuffer[0] = 0;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return win_standin::detail::CopyOut8(win_standin::Narrow(*text), lpBuffer, cchBufferMax);
}
