// Keyboard settings in the registry and the names of keys.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <win_standin.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "frame/globals.h"
#include "frame/program_options.h"
#include "frame_fixture.h"

namespace {

const std::u16string kKey = u"Software\\BRELIMOR";

// Most tests put raw text into the registry, call ReadOptions and look at Frame and Plugin. This
// way they can also supply lists that WriteOptions would never produce.
class ProgramOptionsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The year is part of the set-up because ReadOptions chooses the name of its marker by it.
    Host.FinaleVersion = 2025;
  }
  void Store(const char16_t* name, const std::u16string& value) {
    win_standin::SetRegistryString(kKey, name, value);
  }
};

TEST_F(ProgramOptionsTest, AnEmptyRegistryGivesTheDefaultsAndWritesOnlyTheMarker) {
  ReadOptions();
  EXPECT_EQ(Frame.hotkey, 0);
  EXPECT_FALSE(Frame.shift || Frame.ctrl || Frame.alt);
  EXPECT_EQ(Plugin.metatool, '1');
  EXPECT_TRUE(Plugin.enableassignments);
  // These are DEL, BACKSP, HOME and END, in list order. Each is mapped to itself with only the ask
  // flag set and is not enabled.
  const int keys[] = {46, 8, 36, 35};
  ASSERT_EQ(Frame.Assignments.size(), 4u);
  for (size_t i = 0; i < Frame.Assignments.size(); ++i) {
    SCOPED_TRACE(i);
    const TAssignment& a = Frame.Assignments[i];
    EXPECT_EQ(a.oldkey, keys[i]);
    EXPECT_EQ(a.newkey, keys[i]);
    EXPECT_EQ(a.flags, kAssignAsk);
    EXPECT_FALSE(IsSet(a.enabled) || IsSet(a.ismenu) || IsSet(a.oldshift) || IsSet(a.newshift));
  }
  EXPECT_EQ(win_standin::RegistryString(kKey, u"asknl2k"), std::u16string(u"1"));
  // The defaults live in memory only. A stored list appears when the options are written, not when
  // they are read.
  EXPECT_FALSE(win_standin::RegistryString(kKey, u"Assignments64").has_value());
}

// A stored list the program did not write (no switch, or characters that are
// no hexadecimal digits) counts as absent: the four defaults, remapper on.
TEST_F(ProgramOptionsTest, AnUnreadableKeyListGivesTheDefaults) {
  // A well-formed list with its switch on. The variants below spoil one thing each: a switch that
  // is neither 0 nor 1, two digits in the middle of a record, a character outside ASCII, or a
  // leading blank.
  const std::u16string readable = u"1" + win_standin::Widen(AssignmentsText(false, DefaultAssignments()).substr(1));
  for (const std::u16string& garbage :
       {std::u16string(u"x"), std::u16string(u"2") + readable.substr(1), readable.substr(0, 20) + u"zz" + readable.substr(22),
        std::u16string(u"\u00e9") + readable.substr(1), std::u16string(u" 1")}) {
    SCOPED_TRACE(win_standin::Narrow(garbage));
    // Both settings start as the opposite of what is expected, so a ReadOptions that left them
    // alone would fail the test.
    Frame.Assignments.clear();
    Plugin.enableassignments = false;
    Store(u"Assignments64", garbage);
    ReadOptions();
    EXPECT_TRUE(Plugin.enableassignments);
    ASSERT_EQ(Frame.Assignments.size(), 4u);
    EXPECT_EQ(Frame.Assignments[0].oldkey, 46);
    EXPECT_EQ(Frame.Assignments[3].oldkey, 35);
  }
  // The switch alone is a list the program wrote: remapper off, no records.
  Store(u"Assignments64", u"0");
  ReadOptions();
  EXPECT_FALSE(Plugin.enableassignments);
  EXPECT_TRUE(Frame.Assignments.empty());
}

TEST_F(ProgramOptionsTest, TheMarkerNameFollowsTheVersionAndANumLockRecordSuppressesIt) {
  // Key 144 is Num Lock and 107 is the plus key of the number pad.
  TAssignment numLock;
  numLock.oldkey = 144;
  numLock.newkey = 107;
  struct Case {
    int year;
    std::string stored;
    const char16_t* writtenMarker;  // null: no marker
  };
  const Case cases[] = {
      {2025, "", u"asknl2k"},
      {1998, "", u"asknl"},
      {2025, AssignmentsText(true, {numLock}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    // Each case needs an empty registry. Without this, the asknl2k marker from the first case
    // would still be found in the third, which expects none.
    win_standin::Reset();
    Host.FinaleVersion = c.year;
    if (!c.stored.empty()) Store(u"Assignments64", win_standin::Widen(c.stored));
    ReadOptions();
    for (const char16_t* marker : {u"asknl2k", u"asknl"}) {
      // When writtenMarker is null, neither name may be present. Otherwise exactly the named one
      // must exist, so a marker written under the other version's name fails too.
      const bool expected = c.writtenMarker != nullptr && std::u16string_view(marker) == c.writtenMarker;
      EXPECT_EQ(win_standin::RegistryString(kKey, marker).has_value(), expected);
    }
  }
}

// The code is reduced to eight bits, so 300 becomes 300 - 256 = 44. Missing modifier letters count
// as off, and a missing or unreadable number gives 0: "S" alone is Shift with no key.
TEST_F(ProgramOptionsTest, TheHotkeyTextGivesModifiersAndAnEightBitCode) {
  struct Case {
    const char16_t* stored;
    bool s, c, a;
    int code;
  };
  const Case cases[] = {
      {u"SCA300", true, true, true, 44},  {u"sCa112", false, true, false, 112},
      {u"scA0", false, false, true, 0},   {u"sca", false, false, false, 0},
      {u"S", true, false, false, 0},      {u"scaxyz", false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(win_standin::Narrow(c.stored));
    Store(u"ExplorerHotkeyV3", c.stored);
    ReadOptions();
    EXPECT_EQ(Frame.shift, c.s);
    EXPECT_EQ(Frame.ctrl, c.c);
    EXPECT_EQ(Frame.alt, c.a);
    EXPECT_EQ(Frame.hotkey, c.code);
  }
}

// An absent value differs from an unreadable one: the hotkey and modifiers already in memory stay,
// and are not reset to 0.
TEST_F(ProgramOptionsTest, AnAbsentHotkeyKeepsTheValuesHeld) {
  Frame.hotkey = 113;
  Frame.ctrl = true;
  ReadOptions();
  EXPECT_EQ(Frame.hotkey, 113);
  EXPECT_TRUE(Frame.ctrl);
}

TEST_F(ProgramOptionsTest, TheMetatoolIsTheFirstCharacterInUpperCase) {
  struct Case {
    const char16_t* stored;
    char metatool;
  };
  // An empty value gives metatool 0, not the default '1', which applies when the value is absent.
  // Characters after the first are ignored, so "z9" gives 'Z'.
  for (const Case& c : {Case{u"a", 'A'}, Case{u"", 0}, Case{u"z9", 'Z'}, Case{u"#", '#'}, Case{u"Q", 'Q'}}) {
    SCOPED_TRACE(win_standin::Narrow(c.stored));
    Store(u"ExplorerMetatool", c.stored);
    ReadOptions();
    EXPECT_EQ(Plugin.metatool, c.metatool);
  }
}

TEST_F(ProgramOptionsTest, TheStoredListRoundTripsAndCountsOnlyWholeRecords) {
  TAssignment remap;
  remap.oldkey = 112;
  // A new key above 255 shows that this field is not cut to eight bits as the hotkey is.
  remap.newkey = 0x4123;
  remap.enabled = 1;
  remap.flags = 0x82;  // unknown bits pass through
  remap.ismenu = 1;
  remap.oldctrl = 1;
  remap.newalt = 1;
  // A non-zero reserved byte proves that the whole record is carried through, not just the fields
  // in use.
  remap.reserved2[1] = 0x5A;
  const std::string full = AssignmentsText(false, {remap, DefaultAssignments()[0]});
  ASSERT_EQ(full.size(), 81u);
  struct Case {
    std::string stored;
    bool enabled;
    size_t records;
  };
  // Behind the switch, 59 digits hold one record of 40 and a rest of 19, which is dropped. With 79
  // digits the second record has 39, and the single digit left for its last byte is still enough
  // for it to count.
  const Case cases[] = {
      {"0", false, 0},
      {full, false, 2},
      {"1" + full.substr(1, 59), true, 1},  // 60 characters: one record
      {"1" + full.substr(1, 79), true, 2},  // the second record misses its last digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Store(u"Assignments64", win_standin::Widen(c.stored));
    ReadOptions();
    EXPECT_EQ(Plugin.enableassignments, c.enabled);
    ASSERT_EQ(Frame.Assignments.size(), c.records);
    if (c.records > 0) {
      // Comparing the raw bytes covers the unknown flag bits and the reserved bytes as well.
      EXPECT_EQ(std::memcmp(&Frame.Assignments[0], &remap, sizeof(TAssignment)), 0);
    }
  }
  // The last record of the short text lost the low digit of its last byte only.
  EXPECT_EQ(Frame.Assignments[1].oldkey, 46);
}

TEST_F(ProgramOptionsTest, WriteOptionsStoresTheSwitchAndTheRecordsUnderTheOpenKey) {
  ReadOptions();
  Plugin.enableassignments = false;
  Frame.Assignments[1].enabled = 1;
  const std::vector<TAssignment> written = Frame.Assignments;
  // WriteOptions writes to the key that is already open in QuodeckReg. The caller must open it
  // first and close it afterwards.
  Host.QuodeckReg->OpenKey("Software\\BRELIMOR", true);
  WriteOptions();
  Host.QuodeckReg->CloseKey();
  const auto stored = win_standin::RegistryString(kKey, u"Assignments64");
  ASSERT_TRUE(stored.has_value());
  // The leading 0 is the remapper switched off. The first record follows unchanged, DEL to DEL
  // with the ask flag.
  EXPECT_EQ(stored->substr(0, 41), u"02E0000002E000000000100000000000000000000");
  Frame.Assignments.clear();
  ReadOptions();
  EXPECT_FALSE(Plugin.enableassignments);
  ASSERT_EQ(Frame.Assignments.size(), written.size());
  // The copy was taken before writing, so equal bytes show that the tick set on the second record
  // also survived the round trip.
  EXPECT_EQ(std::memcmp(Frame.Assignments.data(), written.data(), written.size() * sizeof(TAssignment)), 0);
}

TEST_F(ProgramOptionsTest, KeyNamesAndIdentificationAgree) {
  struct Case {
    int code;
    const char* name;
  };
  // Letters and digits are named by themselves and special keys by a word. A code without a name
  // becomes "#" and its number, as with "#44", and that form can be read back too.
  const Case named[] = {{0, ""},       {48, "0"},       {65, "A"},     {90, "Z"},    {186, "#186"},
                        {42, "PRINT"}, {44, "#44"},     {46, "DEL"},   {107, "GRAY +"}, {110, "NUM ."},
                        {220, "CARET"}, {123, "F12"},   {8, "BACKSP"}, {97, "#97"}};
  for (const Case& c : named) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(getkeyname(c.code, false), c.name);
    // Code 0 has an empty name; the empty text is tested in the other direction further down.
    if (c.code != 0) {
      EXPECT_EQ(identifykey(c.name), c.code) << "the name leads back to the key";
    }
  }
  struct Typed {
    const char* text;
    int code;
  };
  // Names are matched in any case. After "#" at most three digits count, so "#1234" gives 123,
  // while "#" alone or "#x1" gives 0. Two letters such as "Ab" name no key.
  const Typed typed[] = {{"gray +", 107}, {"x", 88},  {"Ab", 0},  {"", 0},     {"(none)", 0},
                         {"#1234", 123},  {"#", 0},   {"#x1", 0}, {"f1", 112}, {"Num .", 110}};
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(identifykey(t.text), t.code);
  }
}

TEST_F(ProgramOptionsTest, ModifierPrefixesComeInShiftCtrlAltOrder) {
  EXPECT_EQ(getshiftname(false, false, false), "");
  EXPECT_EQ(getshiftname(true, false, true), "Shift-Alt-");
  EXPECT_EQ(getshiftname(true, true, true), "Shift-Ctrl-Alt-");
  EXPECT_EQ(getshiftname(false, true, false), "Ctrl-");
}

TEST_F(ProgramOptionsTest, MenuCommandsAreNamedByTheirCleanTextOrAsInaccessible) {
  Host.hMainWindow = finale_standin::MainWindow();
  AppendMenuW(finale_standin::PluginsMenu(), MF_STRING, 0x6001, u"&Transpose...\tCtrl+T");
  // The ampersand and the shortcut text after the tab are removed from the menu text, but the dots
  // stay.
  EXPECT_EQ(getkeyname(0x6001, true), "Transpose...");
  // No menu item has command 4711, so the number stands in for its name.
  EXPECT_EQ(getkeyname(4711, true), "#4711 (menu currently inaccessible)");
}

}  // namespace
