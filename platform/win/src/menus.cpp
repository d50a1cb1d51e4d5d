// Menus: real menu objects behind HMENU handles. Items carry a type (string,
// separator, popup, column breaks), a state (grayed, checked), an id, a text
// and a submenu; they are found by position or by command id (searching
// submenus, depth first).
#include <win_standin.h>

#include <map>
#include <string>
#include <vector>

#include "desktop_internal.h"

namespace {

using win_standin::detail::Unsupported;

// Keeps every menu in one map from handle to item list, and items name their submenus by handle,
// so each step down the tree is a new lookup that can fail. Calls that address an item first turn
// a position or command id into an ItemRef, the menu that holds the item plus its index, and then
// read or edit through it. New and replacement items are built by MakeItem before the menu is
// touched. DestroyTree takes whole subtrees out of the map.
constexpr uintptr_t kFirstMenu = 0x30000;
constexpr uintptr_t kMenuStep = 4;
// MakeItem splits its flags with these two masks and drops every other bit, such as MF_BYPOSITION,
// which says how to find an item and not what it is.
constexpr UINT kTypeFlags = MF_SEPARATOR | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE;
constexpr UINT kNoItem = static_cast<UINT>(-1);

struct MenuItem {
  UINT type = MF_STRING;  // MF_SEPARATOR, MF_POPUP, MF_MENUBARBREAK, MF_MENUBREAK
  UINT state = 0;         // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE
  UINT id = 0;
  // Set only for MF_POPUP items, which leave id at 0. It is a key into the menu map, not a
  // pointer.
  HMENU submenu = nullptr;
  std::u16string text;
  ULONG_PTR data = 0;
};

struct Menu {
  std::vector<MenuItem> items;
};

struct MenuState {
  std::map<HMENU, Menu> menus;
};

MenuState& State() {
  static MenuState state;
  return state;
}

// Lives outside MenuState so that ResetMenus does not rewind it: a handle from before a reset
// can't come to mean a new menu.
uintptr_t& NextHandle() {
  static uintptr_t next = kFirstMenu;
  return next;
}

Menu* Find(HMENU h) {
  auto& menus = State().menus;
  auto it = menus.find(h);
  return it == menus.end() ? nullptr : &it->second;
}

// Like Find, but records the invalid handle as the last error. Use Find where a miss is an
// ordinary answer.
Menu* FindOrFail(HMENU h) {
  Menu* m = Find(h);
  if (m == nullptr) SetLastError(ERROR_INVALID_MENU_HANDLE);
  return m;
}

HMENU NewMenu() {
  const HMENU h = reinterpret_cast<HMENU>(NextHandle());
  NextHandle() += kMenuStep;
  State().menus[h] = Menu{};
  return h;
}

// Where an item lives: its menu and position there.
struct ItemRef {
  HMENU menu = nullptr;
  size_t pos = 0;
};

// Writes out only on success. The menu it reports is the one that directly holds the item, perhaps
// a nested submenu, so callers must edit out.menu and not the handle they started from. Popup
// items and separators never match by id.
bool FindByCommand(HMENU h, UINT id, ItemRef& out) {
  Menu* m = Find(h);
  if (m == nullptr) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& item = m->items[i];
    if ((item.type & MF_POPUP) != 0) {
      if (FindByCommand(item.submenu, id, out)) return true;
    } else if ((item.type & MF_SEPARATOR) == 0 && item.id == id) {
      out = ItemRef{h, i};
      return true;
    }
  }
  return false;
}

// A bad handle sets the last error here, but a missing item does not. Callers that report
// ERROR_MENU_ITEM_NOT_FOUND therefore check IsMenu first, or they would overwrite the
// invalid-handle error.
bool Locate(HMENU h, UINT item, UINT flags, ItemRef& out) {
  Menu* m = FindOrFail(h);
  if (m == nullptr) return false;
  // MF_BYCOMMAND is 0 and can't be tested for, so the absence of MF_BYPOSITION means a search by
  // command id.
  if ((flags & MF_BYPOSITION) != 0) {
    if (item >= m->items.size()) return false;
    out = ItemRef{h, item};
    return true;
  }
  return FindByCommand(h, item, out);
}

// Does no checks: ref must come from a successful lookup, with no item erased or menu destroyed
// since. The reference ends its life when the item list next changes.
MenuItem& ItemAt(const ItemRef& ref) { return Find(ref.menu)->items[ref.pos]; }

// Builds an item from the flags of AppendMenu/InsertMenu/ModifyMenu.
bool MakeItem(UINT flags, UINT_PTR idNewItem, LPCWSTR text, MenuItem& out) {
  if ((flags & (MF_BITMAP | MF_OWNERDRAW)) != 0) Unsupported("bitmap and owner-drawn menu items");
  MenuItem item;
  item.type = flags & kTypeFlags;
  item.state = flags & kStateFlags;
  // With MF_POPUP the id argument carries a menu handle, which must already exist; otherwise it is
  // a command id, cut to UINT.
  if ((flags & MF_POPUP) != 0) {
    item.submenu = reinterpret_cast<HMENU>(idNewItem);
    if (Find(item.submenu) == nullptr) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return false;
    }
  } else {
    item.id = static_cast<UINT>(idNewItem);
  }
  if ((flags & MF_SEPARATOR) == 0 && text != nullptr) item.text = text;
  // Assigned only at the end, so a failed call leaves out as it was.
  out = std::move(item);
  return true;
}

// The node leaves the map before its items are walked. A menu reached a second time is then
// already gone and the recursion stops, while the extracted node keeps the item list alive for the
// loop.
void DestroyTree(HMENU h) {
  auto node = State().menus.extract(h);
  if (node.empty()) return;
  for (const MenuItem& item : node.mapped().items) {
    if (item.submenu != nullptr) DestroyTree(item.submenu);
  }
}

// Returns the length without the terminator. A null buffer asks for the full length; otherwise the
// text is cut to leave room for the zero: "File" with cchMax 3 stores "Fi" and returns 2.
template <typename Ch>
int CopyText(const std::basic_string<Ch>& text, Ch* buffer, int cchMax) {
  if (buffer == nullptr) return static_cast<int>(text.size());
  if (cchMax <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(cchMax - 1));
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

}  // namespace

namespace win_standin::detail {
void ResetMenus() { State() = MenuState{}; }
void DestroyMenuTree(HMENU menu) { DestroyTree(menu); }
}  // namespace win_standin::detail

HMENU CreateMenu() { return NewMenu(); }
HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU hMenu) {
  if (FindOrFail(hMenu) == nullptr) return FALSE;
  DestroyTree(hMenu);
  return TRUE;
}

BOOL IsMenu(HMENU hMenu) { return Find(hMenu) != nullptr ? TRUE : FALSE; }

int GetMenuItemCount(HMENU hMenu) {
  Menu* m = FindOrFail(hMenu);
  return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

// A bad position and a popup item both answer kNoItem, and a separator answers 0; only a bad
// handle sets the last error.
UINT GetMenuItemID(HMENU hMenu, int nPos) {
  Menu* m = FindOrFail(hMenu);
  if (m == nullptr || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return kNoItem;
  const MenuItem& item = m->items[static_cast<size_t>(nPos)];
  if ((item.type & MF_POPUP) != 0) return kNoItem;
  return (item.type & MF_SEPARATOR) != 0 ? 0 : item.id;
}

// An item without a submenu gives null just as a bad position does, and neither sets the last
// error.
HMENU GetSubMenu(HMENU hMenu, int nPos) {
  Menu* m = FindOrFail(hMenu);
  if (m == nullptr || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(nPos)].submenu;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  ItemRef ref;
  if (!Locate(hMenu, uId, uFlags, ref)) return kNoItem;
  const MenuItem& item = ItemAt(ref);
  if ((item.type & MF_POPUP) != 0) {
    const int count = GetMenuItemCount(item.submenu);
    // A popup reports its item count above the low byte of flags: three items in a grayed popup
    // give 0x0300 | MF_GRAYED | MF_POPUP = 0x0311.
    return (static_cast<UINT>(count) << 8) | (item.type & ~static_cast<UINT>(MF_POPUP)) | item.state | MF_POPUP;
  }
  return item.type | item.state;
}

int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags) {
  ItemRef ref;
  if (!Locate(hMenu, uIDItem, flags, ref)) {
    // Leaves an empty string on a miss, so a caller that ignores the result does not read old
    // buffer contents.
    if (lpString != nullptr && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  return CopyText(ItemAt(ref).text, lpString, cchMax);
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  ItemRef ref;
  if (!Locate(hMenu, uIDItem, flags, ref)) {
    if (lpString != nullptr && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  // The text is narrowed before it is cut, so cchMax and the result count narrow characters.
  return CopyText(win_standin::Narrow(ItemAt(ref).text), lpString, cchMax);
}

BOOL GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOW lpmii) {
  // cbSize is checked before any other field is used, because a smaller structure may not have
  // them all.
  if (lpmii == nullptr || lpmii->cbSize < sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ItemRef ref;
  if (!Locate(hmenu, item, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND, ref)) {
    if (IsMenu(hmenu)) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  const MenuItem& it = ItemAt(ref);
  const UINT mask = lpmii->fMask;
  if ((mask & (MIIM_BITMAP | MIIM_CHECKMARKS)) != 0) Unsupported("menu item bitmaps");
  // MF_POPUP is the internal mark for a submenu and is held back here; the caller learns of it
  // through hSubMenu.
  if ((mask & (MIIM_FTYPE | MIIM_TYPE)) != 0) lpmii->fType = it.type & ~static_cast<UINT>(MF_POPUP);
  if ((mask & MIIM_STATE) != 0) lpmii->fState = it.state;
  if ((mask & MIIM_ID) != 0) lpmii->wID = (it.type & MF_POPUP) != 0 ? 0 : it.id;
  if ((mask & MIIM_SUBMENU) != 0) lpmii->hSubMenu = it.submenu;
  if ((mask & MIIM_DATA) != 0) lpmii->dwItemData = it.data;
  // cch works both ways: it brings the buffer size in and takes a length out. With no buffer or a
  // zero size it becomes the full text length; with a buffer it becomes the number copied, so
  // "Open" with cch 3 stores "Op" and sets cch to 2.
  if ((mask & (MIIM_STRING | MIIM_TYPE)) != 0) {
    if ((it.type & MF_SEPARATOR) != 0) {
      lpmii->cch = 0;
    } else if (lpmii->dwTypeData == nullptr || lpmii->cch == 0) {
      lpmii->cch = static_cast<UINT>(it.text.size());
    } else {
      lpmii->cch = static_cast<UINT>(CopyText(it.text, lpmii->dwTypeData, static_cast<int>(lpmii->cch)));
    }
  }
  return TRUE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  Menu* m = FindOrFail(hMenu);
  MenuItem item;
  // MakeItem can fail on an unknown submenu handle, so it runs before the list is touched and a
  // failed call changes nothing.
  if (m == nullptr || !MakeItem(uFlags, uIDNewItem, lpNewItem, item)) return FALSE;
  Find(hMenu)->items.push_back(std::move(item));
  return TRUE;
}

BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  Menu* m = FindOrFail(hMenu);
  MenuItem item;
  if (m == nullptr || !MakeItem(uFlags, uIDNewItem, lpNewItem, item)) return FALSE;
  if ((uFlags & MF_BYPOSITION) != 0) {
    auto& items = Find(hMenu)->items;
    // A position past the end appends: 99 in a menu of three items becomes 3.
    const size_t pos = std::min(static_cast<size_t>(uPosition), items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(pos), std::move(item));
    return TRUE;
  }
  ItemRef ref;
  if (!FindByCommand(hMenu, uPosition, ref)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // The command may have been found in a nested submenu; the new item goes in front of it there,
  // not in hMenu.
  auto& items = Find(ref.menu)->items;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(ref.pos), std::move(item));
  return TRUE;
}

BOOL ModifyMenuW(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  ItemRef ref;
  if (!Locate(hMnu, uPosition, uFlags, ref)) {
    if (IsMenu(hMnu)) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  MenuItem item;
  if (!MakeItem(uFlags, uIDNewItem, lpNewItem, item)) return FALSE;
  // Both values must be read before the assignment below overwrites the item: the old submenu so
  // it can be destroyed, and data because MakeItem leaves it at 0.
  const HMENU old = ItemAt(ref).submenu;
  item.data = ItemAt(ref).data;
  ItemAt(ref) = std::move(item);
  // A replaced submenu is destroyed with its items, unless it stays attached.
  if (old != nullptr && old != ItemAt(ref).submenu) DestroyTree(old);
  return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  ItemRef ref;
  if (!Locate(hMenu, uPosition, uFlags, ref)) {
    if (IsMenu(hMenu)) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Copied out before the erase, which destroys the item that holds it.
  const HMENU sub = ItemAt(ref).submenu;
  auto& items = Find(ref.menu)->items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(ref.pos));
  if (sub != nullptr) DestroyTree(sub);
  return TRUE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  ItemRef ref;
  if (!Locate(hMenu, uPosition, uFlags, ref)) {
    if (IsMenu(hMenu)) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Only the item goes. Unlike in DeleteMenu, a submenu keeps its entry in the map, so its handle
  // stays valid and the caller can attach it elsewhere or destroy it.
  auto& items = Find(ref.menu)->items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(ref.pos));
  return TRUE;
}

// uEnable does two jobs: its MF_BYPOSITION bit picks the lookup, and its MF_GRAYED and MF_DISABLED
// bits replace the old ones. MF_ENABLED is 0 and so clears both. The result is the previous bits,
// or -1 if the item was not found.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  ItemRef ref;
  if (!Locate(hMenu, uIDEnableItem, uEnable, ref)) return -1;
  MenuItem& item = ItemAt(ref);
  const UINT old = item.state & (MF_GRAYED | MF_DISABLED);
  item.state = (item.state & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

// Works like EnableMenuItem for the MF_CHECKED bit alone: it returns the old bit, or 0xFFFFFFFF
// when there is no such item.
DWORD CheckMenuItem(HMENU hmenu, UINT uIDCheckItem, UINT uCheck) {
  ItemRef ref;
  if (!Locate(hmenu, uIDCheckItem, uCheck, ref)) return static_cast<DWORD>(-1);
  MenuItem& item = ItemAt(ref);
  const DWORD old = item.state & MF_CHECKED;
  item.state = (item.state & ~static_cast<UINT>(MF_CHECKED)) | (uCheck & MF_CHECKED);
  return old;
}
