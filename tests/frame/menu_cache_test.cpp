// The menu-string cache: first text per position, no separators, 45-unit
// texts, lookups by command across menus, refresh of changed titles, and the
// scan of Finale's menu bar.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <windows.h>

#include <string>

#include "frame/globals.h"
#include "frame/menu_cache.h"
#include "frame_fixture.h"

namespace {

// Checks how menu texts, ids and submenus are remembered and when the live menu is asked instead.
// Each test gets an empty popup menu of its own, and the lookups fill Frame.Cache as a side
// effect, so the order of reads and menu changes matters. The answer tells the source apart: a
// live read gives the text's length, a cached one gives 1. Tests change the live menu between two
// reads to see which of the two is reported.
constexpr int kBuffer = 100;

class MenuCacheTest : public FrameTest {
 protected:
  HMENU menu = nullptr;
  void SetUp() override {
    FrameTest::SetUp();
    menu = CreatePopupMenu();
  }
  // Answer and text of a lookup.
  std::pair<int, std::u16string> Lookup(HMENU m, int item, int flags, bool refresh = false,
                                        bool anymenu = false) {
    // Zero-filled, so a lookup that writes nothing gives an empty text instead of stack garbage.
    WCHAR buffer[kBuffer] = {};
    const int result = CachedGetMenuString(m, item, buffer, kBuffer, flags, refresh, anymenu);
    return {result, buffer};
  }
};

TEST_F(MenuCacheTest, APositionKeepsTheTextSeenFirst) {
  AppendMenuW(menu, MF_STRING, 101, u"&Old Title");
  const auto first = Lookup(menu, 0, MF_BYPOSITION);
  EXPECT_EQ(first.first, 10) << "the first read is live";
  EXPECT_EQ(first.second, u"&Old Title");
  // Changes the live item only. The cache is not told, so both the old text and the old id 101
  // must survive.
  ModifyMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 102, u"&New Title");
  const auto later = Lookup(menu, 0, MF_BYPOSITION);
  EXPECT_EQ(later.first, 1);
  EXPECT_EQ(later.second, u"&Old Title");
  EXPECT_EQ(CachedGetMenuItemID(menu, 0), 101);
}

TEST_F(MenuCacheTest, TextsStartingWithADashAreNeverRecorded) {
  struct Case {
    const char16_t* text;
    size_t recorded;
  };
  for (const Case& c : {Case{u"--------", 0}, Case{u"-Dash item", 0}, Case{u"", 0}, Case{u"Item", 1}}) {
    SCOPED_TRACE(std::string(c.text, c.text + std::u16string_view(c.text).size()));
    Frame.Cache.clear();
    CacheMenuString(menu, 0, 7, 0, c.text);
    EXPECT_EQ(Frame.Cache.size(), c.recorded);
  }
  Frame.Cache.clear();
  AppendMenuW(menu, MF_STRING, 103, u"-Dash item");
  // The rule goes by the first character, so this ordinary item is skipped like a separator. A
  // cached second read would answer 1; 10 both times is the text's length.
  for (int read = 0; read < 2; ++read) {
    const auto answer = Lookup(menu, 0, MF_BYPOSITION);
    EXPECT_EQ(answer.first, 10) << "read live every time";
    EXPECT_EQ(answer.second, u"-Dash item");
  }
  EXPECT_TRUE(Frame.Cache.empty());
}

TEST_F(MenuCacheTest, ALongTextIsWholeAtTheFirstReadAndCutTo45UnitsFromTheCache) {
  const std::u16string text(60, u'x');
  AppendMenuW(menu, MF_STRING, 104, text.c_str());
  // The first read passes all 60 units through, which fit the 100-unit buffer with their
  // terminator. Only the recorded copy is cut.
  EXPECT_EQ(Lookup(menu, 0, MF_BYPOSITION).second, text);
  const auto cached = Lookup(menu, 0, MF_BYPOSITION);
  EXPECT_EQ(cached.first, 1);
  EXPECT_EQ(cached.second, text.substr(0, kCachedTextUnits));
}

TEST_F(MenuCacheTest, ALookupByCommandFindsAnEntryOfAnyMenuOnlyWhenAskedTo) {
  const HMENU other = CreatePopupMenu();
  CacheMenuString(other, 0, 4711, 0, u"&Browser...");
  const auto any = Lookup(menu, 4711, MF_BYCOMMAND, false, true);
  EXPECT_EQ(any.first, 1);
  EXPECT_EQ(any.second, u"&Browser...");
  // The entry belongs to the other menu and this menu has no items, so without anymenu neither the
  // cache nor the live menu can answer.
  const auto own = Lookup(menu, 4711, MF_BYCOMMAND, false, false);
  EXPECT_EQ(own.first, 0);
  EXPECT_EQ(own.second, u"");
  EXPECT_EQ(Frame.Cache.size(), 1u) << "lookups by command record nothing";
}

TEST_F(MenuCacheTest, RefreshRecordsAChangedTitleBehindTheLastCachedPosition) {
  AppendMenuW(menu, MF_STRING, 201, u"&File");
  AppendMenuW(menu, MF_STRING, 202, u"&Edit");
  Lookup(menu, 0, MF_BYPOSITION);
  Lookup(menu, 1, MF_BYPOSITION);
  EXPECT_EQ(CachedGetMaxID(menu, false), 2) << "the live count, one past the last item";
  ModifyMenuW(menu, 1, MF_BYPOSITION | MF_STRING, 203, u"&Tools");
  // Positions 0 and 1 are cached by now. The refresh sees the unknown live title "&Tools" and
  // records it at position 2, yet still answers with the text first seen at position 1.
  const auto refreshed = Lookup(menu, 1, MF_BYPOSITION, true);
  EXPECT_EQ(refreshed.second, u"&Edit") << "the position keeps its first text";
  // With true the answer is the highest cached position, here 2 for entries 0, 1 and 2; it equals
  // the live count above only by coincidence.
  EXPECT_EQ(CachedGetMaxID(menu, true), 2);
  EXPECT_EQ(Lookup(menu, 2, MF_BYPOSITION).second, u"&Tools");
  EXPECT_EQ(CachedGetMenuItemID(menu, 2), 203);
  Lookup(menu, 1, MF_BYPOSITION, true);
  EXPECT_EQ(CachedGetMaxID(menu, true), 2) << "a title already cached is not recorded again";
}

TEST_F(MenuCacheTest, ASubmenuRecordedEarlierIsReturnedFromTheCache) {
  const HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 301, u"Inner");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&Outer");
  Lookup(menu, 0, MF_BYPOSITION);
  // RemoveMenu detaches the submenu without destroying it, so its handle stays valid for the
  // comparison; DeleteMenu would destroy it.
  RemoveMenu(menu, 0, MF_BYPOSITION);
  EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
  EXPECT_EQ(CachedGetSubMenu(menu, 0), sub);
}

TEST_F(MenuCacheTest, ScanMenusRecordsTheBarFromItsSecondTitleDown) {
  // Set by hand because this test does not start the plug-in.
  Host.hMainWindow = finale_standin::MainWindow();
  const HMENU bar = GetMenu(Host.hMainWindow);
  AppendMenuW(finale_standin::PluginsMenu(), MF_STRING, 0x6000, u"Other Plug-in");
  ScanMenus();
  bool sawFirstTitle = false;
  bool sawPlugins = false;
  bool sawOtherItem = false;
  for (const TMenuStringCache& entry : Frame.Cache) {
    const std::u16string text = entry.itemtext;
    if (entry.menu == bar && entry.pos == 0) sawFirstTitle = true;
    if (entry.menu == bar && text == u"Plug-&ins") sawPlugins = entry.submenu == finale_standin::PluginsMenu();
    if (entry.menu == finale_standin::PluginsMenu() && text == u"Other Plug-in") sawOtherItem = entry.id == 0x6000;
  }
  EXPECT_FALSE(sawFirstTitle);
  EXPECT_TRUE(sawPlugins);
  EXPECT_TRUE(sawOtherItem);
}

}  // namespace
