// TRegistry over the Windows stand-in's registry (Reg... functions).
#pragma once

#include "vcl/object.h"
#include "vcl/strings.h"

class TRegistry : public TObject {
 public:
  TRegistry();  // RootKey HKEY_CURRENT_USER, Access KEY_ALL_ACCESS
  explicit TRegistry(unsigned access);
  ~TRegistry() override;
  UnicodeString ClassName() const override { return u"TRegistry"; }

  HKEY RootKey() const { return rootKey_; }
  void SetRootKey(HKEY key);  // closes the open key
  unsigned Access() const { return access_; }
  void SetAccess(unsigned a) { access_ = a; }
  HKEY CurrentKey() const { return currentKey_; }
  const UnicodeString& CurrentPath() const { return currentPath_; }

  // A key starting with '\' is taken from RootKey, any other from the open
  // key (or RootKey when none is open). canCreate creates missing keys.
  bool OpenKey(const UnicodeString& key, bool canCreate);
  bool OpenKeyReadOnly(const UnicodeString& key);
  void CloseKey();
  bool KeyExists(const UnicodeString& key);
  bool DeleteKey(const UnicodeString& key);
  bool CreateKey(const UnicodeString& key);

  bool ValueExists(const UnicodeString& name);
  // Missing value: "". A value of another type throws ERegistryException
  // "Invalid data type for '<name>'".
  UnicodeString ReadString(const UnicodeString& name);
  // Missing value or another type: throws ERegistryException.
  int ReadInteger(const UnicodeString& name);
  bool ReadBool(const UnicodeString& name);
  // Failure throws ERegistryException "Failed to set data for '<name>'".
  void WriteString(const UnicodeString& name, const UnicodeString& value);
  void WriteInteger(const UnicodeString& name, int value);
  void WriteBool(const UnicodeString& name, bool value);
  bool DeleteValue(const UnicodeString& name);
  void GetValueNames(TStrings* names);
  void GetKeyNames(TStrings* names);

 private:
  HKEY OpenRelative(const UnicodeString& key, bool create, unsigned access, UnicodeString& fullPath);
  HKEY rootKey_;
  unsigned access_;
  HKEY currentKey_ = nullptr;
  UnicodeString currentPath_;
};
