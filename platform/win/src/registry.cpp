// The current user's registry (HKEY_CURRENT_USER) in memory: keys with
// subkeys and typed values, names compared without regard to case, saved to
// and loaded from a JSON file.
#include <win_standin.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "desktop_internal.h"

namespace {

using win_standin::detail::Unsupported;
using win_standin::detail::UpperText;

// Keeps one process-wide tree of keys and values and serves the Win32 registry calls from it. A
// handle stands for an upper-cased path, a serial and access rights, not for a pointer; calls that
// work on a key walk that path again, so a key deleted or replaced in the meantime is noticed.
// Opening and creating share one routine, which hands out the handles. Saving turns the whole tree
// into JSON, loading builds a new tree and swaps it in, and the control functions reach keys by
// path without needing a handle from the caller.
constexpr uintptr_t kFirstKeyHandle = 0x60000;
constexpr char kFileFormat[] = "quodeck-registry-1";

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// A parent owns its children through unique_ptr, so erasing a map entry frees the whole branch
// below it. The maps are keyed by the upper-cased name for lookup, while `name` keeps the spelling
// for enumeration and for the file.
struct Key {
  std::u16string name;
  uint64_t serial = 0;                                  // tells a re-created key from a deleted one
  std::map<std::u16string, std::unique_ptr<Key>> keys;  // by upper-cased name
  std::map<std::u16string, Value> values;               // by upper-cased name
};

// Holding a path and not a Key pointer means that deleting a key leaves nothing dangling here. The
// serial settles the case where the path exists again: if a key with serial 5 is deleted and
// re-created with serial 9, the old handle still says 5 and is refused.
struct OpenKey {
  std::vector<std::u16string> path;  // upper-cased names from the root
  uint64_t serial;
  REGSAM access;
};

struct RegistryState {
  Key root;
  std::map<HKEY, OpenKey> handles;
  // Consulted only when opening or creating a key; calls on handles that are already open don't
  // look at it.
  LONG failure = ERROR_SUCCESS;
  // Starts at 1 because the root keeps serial 0.
  uint64_t nextSerial = 1;
};

RegistryState& State() {
  static RegistryState state;
  return state;
}

// Kept outside RegistryState, so a reset doesn't start the numbering again and a handle value from
// before the reset isn't given out a second time.
uintptr_t& NextHandle() {
  static uintptr_t next = kFirstKeyHandle;
  return next;
}

// Empty parts are dropped, so leading, trailing and doubled backslashes don't matter:
// "\Software\\App\" gives SOFTWARE and APP, and an empty path gives no parts. With keepCase the
// same cuts are made without upper-casing, so the two results for one path match index by index.
std::vector<std::u16string> SplitPath(std::u16string_view path, bool keepCase = false) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) {
      const auto part = path.substr(start, end - start);
      parts.push_back(keepCase ? std::u16string(part) : UpperText(part));
    }
    // For "A\b" the scan starts at 0, then 2, then 4; 4 is past the size of 3 and ends the loop.
    start = end + 1;
  }
  return parts;
}

// The predefined roots are 32-bit negative numbers, sign-extended in a handle.
bool IsPredefinedRoot(HKEY h) {
  const auto v = reinterpret_cast<uintptr_t>(h);
  const auto low = static_cast<uint32_t>(v);
  // Two shifts by 16 because one shift by 32 would be undefined where uintptr_t has 32 bits. There
  // the high part is 0; on 64 bits it is 0 or, when sign-extended, 0xFFFFFFFF.
  const uintptr_t high = v >> 16 >> 16;
  return (high == 0 || high == (UINTPTR_MAX >> 16 >> 16)) && low >= 0x80000000u && low <= 0x8000000Fu;
}

// A key reached through a handle; `status` tells why there is none.
struct Resolved {
  Key* key = nullptr;
  std::vector<std::u16string> path;
  REGSAM access = KEY_ALL_ACCESS;
  LONG status = ERROR_SUCCESS;
};

// Expects upper-cased names, as SplitPath makes them by default. An empty path yields the root.
// The pointer holds only until the key is erased or the tree is replaced, so callers use it at
// once and don't store it.
Key* Walk(const std::vector<std::u16string>& path) {
  Key* k = &State().root;
  for (const auto& part : path) {
    auto it = k->keys.find(part);
    if (it == k->keys.end()) return nullptr;
    k = it->second.get();
  }
  return k;
}

// Turns a handle into a key for one call. Either `key` is set, or `status` holds the error to
// return. HKEY_CURRENT_USER needs no entry in the handle table and comes with full access and an
// empty path.
Resolved Resolve(HKEY h) {
  Resolved r;
  if (h == HKEY_CURRENT_USER) {
    r.key = &State().root;
    return r;
  }
  if (IsPredefinedRoot(h)) Unsupported("registry roots other than HKEY_CURRENT_USER");
  auto it = State().handles.find(h);
  if (it == State().handles.end()) {
    r.status = ERROR_INVALID_HANDLE;
    return r;
  }
  r.path = it->second.path;
  r.access = it->second.access;
  r.key = Walk(r.path);
  // A missing path and a different serial both mean that the key this handle was opened on is
  // gone. Loading a file has the same effect on handles below the root, since loaded keys get new
  // serials.
  if (r.key == nullptr || r.key->serial != it->second.serial) {
    r.key = nullptr;
    r.status = ERROR_KEY_DELETED;
  }
  return r;
}

// Values go up in steps of 4 from 0x60000 (0x60000, 0x60004 and so on), well below the range that
// IsPredefinedRoot accepts. The access rights are stored as requested and compared later by
// CheckAccess.
HKEY NewHandle(std::vector<std::u16string> path, const Key& key, REGSAM access) {
  const HKEY h = reinterpret_cast<HKEY>(NextHandle());
  NextHandle() += 4;
  State().handles[h] = OpenKey{std::move(path), key.serial, access};
  return h;
}

// Walks from the base key one name at a time, adding missing keys on the way when `create` is set.
// A null or empty subkey gives a second, independent handle to the base key itself.
LONG OpenOrCreate(HKEY hKey, LPCWSTR lpSubKey, REGSAM sam, PHKEY out, bool create, LPDWORD disposition) {
  if (out == nullptr) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  Resolved base = Resolve(hKey);
  // The simulated failure is tested after Resolve but before its status, so it takes the place of
  // an invalid or deleted base handle.
  if (State().failure != ERROR_SUCCESS) return State().failure;
  if (base.key == nullptr) return base.status;
  const std::u16string_view sub = lpSubKey == nullptr ? std::u16string_view() : std::u16string_view(lpSubKey);
  const auto upper = SplitPath(sub);
  // The upper-cased parts find the keys; the original spelling is needed only to name new ones.
  const auto original = SplitPath(sub, true);
  Key* k = base.key;
  bool created = false;
  for (size_t i = 0; i < upper.size(); ++i) {
    auto it = k->keys.find(upper[i]);
    if (it == k->keys.end()) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      auto child = std::make_unique<Key>();
      child->name = original[i];
      child->serial = State().nextSerial++;
      it = k->keys.emplace(upper[i], std::move(child)).first;
      // Once one key is created, the rest of the path below it is missing too. So the flag is true
      // exactly when the last key is new, even if only a parent was missing at first.
      created = true;
    }
    k = it->second.get();
  }
  // The new handle's path must run from the root, so the base path comes first: a base of SOFTWARE
  // and a subkey "App\Ui" give SOFTWARE, APP, UI.
  auto path = base.path;
  path.insert(path.end(), upper.begin(), upper.end());
  *out = NewHandle(std::move(path), *k, sam);
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// ---- The file format ----------------------------------------------------------------
// {"format": "quodeck-registry-1", "root": KEY}
// KEY   = {"keys": {name: KEY ...}, "values": {name: VALUE ...}}
// VALUE = {"type": "REG_SZ", "text": "..."}          string with one terminator
//       | {"type": "REG_DWORD", "dword": 123}
//       | {"type": "REG_...", "hex": "0A0B..."}       any other bytes

const std::map<DWORD, std::string>& TypeNames() {
  static const std::map<DWORD, std::string> names = {{REG_NONE, "REG_NONE"},
                                                     {REG_SZ, "REG_SZ"},
                                                     {REG_EXPAND_SZ, "REG_EXPAND_SZ"},
                                                     {REG_BINARY, "REG_BINARY"},
                                                     {REG_DWORD, "REG_DWORD"}};
  return names;
}

DWORD TypeOfName(const std::string& name) {
  for (const auto& [type, n] : TypeNames()) {
    if (n == name) return type;
  }
  throw std::runtime_error("registry file: unknown value type " + name);
}

// The text of a string value when its bytes are exactly text plus one terminator.
std::optional<std::u16string> CleanText(const Value& v) {
  // Fewer than 2 bytes can't hold a terminator, and an odd count can't be whole UTF-16 units.
  if ((v.type != REG_SZ && v.type != REG_EXPAND_SZ) || v.data.size() < 2 || v.data.size() % 2 != 0) return std::nullopt;
  std::u16string text(v.data.size() / 2, u'\0');
  std::memcpy(text.data(), v.data.data(), v.data.size());
  if (text.back() != 0) return std::nullopt;
  text.pop_back();
  if (text.find(u'\0') != std::u16string::npos) return std::nullopt;
  // Text that UTF-8 can't carry unchanged, such as half of a surrogate pair, would come back
  // different from the file. It fails this round trip and is saved as hex instead.
  if (win_standin::Widen(win_standin::Narrow(text, CP_UTF8), CP_UTF8) != text) return std::nullopt;
  return text;
}

// The counterpart of CleanText: the zero-filled buffer has room for one more unit, which becomes
// the terminator. "AB" gives 6 bytes, and empty text gives 2 zero bytes.
std::vector<BYTE> TextBytes(std::u16string_view text) {
  std::vector<BYTE> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// Recurses through the subkeys and writes each value in the most readable form that keeps its
// bytes: text, then number, then hex. Names are written in their original spelling, not as the
// upper-cased map keys.
nlohmann::json ToJson(const Key& key) {
  nlohmann::json keys = nlohmann::json::object();
  for (const auto& [upper, child] : key.keys) keys[win_standin::Narrow(child->name, CP_UTF8)] = ToJson(*child);
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [upper, v] : key.values) {
    nlohmann::json j;
    j["type"] = TypeNames().at(v.type);
    if (auto text = CleanText(v)) {
      j["text"] = win_standin::Narrow(*text, CP_UTF8);
    } else if (v.type == REG_DWORD && v.data.size() == sizeof(DWORD)) {
      DWORD d = 0;
      std::memcpy(&d, v.data.data(), sizeof d);
      j["dword"] = d;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string hex;
      for (BYTE b : v.data) {
        // High half first: the byte 0x0A becomes "0A".
        hex += kHex[b >> 4];
        hex += kHex[b & 0xF];
      }
      j["hex"] = hex;
    }
    values[win_standin::Narrow(v.name, CP_UTF8)] = j;
  }
  return nlohmann::json{{"keys", keys}, {"values", values}};
}

// Accepts both letter cases although ToJson writes capitals. "0A" gives 0 * 16 + 10 = 10; an empty
// string gives no bytes, which is how an empty value is stored.
std::vector<BYTE> FromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) throw std::runtime_error("registry file: odd hex length");
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::runtime_error("registry file: bad hex digit");
  };
  std::vector<BYTE> bytes;
  for (size_t i = 0; i < hex.size(); i += 2) bytes.push_back(static_cast<BYTE>(digit(hex[i]) * 16 + digit(hex[i + 1])));
  return bytes;
}

// Fills `key` from the form ToJson writes. Missing members surface as JSON exceptions from at(),
// which LoadRegistry turns into runtime_error. Names that differ only in case fall on the same map
// entry, and the later one replaces the earlier.
void FromJson(const nlohmann::json& j, Key& key) {
  for (const auto& [name, child] : j.at("keys").items()) {
    auto k = std::make_unique<Key>();
    k->name = win_standin::Widen(name, CP_UTF8);
    k->serial = State().nextSerial++;
    FromJson(child, *k);
    // std::move is only a cast here; the pointer is taken inside the assignment, after the
    // subscript has read k->name.
    key.keys[UpperText(k->name)] = std::move(k);
  }
  for (const auto& [name, jv] : j.at("values").items()) {
    Value v;
    v.name = win_standin::Widen(name, CP_UTF8);
    v.type = TypeOfName(jv.at("type").get<std::string>());
    if (jv.contains("text")) {
      v.data = TextBytes(win_standin::Widen(jv.at("text").get<std::string>(), CP_UTF8));
    } else if (jv.contains("dword")) {
      const auto d = jv.at("dword").get<DWORD>();
      v.data.resize(sizeof d);
      std::memcpy(v.data.data(), &d, sizeof d);
    } else {
      v.data = FromHex(jv.at("hex").get<std::string>());
    }
    key.values[UpperText(v.name)] = std::move(v);
  }
}

// Also passes on the error of a failed Resolve, so callers may use r.key only after ERROR_SUCCESS.
// All the needed bits must be present, not just one of them.
LONG CheckAccess(const Resolved& r, REGSAM needed) {
  if (r.key == nullptr) return r.status;
  return (r.access & needed) == needed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// A null name and an empty name mean the same entry, the key's default value.
std::u16string ValueKey(LPCWSTR name) { return name == nullptr ? std::u16string() : UpperText(name); }

}  // namespace

// ---- Control interface ---------------------------------------------------------------------

namespace win_standin {

// Stays in force until it is set back to ERROR_SUCCESS or the registry is reset.
void SetRegistryFailure(LONG error) { State().failure = error; }

void SaveRegistry(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write registry file " + path);
  out << nlohmann::json{{"format", kFileFormat}, {"root", ToJson(State().root)}}.dump(2) << '\n';
  if (!out) throw std::runtime_error("cannot write registry file " + path);
}

void LoadRegistry(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read registry file " + path);
  // The file is read into a separate tree, so a file that can't be parsed leaves the current keys
  // as they were.
  Key root;
  try {
    const nlohmann::json j = nlohmann::json::parse(in);
    if (j.at("format") != kFileFormat) throw std::runtime_error("registry file: unknown format");
    FromJson(j.at("root"), root);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("registry file " + path + ": " + e.what());
  }
  State().root = std::move(root);
}

// Looks the value up by path, so neither handles nor the simulated failure play a part. Expandable
// strings come back unexpanded, and a missing key or another value type gives nullopt.
std::optional<std::u16string> RegistryString(std::u16string_view keyPath, std::u16string_view name) {
  const Key* k = Walk(SplitPath(keyPath));
  if (k == nullptr) return std::nullopt;
  auto it = k->values.find(UpperText(name));
  if (it == k->values.end() || (it->second.type != REG_SZ && it->second.type != REG_EXPAND_SZ)) return std::nullopt;
  std::u16string text(it->second.data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), it->second.data.data(), text.size() * 2);
  // Stored strings may lack a terminator or have several; the text ends at the first one, or at
  // the end of the data if there is none.
  if (auto end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  return text;
}

// Creates missing keys on the way and replaces a value of the same name.
void SetRegistryString(std::u16string_view keyPath, std::u16string_view name, std::u16string_view value) {
  HKEY h = nullptr;
  const std::u16string path(keyPath);
  const LONG failure = State().failure;
  // The simulated failure is lifted for this one call and then put back; otherwise no key would be
  // opened and `h` would stay null.
  State().failure = ERROR_SUCCESS;
  OpenOrCreate(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, &h, true, nullptr);
  State().failure = failure;
  const std::u16string valueName(name);
  const auto bytes = TextBytes(value);
  RegSetValueExW(h, valueName.c_str(), 0, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
  RegCloseKey(h);
}

bool RegistryKeyExists(std::u16string_view keyPath) { return Walk(SplitPath(keyPath)) != nullptr; }

}  // namespace win_standin

namespace win_standin::detail {
void ResetRegistry() {
  // The serial counter survives the reset, so numbers given to earlier keys aren't used again. The
  // handle table is emptied, which makes handles that are still open invalid.
  const uint64_t serial = State().nextSerial;
  State() = RegistryState{};
  State().nextSerial = serial;
}
}  // namespace win_standin::detail

// ---- Win32 -----------------------------------------------------------------------------------

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
  return OpenOrCreate(hKey, lpSubKey, samDesired, phkResult, false, nullptr);
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass*/, DWORD dwOptions,
                        REGSAM samDesired, LPVOID /*lpSecurityAttributes*/, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
  if (dwOptions != REG_OPTION_NON_VOLATILE) Unsupported("RegCreateKeyExW options " + std::to_string(dwOptions));
  return OpenOrCreate(hKey, lpSubKey, samDesired, phkResult, true, lpdwDisposition);
}

// Closing a predefined root succeeds and changes nothing. Other handles leave the table, so
// closing one twice gives ERROR_INVALID_HANDLE the second time.
LSTATUS RegCloseKey(HKEY hKey) {
  if (IsPredefinedRoot(hKey)) return ERROR_SUCCESS;
  return State().handles.erase(hKey) == 0 ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  const Resolved r = Resolve(hKey);
  if (const LONG status = CheckAccess(r, KEY_QUERY_VALUE); status != ERROR_SUCCESS) return status;
  auto it = r.key->values.find(ValueKey(lpValueName));
  if (it == r.key->values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& v = it->second;
  // Written before the size checks, so the caller learns the type even when the call ends with
  // ERROR_MORE_DATA.
  if (lpType != nullptr) *lpType = v.type;
  if (lpData != nullptr && lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpcbData == nullptr) return ERROR_SUCCESS;
  const auto size = static_cast<DWORD>(v.data.size());
  if (lpData != nullptr) {
    // With a stored "AB" (6 bytes) and a buffer of 4, nothing is copied and the caller gets 6 as
    // the size to allocate. A null lpData with a size pointer asks for that size alone and
    // succeeds.
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size > 0) std::memcpy(lpData, v.data.data(), size);  // an empty value has no bytes to copy from
  }
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  if (TypeNames().count(dwType) == 0) Unsupported("registry value type " + std::to_string(dwType));
  const Resolved r = Resolve(hKey);
  if (const LONG status = CheckAccess(r, KEY_SET_VALUE); status != ERROR_SUCCESS) return status;
  if ((lpData == nullptr && cbData != 0) || (dwType == REG_DWORD && cbData != sizeof(DWORD))) {
    return ERROR_INVALID_PARAMETER;
  }
  Value v;
  v.name = lpValueName == nullptr ? std::u16string() : std::u16string(lpValueName);
  v.type = dwType;
  // The bytes are kept exactly as given: no terminator is added to strings. A null pointer with
  // size 0 stores an empty value.
  if (cbData != 0) v.data.assign(lpData, lpData + cbData);
  // Replaces the whole entry, so the spelling of the name and the type change along with the data.
  r.key->values[UpperText(v.name)] = std::move(v);
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  const Resolved r = Resolve(hKey);
  if (const LONG status = CheckAccess(r, KEY_SET_VALUE); status != ERROR_SUCCESS) return status;
  return r.key->values.erase(ValueKey(lpValueName)) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  const Resolved r = Resolve(hKey);
  if (r.key == nullptr) return r.status;
  const auto parts = SplitPath(lpSubKey == nullptr ? std::u16string_view() : std::u16string_view(lpSubKey));
  // An empty path would mean the key behind the handle itself, which has no parent at hand to
  // erase it from.
  if (parts.empty()) return ERROR_INVALID_PARAMETER;
  Key* parent = r.key;
  // Stops one part early: for "A\B\C" it goes through A and B, and C is then looked up in B.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    auto it = parent->keys.find(parts[i]);
    if (it == parent->keys.end()) return ERROR_FILE_NOT_FOUND;
    parent = it->second.get();
  }
  auto it = parent->keys.find(parts.back());
  if (it == parent->keys.end()) return ERROR_FILE_NOT_FOUND;
  if (!it->second->keys.empty()) return ERROR_ACCESS_DENIED;  // only a key without subkeys goes
  // The key's values go with it. Handles still open on it stay in the table and answer
  // ERROR_KEY_DELETED from now on.
  parent->keys.erase(it);
  return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                      LPWSTR /*lpClass*/, LPDWORD lpcchClass, void* /*lpftLastWriteTime*/) {
  const Resolved r = Resolve(hKey);
  if (const LONG status = CheckAccess(r, KEY_ENUMERATE_SUB_KEYS); status != ERROR_SUCCESS) return status;
  if (lpName == nullptr || lpcchName == nullptr) return ERROR_INVALID_PARAMETER;
  if (dwIndex >= r.key->keys.size()) return ERROR_NO_MORE_ITEMS;
  auto it = r.key->keys.begin();
  // The order is that of the upper-cased names. The index is a position in the current map, so
  // adding or deleting a key between calls shifts the ones after it.
  std::advance(it, dwIndex);
  const std::u16string& name = it->second->name;
  // The count must leave room for the terminator: a name of 3 characters needs 4. On success the
  // count returned leaves the terminator out, so a caller must set it again before the next call.
  if (*lpcchName <= name.size()) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), lpName);
  lpName[name.size()] = 0;
  *lpcchName = static_cast<DWORD>(name.size());
  if (lpcchClass != nullptr) *lpcchClass = 0;
  return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD /*lpReserved*/,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  const Resolved r = Resolve(hKey);
  if (const LONG status = CheckAccess(r, KEY_QUERY_VALUE); status != ERROR_SUCCESS) return status;
  if (lpValueName == nullptr || lpcchValueName == nullptr) return ERROR_INVALID_PARAMETER;
  if (dwIndex >= r.key->values.size()) return ERROR_NO_MORE_ITEMS;
  auto it = r.key->values.begin();
  std::advance(it, dwIndex);
  const Value& v = it->second;
  if (*lpcchValueName <= v.name.size()) return ERROR_MORE_DATA;
  std::copy(v.name.begin(), v.name.end(), lpValueName);
  lpValueName[v.name.size()] = 0;
  *lpcchValueName = static_cast<DWORD>(v.name.size());
  // Name and type are delivered before the data is checked, so they are already filled in if the
  // data buffer turns out too small.
  if (lpType != nullptr) *lpType = v.type;
  if (lpcbData != nullptr) {
    const auto size = static_cast<DWORD>(v.data.size());
    if (lpData != nullptr) {
      if (*lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
      }
      if (size > 0) std::memcpy(lpData, v.data.data(), size);
    }
    *lpcbData = size;
  }
  return ERROR_SUCCESS;
}
