/*
 * Moves the library's items out of Finale's Plug-ins menu into a popup of their own, under the
 * command ids they already had. LookIntoMenu finds the Plug-ins menu, SearchQuodeck matches items
 * by text, stores their ids in Plugin.MyItemIDs and deletes them, and BuildPopup then makes the
 * rows anew from these ids and Frame.extensions, so the search has to come first. When
 * FinaleVersion is below 2000, a new menu in columns takes the place of the old Plug-ins menu.
 * GiveMenuBack removes the popup and clears the ids and the flag that would keep a later rebuild
 * from working.
 */
#include "frame/menu_rebuild.h"

#include <vcl.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "frame/globals.h"
#include "frame/menu_cache.h"
#include "frame/tool_table.h"
#include "host/option_text.h"
#include "host/scope_guard.h"

namespace {

constexpr int kTitleChars = 99;
constexpr int kItemTextUnits = 100;
constexpr int kFirstTitlePos = 1;
constexpr int kLastTitlePos = 11;
constexpr int kItemsPerColumn = 19;
constexpr int kFirstUtilityTool = 100;  // tool ids above 99 are utility rows
constexpr int kPrefixUnits = 3;         // "QD " before every row text
const WCHAR kSeparatorText[] = u"--------";
const WCHAR kPopupTitle[] = u"Q&uodeck";

// The row's menu text in the current language as the enumeration left it.
const WCHAR* RowText(int row) {
  const TExtensionEntry& entry = Frame.extensions[row];
  return Host.language == 1 ? entry.german : entry.english;
}

const WCHAR* SubmenuTitle(int row) {
  const TExtensionEntry& entry = Frame.extensions[row];
  return Host.language == 1 ? entry.germanSubmenu : entry.englishSubmenu;
}

// The row's text without its "QD " prefix.
std::u16string ItemText(int row) {
  const std::u16string text = gettoolname(row);
  // The length test gives an empty text for a name with nothing behind the prefix, and keeps
  // substr from throwing on a shorter one.
  return text.size() > kPrefixUnits ? text.substr(kPrefixUnits) : std::u16string();
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Position of Finale's Plug-ins menu in the bar and the title it carries.
int FindPluginsMenu(HMENU bar, std::u16string& title) {
  title = u"Plug-&ins";
  for (int p = kFirstTitlePos; p <= kLastTitlePos; ++p) {
    char raw[kTitleChars + 1] = {};
    if (GetMenuStringA(bar, p, raw, kTitleChars + 1, MF_BYPOSITION) <= 0) continue;
    if (Upper(clean(std::string(raw), false)).find("PLUG-IN") != std::string::npos) {
      // Kept exactly as read, because LookIntoMenu writes it back when it puts another menu in
      // this place.
      title = UnicodeString(AnsiString(raw)).c_str();
      return p;
    }
  }
  // No title matched, so the place is taken from the version: 5 for 1997 and for versions above
  // 2000, otherwise 6, as for 2000 itself.
  return (Host.FinaleVersion == 1997 || Host.FinaleVersion > 2000) ? 5 : 6;
}

void AppendItem(HMENU menu, int& pos, int32_t id, const std::u16string& text) {
  // The step through UINT keeps a negative id from being sign-extended where UINT_PTR is 64 bits
  // wide.
  AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(static_cast<UINT>(id)), text.c_str());
  CacheMenuString(menu, pos, id, pos + 1, text.c_str());
  ++pos;
}

void AppendSeparator(HMENU menu, int& pos, int32_t id) {
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  CacheMenuString(menu, pos, id, pos + 1, kSeparatorText);
  // CacheMenuString records no text that starts with "-", yet the separator takes up a place;
  // counting it keeps the positions of later rows in step with the menu.
  ++pos;
}

void BuildPopup() {
  Frame.QuodeckMenu = CreatePopupMenu();
  int top = 0;
  int groups = 0;
  // The rows are a flat list in which a submenu title opens a group that runs to the row marked
  // lastInSubmenu. If row 0 has no title, row 1 has one and row 3 is marked last, row 0 becomes a
  // direct item, rows 1 to 3 fill one group, and the loop goes on at row 4.
  for (int j = 0; j < Frame.extcount; ++j) {
    const WCHAR* title = SubmenuTitle(j);
    if (title != nullptr) {
      const HMENU group = CreatePopupMenu();
      ++groups;
      int pos = 0;
      int k = j;
      for (; k < Frame.extcount; ++k) {
        AppendItem(group, pos, Plugin.MyItemIDs[k], ItemText(k));
        Frame.extensions[k].submenuNumber = groups;
        // Leaves before the separator test, so a separator after the group's last row is not put
        // inside the group but behind it in the main popup, by the test at the end of the outer
        // loop.
        if (Frame.extensions[k].lastInSubmenu != 0) break;
        if (Frame.extensions[k].separatorAfter != 0) AppendSeparator(group, pos, Plugin.MyItemIDs[j]);
      }
      AppendMenuW(Frame.QuodeckMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(group), title);
      CacheMenuString(Frame.QuodeckMenu, top, 0, top + 1, title);
      ++top;
      // Without a row marked last, k ends at extcount; the limit keeps j on a valid row for the
      // separator test below.
      j = std::min(k, Frame.extcount - 1);
    } else {
      AppendItem(Frame.QuodeckMenu, top, Plugin.MyItemIDs[j], ItemText(j));
    }
    if (Frame.extensions[j].separatorAfter != 0) AppendSeparator(Frame.QuodeckMenu, top, Plugin.MyItemIDs[j]);
  }
}

// Deletes the item of `menu` or of one of its submenus that opens `popup`
// (DeleteMenu destroys the popup with it); false when none does.
bool DeletePopupItem(HMENU menu, HMENU popup) {
  for (int pos = GetMenuItemCount(menu) - 1; pos >= 0; --pos) {
    const HMENU sub = GetSubMenu(menu, pos);
    if (sub == nullptr) continue;
    if (sub == popup) return DeleteMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION) != 0;
    if (DeletePopupItem(sub, popup)) return true;
  }
  return false;
}

// Command id and text of the item at `pos`; false when it cannot be read.
void ReadItem(HMENU menu, int pos, UINT& id, HMENU& submenu, std::u16string& text) {
  WCHAR buffer[kItemTextUnits] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
  info.dwTypeData = buffer;
  info.cch = kItemTextUnits - 1;
  if (GetMenuItemInfoW(menu, pos, TRUE, &info)) {
    id = info.wID;
    submenu = info.hSubMenu;
  } else {
    GetMenuStringW(menu, pos, buffer, kItemTextUnits, MF_BYPOSITION);
    id = GetMenuItemID(menu, pos);
    submenu = GetSubMenu(menu, pos);
  }
  text = buffer;
}

}  // namespace

void SearchQuodeck(HMENU menu, HMENU extra, int& count, int rows) {
  const int n = GetMenuItemCount(menu);
  int deleted = 0;
  int i = 0;
  // n is the count at the start. After a deletion the next item moves up to position i, so i only
  // advances past items that stay: with 5 items and the one at 1 deleted, the limit falls to 4 and
  // position 1 is read again.
  while (i < n - deleted) {
    UINT id = 0;
    HMENU submenu = nullptr;
    std::u16string text;
    ReadItem(menu, i, id, submenu, text);
    if (submenu != nullptr) {
      SearchQuodeck(submenu, nullptr, count, rows);
      // A submenu that held nothing but the library's items is empty by now and goes as well.
      if (GetMenuItemCount(submenu) == 0) {
        DeleteMenu(menu, i, MF_BYPOSITION);
        ++deleted;
        continue;
      }
      ++i;
      continue;
    }
    bool matched = false;
    for (int c = 0; c < Frame.extcount; ++c) {
      const WCHAR* rowText = RowText(c);
      // A row that has its id is passed over, so items with equal texts go to different rows and
      // an id once found is not overwritten.
      if (Plugin.MyItemIDs[c] != 0 || rowText == nullptr || text != rowText) continue;
      Plugin.MyItemIDs[c] = static_cast<int32_t>(id);
      const int toolId = Frame.extensions[c].toolId;
      if (toolId >= kFirstUtilityTool) Frame.MiscMenuIDs[UtilityOf(toolId)] = static_cast<int32_t>(id);
      DeleteMenu(menu, i, MF_BYPOSITION);
      ++deleted;
      matched = true;
      break;
    }
    if (matched) continue;
    if (extra != nullptr) {
      UINT flags = MF_STRING;
      // Without TopMenu the popup is later inserted at position 0 and takes a place in the first
      // column, hence the 1 added. With rows = 14 the first break then comes at count 13, with
      // TopMenu at count 14.
      if (count > 0 && rows > 0 && (count + (Frame.TopMenu ? 0 : 1)) % rows == 0) flags |= MF_MENUBARBREAK;
      AppendMenuW(extra, flags, id, text.c_str());
      ++count;
    }
    ++i;
  }
}

void LookIntoMenu() {
  if (Frame.MenuCreated || Frame.RebuildNesting > 0) return;
  ++Frame.RebuildNesting;
  // Also runs on the early returns below; otherwise one failed try would leave the counter above 0
  // and block all later ones.
  const auto leave = ScopeGuard([] { --Frame.RebuildNesting; });

  const HMENU bar = GetMenu(Host.hMainWindow);
  if (bar == nullptr) return;
  std::u16string pluginsTitle;
  const int p = FindPluginsMenu(bar, pluginsTitle);
  const HMENU plugins = GetSubMenu(bar, p);
  if (plugins == nullptr) return;
  const int n = GetMenuItemCount(plugins);

  HMENU extra = nullptr;
  int rows = 1;
  if (Host.FinaleVersion < 2000) {
    extra = CreatePopupMenu();
    const int others = n - Frame.extcount;
    // Both divisions round up. For 39 other items there are (39 + 18) / 19 = 3 columns, with (39 +
    // 3 - 1) / 3 = 13 rows under TopMenu and 42 / 3 = 14 when the popup needs a place too.
    const int columns = std::max(1, (others + kItemsPerColumn - 1) / kItemsPerColumn);
    rows = std::max(1, (others + columns - (Frame.TopMenu ? 1 : 0)) / columns);
  }
  int count = 0;
  SearchQuodeck(plugins, extra, count, rows);
  if (Plugin.MyItemIDs[0] == 0) {
    // The new menu is not attached to anything yet, so it has to be destroyed here.
    if (extra != nullptr) DestroyMenu(extra);
    return;
  }
  if (extra != nullptr) {
    ModifyMenuW(bar, p, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(extra), pluginsTitle.c_str());
  }
  BuildPopup();
  if (Frame.TopMenu) {
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Frame.QuodeckMenu), kPopupTitle);
  } else {
    // ModifyMenuW destroys the menu it replaces, so the plugins handle may be used only when no
    // extra menu was made.
    InsertMenuW(extra != nullptr ? extra : plugins, 0, MF_BYPOSITION | MF_POPUP,
                reinterpret_cast<UINT_PTR>(Frame.QuodeckMenu), kPopupTitle);
  }
  DrawMenuBar(Host.hMainWindow);
  Frame.MenuCreated = true;
}

void GiveMenuBack() {
  if (Frame.QuodeckMenu != nullptr && IsMenu(Frame.QuodeckMenu)) {
    const HMENU bar = Host.hMainWindow != nullptr ? GetMenu(Host.hMainWindow) : nullptr;
    // DeleteMenu destroys the popup along with its item; only a popup that hangs in no menu, or
    // whose item could not be deleted, needs DestroyMenu.
    if (bar == nullptr || !DeletePopupItem(bar, Frame.QuodeckMenu)) DestroyMenu(Frame.QuodeckMenu);
    if (bar != nullptr) DrawMenuBar(Host.hMainWindow);
  }
  Frame.QuodeckMenu = nullptr;
  Frame.MenuCreated = false;
  // SearchQuodeck matches only rows whose id is 0, so ids left standing would keep the next
  // rebuild from finding its items.
  std::fill(std::begin(Plugin.MyItemIDs), std::end(Plugin.MyItemIDs), 0);
  std::fill(std::begin(Frame.MiscMenuIDs), std::end(Frame.MiscMenuIDs), 0);
  // The entries are keyed by menu handles, which Windows may give to other menus later.
  Frame.Cache.clear();
}
