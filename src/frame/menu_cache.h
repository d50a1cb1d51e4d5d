// The menu-string cache: Finale's menu items as the library has seen them,
// remembered by menu and position, so that texts, command ids and submenus
// stay known while Finale shows another set of menus.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// One remembered menu item. Entries are only appended, never changed.
struct TMenuStringCache {
  HMENU menu = nullptr;     // the menu that holds the item
  int32_t pos = 0;          // position under which the entry is found
  int32_t id = 0;           // command id (0 none, -1 opens a submenu)
  int32_t itempos = 0;      // live position of the item when it was cached
  HMENU submenu = nullptr;  // the item's submenu at caching time, or null
  WCHAR itemtext[48] = {};  // at most kCachedTextUnits units, zero-terminated
};

constexpr int kCachedTextUnits = 45;

// The cache is Frame.Cache (globals.h).

// Appends an entry; an empty text or one starting with "-" is not recorded.
void CacheMenuString(HMENU menu, int pos, int id, int itempos, const WCHAR* text);

// Text of an item by position (flags MF_BYPOSITION) or by command (0): 1 when
// it came from the cache, else what GetMenuStringW answered. With `anymenu`
// an entry of any menu matches; with `refresh` a live title that differs from
// every cached one of the menu is recorded behind the menu's last position.
int CachedGetMenuString(HMENU menu, int item, WCHAR* buffer, int size, int flags, bool refresh,
                        bool anymenu);
int CachedGetMenuItemID(HMENU menu, int pos);
HMENU CachedGetSubMenu(HMENU menu, int pos);
// Highest position to list for a menu: the live item count (0 with
// `cacheonly`) raised to the highest cached position of the menu.
int CachedGetMaxID(HMENU menu, bool cacheonly);

// Records Finale's menu bar, four levels deep (the bar's position 0 is left
// out); runs at the first command.
void ScanMenus();
