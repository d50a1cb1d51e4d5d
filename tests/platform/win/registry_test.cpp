// The current user's registry: values written, read back, deleted, saved to
// a file and loaded into a fresh registry.
#include <gtest/gtest.h>
#include <win_standin.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_fixture.h"

namespace {

// The tests work on one settings key below the current user's root, through the Win32 calls and
// through win_standin's direct accessors. WriteString and ReadString are a pair: one stores the
// text with its terminator, the other strips it, so a round trip compares equal. The fixture gives
// each test a file path of its own, which the save and load tests use and TearDown removes. Reset
// empties the registry between saving and loading, so values found afterwards must have come from
// the file.
constexpr char16_t kSettings[] = u"Software\\BRELIMOR";

// The size passed on is in bytes and includes the terminator: "sCa112" is 7 units with it, so 14
// bytes.
LSTATUS WriteString(HKEY key, const char16_t* name, std::u16string_view text) {
  std::u16string withTerminator(text);
  withTerminator += u'\0';
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(withTerminator.data()),
                        static_cast<DWORD>(withTerminator.size() * sizeof(char16_t)));
}

// Asks twice, first for type and size, then for the data. A missing value and one that is not
// REG_SZ both give nullopt, so callers can tell them from an empty text. Trailing null characters
// are dropped.
std::optional<std::u16string> ReadString(HKEY key, const char16_t* name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
    return std::nullopt;
  }
  std::u16string text(size / sizeof(char16_t), u'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

class RegistryTest : public DesktopTest {
 protected:
  // The running test's name is part of the file name, which keeps the tests of this fixture from
  // using each other's file.
  void SetUp() override {
    DesktopTest::SetUp();
    file = std::filesystem::temp_directory_path() /
           ("qd_registry_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
  }
  void TearDown() override {
    // Removing a file that was never written is not an error, so tests that save nothing need no
    // special case.
    std::filesystem::remove(file);
    DesktopTest::TearDown();
  }
  HKEY Create(REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Checked with EXPECT because a fatal ASSERT can only stand in a function that returns void.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    return key;
  }
  std::filesystem::path file;
};

TEST_F(RegistryTest, ValuesWrittenReadBackAndDeleted) {
  HKEY missing = nullptr;
  // Opening does not create: the key is absent until Create runs.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);

  HKEY key = Create();
  const struct {
    const char16_t* name;
    std::u16string text;
  } values[] = {{u"ExplorerHotkeyV3", u"sCa112"}, {u"ExplorerMetatool", u""}, {u"TextExprForm", u"P10,20S300,200:k:\x0F"},
                {u"Umlaut", u"Ä♯"}};
  for (const auto& v : values) {
    SCOPED_TRACE(win_standin::Narrow(v.name));
    ASSERT_EQ(WriteString(key, v.name, v.text), ERROR_SUCCESS);
    EXPECT_EQ(ReadString(key, v.name), v.text);
  }
  // Names compare without case; the key opens again under another spelling.
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\brelimor", 0, KEY_READ, &again), ERROR_SUCCESS);
  EXPECT_EQ(ReadString(again, u"explorerhotkeyv3"), std::u16string(u"sCa112"));

  // A too-small buffer reports the size it needs and leaves the buffer alone.
  BYTE small[4] = {1, 2, 3, 4};
  DWORD size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key, u"ExplorerHotkeyV3", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  // "sCa112" and its terminator take 7 * 2 = 14 bytes, while the buffer has 4.
  EXPECT_EQ(size, 14u);
  EXPECT_EQ(small[0], 1);

  // A key opened for reading cannot write.
  EXPECT_EQ(WriteString(again, u"X", u"y"), ERROR_ACCESS_DENIED);

  EXPECT_EQ(RegDeleteValueW(key, u"EXPLORERMETATOOL"), ERROR_SUCCESS);
  EXPECT_EQ(ReadString(key, u"ExplorerMetatool"), std::nullopt);
  // The name was already deleted under its upper-case spelling, so there is nothing left to
  // delete.
  EXPECT_EQ(RegDeleteValueW(key, u"ExplorerMetatool"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(again), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// A value of no bytes at all (another program may write a text value without
// its terminator) reads as empty through every way of asking.
TEST_F(RegistryTest, AValueOfNoBytesReadsAsEmpty) {
  HKEY key = Create();
  // Each round overwrites the same value with another type. The key therefore holds a single
  // value, and index 0 of the enumeration always finds it.
  for (DWORD type : {DWORD{REG_SZ}, DWORD{REG_BINARY}, DWORD{REG_NONE}}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(RegSetValueExW(key, u"Empty", 0, type, nullptr, 0), ERROR_SUCCESS);
    BYTE buffer[4] = {1, 2, 3, 4};
    DWORD size = sizeof buffer;
    DWORD typeRead = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Empty", nullptr, &typeRead, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(typeRead, type);
    EXPECT_EQ(buffer[0], 1) << "nothing copied";
    char16_t name[16] = {};
    DWORD nameLength = 16;
    // The query above set size to 0, so the capacity must be restored before the next call. The
    // name length, by contrast, counts characters and not bytes.
    size = sizeof buffer;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, &typeRead, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    // The fallback "?" separates two results that would otherwise look alike: an empty text for
    // REG_SZ, and no text at all for the other types.
    EXPECT_EQ(win_standin::RegistryString(kSettings, u"Empty").value_or(u"?"), type == REG_SZ ? u"" : u"?");
  }
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, SavedFileLoadsIntoAFreshRegistry) {
  HKEY key = Create();
  WriteString(key, u"ShowMessagesV3", u"1101");
  WriteString(key, u"Rule#1", u"ä€ text");
  const DWORD number = 672;
  RegSetValueExW(key, u"Height", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  const BYTE odd[] = {0x41, 0x00, 0x42};  // a string value without terminator, odd length
  RegSetValueExW(key, u"Odd", 0, REG_SZ, odd, sizeof odd);
  HKEY sub = nullptr;
  // One call creates both levels, Sub and then Deeper below it.
  RegCreateKeyExW(key, u"Sub\\Deeper", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
  WriteString(sub, u"Leaf", u"x");
  RegCloseKey(sub);
  RegCloseKey(key);
  win_standin::SaveRegistry(file.string());

  // Everything is wiped here, and the next check proves it, before the file is loaded.
  win_standin::Reset();
  EXPECT_FALSE(win_standin::RegistryKeyExists(kSettings));
  win_standin::LoadRegistry(file.string());

  HKEY loaded = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &loaded), ERROR_SUCCESS);
  EXPECT_EQ(ReadString(loaded, u"ShowMessagesV3"), std::u16string(u"1101"));
  EXPECT_EQ(ReadString(loaded, u"Rule#1"), std::u16string(u"ä€ text"));
  DWORD type = 0, value = 0, size = sizeof value;
  ASSERT_EQ(RegQueryValueExW(loaded, u"Height", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 672u);
  BYTE bytes[8] = {};
  size = sizeof bytes;
  ASSERT_EQ(RegQueryValueExW(loaded, u"Odd", nullptr, &type, bytes, &size), ERROR_SUCCESS);
  // The odd length comes back as 3, neither rounded up to whole characters nor extended by a
  // terminator.
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(bytes, odd, 3), 0) << "bytes survive the file exactly";
  EXPECT_EQ(win_standin::RegistryString(u"Software\\BRELIMOR\\Sub\\Deeper", u"Leaf"), std::u16string(u"x"));
}

TEST_F(RegistryTest, BrokenFilesAndMissingFilesFailLoudlyAndKeepTheRegistry) {
  win_standin::SetRegistryString(kSettings, u"Keep", u"me");
  EXPECT_THROW(win_standin::LoadRegistry((file.parent_path() / "qd_no_such_dir" / "x.json").string()), std::runtime_error);
  // The file is well-formed JSON whose "keys" entry has the wrong type, so the parser accepts it
  // and the check of its structure must fail. The temporary stream closes at the end of the
  // statement, which puts the text on disk before it is loaded.
  std::ofstream(file) << "{\"format\": \"quodeck-registry-1\", \"root\": {\"keys\": 5}}";
  EXPECT_THROW(win_standin::LoadRegistry(file.string()), std::runtime_error);
  // Neither failed load may have emptied or partly replaced the registry.
  EXPECT_EQ(win_standin::RegistryString(kSettings, u"Keep"), std::u16string(u"me"));
}

TEST_F(RegistryTest, DeletedKeysAndInjectedFailures) {
  HKEY key = Create();
  HKEY sub = nullptr;
  RegCreateKeyExW(key, u"Child", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, kSettings), ERROR_ACCESS_DENIED) << "a key with subkeys stays";
  EXPECT_EQ(RegDeleteKeyW(key, u"Child"), ERROR_SUCCESS);
  // The handle is still open, but its key is gone; writing through it must not bring the key back.
  EXPECT_EQ(WriteString(sub, u"V", u"1"), ERROR_KEY_DELETED);
  // Re-creating the key does not revive the old handle.
  HKEY fresh = nullptr;
  RegCreateKeyExW(key, u"Child", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &fresh, nullptr);
  EXPECT_EQ(WriteString(sub, u"V", u"1"), ERROR_KEY_DELETED);
  EXPECT_EQ(WriteString(fresh, u"V", u"1"), ERROR_SUCCESS);

  // Set near the end because the registry calls after it are meant to fail. The output handle must
  // stay null then.
  win_standin::SetRegistryFailure(ERROR_ACCESS_DENIED);
  HKEY denied = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &denied), ERROR_ACCESS_DENIED);
  EXPECT_EQ(denied, nullptr);
  // A root other than the current user throws even while an error code is being injected.
  EXPECT_THROW(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &denied), std::logic_error);
}

}  // namespace
