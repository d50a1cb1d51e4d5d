// The menu rebuild at the timer's first tick: the library's items leave the
// Plug-ins menu and come back in the "Q&uodeck" popup, under Finale's ids.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <win_standin.h>
#include <windows.h>

#include <string>
#include <vector>

#include "frame/globals.h"
#include "frame/menu_cache.h"
#include "frame/menu_rebuild.h"
#include "frame/now_timer.h"
#include "frame/tool_table.h"
#include "frame_fixture.h"

namespace {

std::u16string ItemText(HMENU menu, int pos) {
  WCHAR buffer[100] = {};
  GetMenuStringW(menu, pos, buffer, 100, MF_BYPOSITION);
  return buffer;
}

// The texts of a menu level, a separator shown as "-".
std::vector<std::u16string> Level(HMENU menu) {
  std::vector<std::u16string> texts;
  for (int pos = 0; pos < GetMenuItemCount(menu); ++pos) {
    const std::u16string text = ItemText(menu, pos);
    texts.push_back(text.empty() ? u"-" : text);
  }
  return texts;
}

// A menu and everything below it, one text a line, indented by level.
std::vector<std::u16string> Tree(HMENU menu, const std::u16string& indent = u"") {
  std::vector<std::u16string> lines;
  for (const std::u16string& text : Level(menu)) lines.push_back(indent + text);
  for (int pos = GetMenuItemCount(menu) - 1; pos >= 0; --pos) {
    if (const HMENU sub = GetSubMenu(menu, pos)) {
      const std::vector<std::u16string> below = Tree(sub, indent + u"  ");
      lines.insert(lines.begin() + pos + 1, below.begin(), below.end());
    }
  }
  return lines;
}

// Reads Finale's list of plug-in items and not a menu, so it also works after the rebuild has
// emptied the Plug-ins menu. The text must match exactly; 0 means not found.
UINT PluginItemId(const std::u16string& text) {
  for (const finale_standin::PluginItem& item : finale_standin::PluginItems()) {
    if (item.text == text) return item.commandId;
  }
  return 0;
}

class MenuRebuildTest : public FrameTest {
 protected:
  // Language and option are set before the plug-in starts, so that it never runs with other
  // values. The option reaches the library through the options double, as the row menuInMenuBar.
  void Start(bool topMenu, finale_standin::Language lang = finale_standin::Language::English) {
    finale_standin::SetLanguage(lang);
    Engine().topMenuOption = topMenu ? 1 : 0;
    StartPlugin();
  }
  HMENU Bar() { return GetMenu(finale_standin::MainWindow()); }
};

TEST_F(MenuRebuildTest, TheFirstTickPutsThePopupAtTheEndOfTheMenuBar) {
  Start(true);
  // All 77 items are the library's own, as no other plug-in was added; that is why the menu must
  // be empty after the tick.
  ASSERT_EQ(GetMenuItemCount(finale_standin::PluginsMenu()), 77);
  const int barCount = GetMenuItemCount(Bar());
  win_standin::Advance(kTimerStartMs);
  ASSERT_TRUE(Frame.MenuCreated);
  EXPECT_EQ(GetMenuItemCount(Bar()), barCount + 1);
  EXPECT_EQ(ItemText(Bar(), barCount), u"Q&uodeck");
  EXPECT_EQ(GetSubMenu(Bar(), barCount), Frame.QuodeckMenu);
  EXPECT_EQ(GetMenuItemCount(finale_standin::PluginsMenu()), 0);
  EXPECT_FALSE(Frame.NowEvent->Timer1->Enabled()) << "the timer stops once the menu is built";

  const std::vector<std::u16string> top = {
      u"&Browser...", u"-", u"M&usic", u"&Spacing", u"Layou&t", u"-", u"Mo&dify",
      u"&New Spacing...", u"-", u"&Lyrics", u"&Parts", u"&Miscellaneous", u"-",
      u"P&rint Multiple Files...", u"Save Multiple Files As Audio...", u"&Options...",
      u"Us&er Manual", u"-", u"A&bout..."};
  EXPECT_EQ(Level(Frame.QuodeckMenu), top);
  const std::vector<std::u16string> music = {
      u"&Harmonics...", u"&Beam Breaker...", u"&Tremolos...", u"-", u"&Respell Notes",
      u"&Accidentals...", u"&Fill...", u"-", u"Create Hair&pins...", u"Create S&lurs...",
      u"Laisser &Vibrer", u"-", u"&Combine Rhythms and Pitches...", u"Cr&oss-Staff...",
      u"&Smart Split Point...", u"-", u"Add Pitch Names...", u"&Parenthesized Trill Notes...",
      u"Fix Trill Notes (if accidentals changed)"};
  // Position 2 is "M&usic", because the separator after "&Browser..." counts as a position too.
  EXPECT_EQ(Level(GetSubMenu(Frame.QuodeckMenu, 2)), music);

  // Every row found its id, and each group row knows its submenu.
  for (int row = 0; row < Frame.extcount; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(static_cast<UINT>(Plugin.MyItemIDs[row]), 0x7000u + row);
  }
  EXPECT_EQ(Frame.extensions[1].submenuNumber, 1);
  EXPECT_EQ(Frame.extensions[Frame.extcount - 1].submenuNumber, 0);
  // Finale lists this item with a "QD " prefix, while the Music submenu above shows it without.
  EXPECT_EQ(static_cast<UINT>(Frame.MiscMenuIDs[0]), PluginItemId(u"QD Fix Trill Notes (if accidentals changed)"));
}

TEST_F(MenuRebuildTest, WithoutTheMenuBarOptionThePopupIsTheFirstPlugInItem) {
  // Added before the start, so this item stands ahead of the library's own; the popup must still
  // come out in front of it.
  AppendMenuW(finale_standin::PluginsMenu(), MF_STRING, 0x6000, u"Other Plug-in");
  Start(false);
  const int barCount = GetMenuItemCount(Bar());
  win_standin::Advance(kTimerStartMs);
  ASSERT_TRUE(Frame.MenuCreated);
  EXPECT_EQ(GetMenuItemCount(Bar()), barCount);
  EXPECT_EQ(Level(finale_standin::PluginsMenu()), (std::vector<std::u16string>{u"Q&uodeck", u"Other Plug-in"}));
  EXPECT_EQ(GetSubMenu(finale_standin::PluginsMenu(), 0), Frame.QuodeckMenu);
}

// Unloading gives Finale's menus back as they were before the plug-in came,
// wherever the popup went; started again in the same process, the library
// rebuilds its popup once, from the items Finale lists anew.
TEST_F(MenuRebuildTest, TerminateGivesTheMenusBackAndARestartRebuildsThem) {
  AppendMenuW(finale_standin::PluginsMenu(), MF_STRING, 0x6000, u"Other Plug-in");
  for (bool topMenu : {true, false}) {
    SCOPED_TRACE(topMenu ? "popup in the menu bar" : "popup in the Plug-ins menu");
    // Taken anew in each pass, after the previous one has stopped the plug-in, so the second pass
    // starts from menus that were already built and restored.
    const std::vector<std::u16string> fresh = Tree(Bar());
    Start(topMenu);
    win_standin::Advance(kTimerStartMs);
    ASSERT_TRUE(Frame.MenuCreated);
    const std::vector<std::u16string> built = Tree(Bar());
    // Without a visible change here, the comparison after the stop would prove nothing.
    ASSERT_NE(built, fresh);

    finale_standin::StopPlugin();
    EXPECT_EQ(Tree(Bar()), fresh);
    EXPECT_FALSE(Frame.MenuCreated);
    EXPECT_EQ(Frame.QuodeckMenu, nullptr);
    EXPECT_TRUE(Frame.Cache.empty()) << "no cached text names a menu that is gone";

    Start(topMenu);
    win_standin::Advance(kTimerStartMs);
    ASSERT_TRUE(Frame.MenuCreated);
    EXPECT_EQ(Tree(Bar()), built) << "the same menus as after the first start";
    finale_standin::StopPlugin();
  }
}

TEST_F(MenuRebuildTest, GermanGroupTitles) {
  Start(true, finale_standin::Language::German);
  ASSERT_EQ(Host.language, 1);
  win_standin::Advance(kTimerStartMs);
  ASSERT_TRUE(Frame.MenuCreated);
  std::vector<std::u16string> groups;
  for (int pos = 0; pos < GetMenuItemCount(Frame.QuodeckMenu); ++pos) {
    // Only group rows have a submenu; separators and plain commands give null and are left out.
    if (GetSubMenu(Frame.QuodeckMenu, pos) != nullptr) groups.push_back(ItemText(Frame.QuodeckMenu, pos));
  }
  EXPECT_EQ(groups, (std::vector<std::u16string>{u"&Noten", u"&Ausrichtung", u"&Systemlayout",
                                                 u"Ve&r\u00e4ndern", u"&Liedtext", u"S&timmen",
                                                 u"Vers&chiedenes"}));
}

TEST_F(MenuRebuildTest, ChoosingAnItemOfThePopupStillInvokesTheLibraryWithItsIndex) {
  Start(true);
  win_standin::Advance(kTimerStartMs);
  const HMENU music = GetSubMenu(Frame.QuodeckMenu, 2);
  const int lastPos = GetMenuItemCount(music) - 1;
  const UINT id = GetMenuItemID(music, lastPos);
  const size_t before = finale_standin::Invocations().size();
  SendMessageW(finale_standin::MainWindow(), WM_COMMAND, id, 0);
  ASSERT_EQ(finale_standin::Invocations().size(), before + 1);
  // The popup keeps the ids Finale gave, so the offset from 0x7000 is the index Finale passes to
  // the library: 0x7002 would give 2.
  EXPECT_EQ(static_cast<UINT>(finale_standin::Invocations().back().index), id - 0x7000u);
  EXPECT_EQ(Frame.extensions[finale_standin::Invocations().back().index].toolId, 200);
}

TEST_F(MenuRebuildTest, AMissingBrowserItemIsTriedAgainAtTheNextTickAndThePopupIsBuiltOnce) {
  Start(true);
  const UINT browserId = PluginItemId(std::u16string(gettoolname(0)));
  ASSERT_NE(browserId, 0u);
  const std::u16string browserText = gettoolname(0);
  // Takes away only row 0's item, so the first tick finds all rows but this one.
  DeleteMenu(finale_standin::PluginsMenu(), browserId, MF_BYCOMMAND);
  win_standin::Advance(kTimerStartMs);
  EXPECT_FALSE(Frame.MenuCreated);
  EXPECT_EQ(Plugin.MyItemIDs[0], 0);
  EXPECT_EQ(GetMenuItemCount(finale_standin::PluginsMenu()), 0) << "the rows found are removed";
  // The timer must keep running while a row is missing, since its next tick is what tries again.
  EXPECT_TRUE(Frame.NowEvent->Timer1->Enabled());

  AppendMenuW(finale_standin::PluginsMenu(), MF_STRING, browserId, browserText.c_str());
  const int barCount = GetMenuItemCount(Bar());
  win_standin::Advance(kTimerStartMs);
  ASSERT_TRUE(Frame.MenuCreated);
  EXPECT_EQ(static_cast<UINT>(Plugin.MyItemIDs[0]), browserId);
  // The first tick already removed this row's item from the menu, so a second search could not
  // find it; its id has to survive from that tick.
  EXPECT_EQ(static_cast<UINT>(Plugin.MyItemIDs[1]), 0x7001u) << "rows found earlier keep their ids";
  // A further call after the popup is built must change nothing: the bar has gained one title, not
  // two.
  LookIntoMenu();
  EXPECT_EQ(GetMenuItemCount(Bar()), barCount + 1);
}

TEST_F(MenuRebuildTest, ItemsInsideASubmenuAreFoundAndTheEmptiedSubmenuIsDeleted) {
  Start(true);
  const HMENU plugins = finale_standin::PluginsMenu();
  // Move the first three items into a submenu, followed by another plug-in.
  const HMENU folder = CreatePopupMenu();
  for (int i = 0; i < 3; ++i) {
    // Position 0 each time, because deleting an item moves the next one up. Text and id are read
    // before the delete, as they cannot be read from the menu afterwards.
    const std::u16string text = ItemText(plugins, 0);
    const UINT id = GetMenuItemID(plugins, 0);
    DeleteMenu(plugins, 0, MF_BYPOSITION);
    AppendMenuW(folder, MF_STRING, id, text.c_str());
  }
  InsertMenuW(plugins, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(folder), u"Quodeck Items");
  InsertMenuW(plugins, 1, MF_BYPOSITION | MF_STRING, 0x6000, u"Other Plug-in");
  win_standin::Advance(kTimerStartMs);
  ASSERT_TRUE(Frame.MenuCreated);
  // The folder held nothing but library items, so it goes once they are taken out, while the other
  // plug-in's item stays.
  EXPECT_EQ(Level(plugins), std::vector<std::u16string>{u"Other Plug-in"});
  // Row 2 was the last of the three moved, so its id can only have been found inside the folder.
  EXPECT_EQ(static_cast<UINT>(Plugin.MyItemIDs[2]), 0x7002u);
}

TEST_F(MenuRebuildTest, ThePopupReachesTheCacheWithoutItsSeparators) {
  Start(true);
  win_standin::Advance(kTimerStartMs);
  const HMENU music = GetSubMenu(Frame.QuodeckMenu, 2);
  struct Expected {
    HMENU menu;
    int pos;
    std::u16string text;
  };
  // Cached positions count the separators although these are not recorded: "&Respell Notes" is at
  // 4, behind three items and a separator.
  const Expected expected[] = {{Frame.QuodeckMenu, 0, u"&Browser..."}, {Frame.QuodeckMenu, 2, u"M&usic"},
                               {music, 4, u"&Respell Notes"}, {Frame.QuodeckMenu, 18, u"A&bout..."}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.pos);
    WCHAR buffer[100] = {};
    // An answer of 1 means the text came from the cache; a live read of "A&bout..." would answer
    // its length, 9.
    EXPECT_EQ(CachedGetMenuString(e.menu, e.pos, buffer, 100, MF_BYPOSITION, false, false), 1);
    EXPECT_EQ(std::u16string(buffer), e.text);
  }
  for (const TMenuStringCache& entry : Frame.Cache) EXPECT_NE(entry.itemtext[0], u'-');
}

}  // namespace
