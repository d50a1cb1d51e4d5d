/*
 * Keeps one registry key open under a chosen root and reads, writes, lists and deletes its values
 * and subkeys. The opening, testing and creating methods pass through OpenRelative, which works
 * out the path and returns a raw handle; only OpenKey and OpenKeyReadOnly keep that handle as the
 * current key. The value methods act on the current key, so one of those two must succeed first.
 * Without a current key, ReadString returns an empty string, while ReadInteger and the writers
 * throw.
 */
#include "vcl/registry.h"

#include "vcl/exception.h"

namespace {

// Strips all leading backslashes, since the Win32 calls expect a subkey path without one. The
// string is 1-based, so k[1] is its first character.
UnicodeString WithoutLeadingBackslash(const UnicodeString& key) {
  UnicodeString k = key;
  while (!k.IsEmpty() && k[1] == u'\\') k.Delete(1, 1);
  return k;
}

// An empty side adds no separator, so joining onto the root itself doesn't produce a path with a
// leading backslash.
UnicodeString Join(const UnicodeString& base, const UnicodeString& rel) {
  if (base.IsEmpty()) return rel;
  if (rel.IsEmpty()) return base;
  return base + u"\\" + rel;
}

}  // namespace

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}
TRegistry::TRegistry(unsigned access) : rootKey_(HKEY_CURRENT_USER), access_(access) {}
TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY key) {
  // The current path is relative to the old root, so it must not outlive a change of root.
  CloseKey();
  rootKey_ = key;
}

// A leading backslash means "from the root"; otherwise the key is taken below the current one.
// With "Software\A" current, "B" gives "Software\A\B" and "\B" gives "B". The current key is left
// alone, and the caller owns the returned handle and must close or store it. Null means failure,
// although fullPath is filled in either way.
HKEY TRegistry::OpenRelative(const UnicodeString& key, bool create, unsigned access, UnicodeString& fullPath) {
  const bool absolute = !key.IsEmpty() && key[1] == u'\\';
  const UnicodeString rel = WithoutLeadingBackslash(key);
  fullPath = absolute || currentKey_ == nullptr ? rel : Join(currentPath_, rel);
  HKEY result = nullptr;
  LSTATUS status;
  if (create)
    status = RegCreateKeyExW(rootKey_, fullPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &result,
                             nullptr);
  else
    status = RegOpenKeyExW(rootKey_, fullPath.c_str(), 0, access, &result);
  return status == ERROR_SUCCESS ? result : nullptr;
}

bool TRegistry::OpenKey(const UnicodeString& key, bool canCreate) {
  UnicodeString path;
  HKEY h = OpenRelative(key, canCreate, access_, path);
  if (h == nullptr) return false;
  // The old key is closed only after the new one is open: OpenRelative needs currentPath_, and a
  // failed open leaves the former key current. CloseKey clears both fields, so they are assigned
  // after it.
  CloseKey();
  currentKey_ = h;
  currentPath_ = path;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const UnicodeString& key) {
  UnicodeString path;
  // The handle carries read rights only, so a later WriteString or WriteInteger on it is refused
  // by the system and throws.
  HKEY h = OpenRelative(key, false, KEY_READ, path);
  if (h == nullptr) return false;
  CloseKey();
  currentKey_ = h;
  currentPath_ = path;
  return true;
}

void TRegistry::CloseKey() {
  if (currentKey_ != nullptr) RegCloseKey(currentKey_);
  currentKey_ = nullptr;
  currentPath_ = UnicodeString();
}

bool TRegistry::KeyExists(const UnicodeString& key) {
  UnicodeString path;
  // Opening is the test, so a key that exists but denies read access also counts as absent.
  HKEY h = OpenRelative(key, false, KEY_READ, path);
  if (h == nullptr) return false;
  RegCloseKey(h);
  return true;
}

bool TRegistry::CreateKey(const UnicodeString& key) {
  UnicodeString path;
  // RegCreateKeyExW opens a key that already exists, so creating one twice still returns true. The
  // current key does not change.
  HKEY h = OpenRelative(key, true, access_, path);
  if (h == nullptr) return false;
  RegCloseKey(h);
  return true;
}

bool TRegistry::DeleteKey(const UnicodeString& key) {
  const bool absolute = !key.IsEmpty() && key[1] == u'\\';
  const UnicodeString rel = WithoutLeadingBackslash(key);
  const UnicodeString path = absolute || currentKey_ == nullptr ? rel : Join(currentPath_, rel);
  // RegDeleteKeyW refuses a key that still has subkeys, and the result is then false.
  return RegDeleteKeyW(rootKey_, path.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const UnicodeString& name) {
  if (currentKey_ == nullptr) return false;
  DWORD type = 0, size = 0;
  // With a null data pointer the call reports just type and size, so no buffer is needed.
  return RegQueryValueExW(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

UnicodeString TRegistry::ReadString(const UnicodeString& name) {
  if (currentKey_ == nullptr) return UnicodeString();
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return UnicodeString();
  // A missing value yields an empty string, but a value of another type is an error.
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryException(u"Invalid data type for '" + name + u"'");
  // The size is in bytes. "abc" stored with its terminator takes 8 bytes, giving 8 / 2 + 1 = 5
  // units; the spare one covers an odd byte count.
  std::u16string buf(size / sizeof(char16_t) + 1, u'\0');
  DWORD bytes = static_cast<DWORD>(buf.size() * sizeof(char16_t));
  if (RegQueryValueExW(currentKey_, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &bytes) !=
      ERROR_SUCCESS)
    return UnicodeString();
  // Stored strings may or may not include a terminator, so the length comes from the bytes read
  // and trailing nulls are then dropped.
  buf.resize(bytes / sizeof(char16_t));
  while (!buf.empty() && buf.back() == u'\0') buf.pop_back();
  return UnicodeString(std::move(buf));
}

int TRegistry::ReadInteger(const UnicodeString& name) {
  // Unlike ReadString, a missing value throws here just as a wrong type does. Data longer than
  // four bytes makes the query itself fail.
  DWORD type = 0, value = 0, size = sizeof value;
  if (currentKey_ == nullptr ||
      RegQueryValueExW(currentKey_, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    throw ERegistryException(u"Invalid data type for '" + name + u"'");
  return static_cast<int>(value);
}

bool TRegistry::ReadBool(const UnicodeString& name) { return ReadInteger(name) != 0; }

void TRegistry::WriteString(const UnicodeString& name, const UnicodeString& value) {
  // The byte count includes the terminator: "abc" is (3 + 1) * 2 = 8 bytes.
  const DWORD bytes = static_cast<DWORD>((value.u16().size() + 1) * sizeof(char16_t));
  if (currentKey_ == nullptr ||
      RegSetValueExW(currentKey_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) !=
          ERROR_SUCCESS)
    throw ERegistryException(u"Failed to set data for '" + name + u"'");
}

void TRegistry::WriteInteger(const UnicodeString& name, int value) {
  const DWORD v = static_cast<DWORD>(value);
  if (currentKey_ == nullptr ||
      RegSetValueExW(currentKey_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) !=
          ERROR_SUCCESS)
    throw ERegistryException(u"Failed to set data for '" + name + u"'");
}

void TRegistry::WriteBool(const UnicodeString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

bool TRegistry::DeleteValue(const UnicodeString& name) {
  return currentKey_ != nullptr && RegDeleteValueW(currentKey_, name.c_str()) == ERROR_SUCCESS;
}

void TRegistry::GetValueNames(TStrings* names) {
  if (names == nullptr) return;
  // The list is emptied even when no key is open, so the caller doesn't keep names from an earlier
  // key.
  names->Clear();
  if (currentKey_ == nullptr) return;
  for (DWORD i = 0;; ++i) {
    char16_t buf[256];
    // len goes in as the buffer capacity and comes back as the name length without terminator, so
    // it must be reset on each pass.
    DWORD len = 256;
    if (RegEnumValueW(currentKey_, i, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names->Add(UnicodeString(buf, static_cast<int>(len)));
  }
}

void TRegistry::GetKeyNames(TStrings* names) {
  if (names == nullptr) return;
  names->Clear();
  if (currentKey_ == nullptr) return;
  for (DWORD i = 0;; ++i) {
    // Key names are limited to 255 characters, so 256 units hold the longest one and its
    // terminator.
    char16_t buf[256];
    DWORD len = 256;
    if (RegEnumKeyExW(currentKey_, i, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names->Add(UnicodeString(buf, static_cast<int>(len)));
  }
}
