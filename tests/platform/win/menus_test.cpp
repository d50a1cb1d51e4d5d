// Menus: a menu bar with popups, found and changed by position and by command.
#include <gtest/gtest.h>
#include <win_standin.h>

#include <string>

#include "desktop_fixture.h"

namespace {

// Each test starts from the same bar of three popups, attached to a recording window, and reads or
// changes it by position, by command id or by handle. Positions shift as items come and go, so the
// order of steps within a test matters. A submenu belongs to the item that holds it: deleting or
// replacing that item destroys the submenu with all below it, and destroying the window destroys
// the bar. TextByPosition returns an item's label; its zeroed buffer reads as empty text if
// nothing is written to it.
std::u16string TextByPosition(HMENU m, UINT pos) {
  char16_t buf[100] = {};
  GetMenuStringW(m, pos, buf, 100, MF_BYPOSITION);
  return buf;
}

class MenuTest : public DesktopTest {
 protected:
  // File | Edit | Plug-&ins (Item A 101, ---, Item B 102, Tools > Item C 103)
  void SetUp() override {
    DesktopTest::SetUp();
    main = RecordingWindow(u"Finale");
    bar = CreateMenu();
    file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 1, u"&Open");
    edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, 2, u"&Undo");
    plugins = CreatePopupMenu();
    tools = CreatePopupMenu();
    AppendMenuW(plugins, MF_STRING, 101, u"Item A");
    AppendMenuW(plugins, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(plugins, MF_STRING, 102, u"Item B");
    AppendMenuW(tools, MF_STRING, 103, u"Item C");
    // With MF_POPUP the id parameter carries the submenu's handle instead of a command id.
    AppendMenuW(plugins, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), u"Tools");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(plugins), u"Plug-&ins");
    ASSERT_TRUE(SetMenu(main, bar));
  }

  HWND main = nullptr;
  HMENU bar = nullptr, file = nullptr, edit = nullptr, plugins = nullptr, tools = nullptr;
};

TEST_F(MenuTest, ItemsFoundByPositionAndByCommand) {
  ASSERT_EQ(GetMenu(main), bar);
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(TextByPosition(bar, 2), u"Plug-&ins");
  EXPECT_EQ(GetSubMenu(bar, 2), plugins);
  // Item A is a plain command, so it has no submenu to return.
  EXPECT_EQ(GetSubMenu(plugins, 0), nullptr);

  struct Case {
    int pos;
    UINT id;
  };
  // A separator answers with its id 0. A popup has no command id and answers -1, as does a
  // position past the end.
  const Case ids[] = {{0, 101}, {1, 0}, {2, 102}, {3, static_cast<UINT>(-1)}, {9, static_cast<UINT>(-1)}};
  for (const auto& c : ids) {
    SCOPED_TRACE(c.pos);
    EXPECT_EQ(GetMenuItemID(plugins, c.pos), c.id);
  }

  // By command, the search reaches into submenus of submenus.
  char16_t buf[100] = {};
  EXPECT_EQ(GetMenuStringW(bar, 103, buf, 100, MF_BYCOMMAND), 6);
  EXPECT_EQ(std::u16string(buf), u"Item C");
  EXPECT_EQ(GetMenuStringW(bar, 999, buf, 100, MF_BYCOMMAND), 0);
  // The length counts the ampersand too: "Plug-&ins" has 9 characters.
  EXPECT_EQ(GetMenuStringW(bar, 2, nullptr, 0, MF_BYPOSITION), 9) << "length without a buffer";

  char ansi[5] = {};
  // The buffer size includes the terminator, so 5 bytes leave room for 4 characters.
  EXPECT_EQ(GetMenuStringA(bar, 2, ansi, 5, MF_BYPOSITION), 4);
  EXPECT_STREQ(ansi, "Plug");

  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  char16_t text[100] = {};
  info.dwTypeData = text;
  info.cch = 100;
  ASSERT_TRUE(GetMenuItemInfoW(plugins, 3, TRUE, &info));
  EXPECT_EQ(info.hSubMenu, tools);
  EXPECT_EQ(std::u16string(text), u"Tools");
  EXPECT_EQ(info.cch, 5u);
  // The call above replaced cch with the text length, 5. It has to hold the buffer's capacity
  // again before the structure is reused.
  info.dwTypeData = text;
  info.cch = 100;
  // FALSE asks by command: 102 is found from the bar although it sits in the Plug-ins popup.
  ASSERT_TRUE(GetMenuItemInfoW(bar, 102, FALSE, &info));
  EXPECT_EQ(info.wID, 102u);
  EXPECT_EQ(info.hSubMenu, nullptr);
  EXPECT_FALSE(GetMenuItemInfoW(bar, 999, FALSE, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
}

TEST_F(MenuTest, PopupInsertedAtTopAndItemsDeletedByPosition) {
  HMENU own = CreatePopupMenu();
  AppendMenuW(own, MF_STRING, 500, u"Transpose...");
  AppendMenuW(own, MF_STRING | MF_MENUBARBREAK, 501, u"Respell");
  ASSERT_TRUE(InsertMenuW(plugins, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(own), u"Q&uodeck"));
  EXPECT_EQ(TextByPosition(plugins, 0), u"Q&uodeck");
  EXPECT_EQ(TextByPosition(plugins, 1), u"Item A");
  EXPECT_EQ(GetMenuState(own, 1, MF_BYPOSITION) & MF_MENUBARBREAK, static_cast<UINT>(MF_MENUBARBREAK));

  // Delete Item A: later items move up.
  ASSERT_TRUE(DeleteMenu(plugins, 1, MF_BYPOSITION));
  // After the insertion there were five items. Now they are Q&uodeck, the separator, Item B and
  // Tools, which puts Item B at position 2 and Tools at 3.
  EXPECT_EQ(GetMenuItemCount(plugins), 4);
  EXPECT_EQ(GetMenuItemID(plugins, 2), 102u);
  // Deleting the Tools popup destroys its submenu; Item C is gone everywhere.
  ASSERT_TRUE(DeleteMenu(plugins, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(tools));
  EXPECT_EQ(GetMenuStringW(bar, 103, nullptr, 0, MF_BYCOMMAND), 0);
  EXPECT_FALSE(DeleteMenu(plugins, 7, MF_BYPOSITION));
  // By command, the item is removed from whichever submenu holds it.
  ASSERT_TRUE(DeleteMenu(bar, 501, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(own), 1);

  EXPECT_TRUE(DrawMenuBar(main));
  EXPECT_EQ(win_standin::MenuBarDrawCount(main), 1);
}

TEST_F(MenuTest, ModifyTurnsAnItemIntoAPopupAndDestroyingTheWindowFreesTheBar) {
  HMENU extra = CreatePopupMenu();
  AppendMenuW(extra, MF_STRING, 900, u"Other plug-in");
  ASSERT_TRUE(ModifyMenuW(bar, 2, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(extra), u"Plug-ins"));
  EXPECT_EQ(GetSubMenu(bar, 2), extra);
  EXPECT_FALSE(IsMenu(plugins)) << "the replaced submenu is destroyed";
  // Tools hung below the replaced popup, so it goes with it.
  EXPECT_FALSE(IsMenu(tools));
  // The first number finds the item and the second becomes its new id.
  ASSERT_TRUE(ModifyMenuW(extra, 900, MF_BYCOMMAND | MF_STRING, 901, u"Renamed"));
  EXPECT_EQ(GetMenuItemID(extra, 0), 901u);

  DestroyWindow(main);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(extra));
  // A destroyed handle gives -1, which tells it apart from an empty menu's 0.
  EXPECT_EQ(GetMenuItemCount(bar), -1);
}

}  // namespace
