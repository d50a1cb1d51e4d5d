/*
 * Answers questions about menu texts, ids and submenus from a remembered list before asking
 * Windows. ScanMenus fills the list by walking the menu bar through CachedGetMenuString, which
 * records what it had to read live by position; the menu rebuild adds its own rows through
 * CacheMenuString. Lookups go through Frame.Cache from the front, so the earliest matching entry
 * wins over later ones.
 */
#include "frame/menu_cache.h"

#include <algorithm>

#include "frame/globals.h"

namespace {

constexpr int kTextBufferUnits = 100;  // every caller's buffer
constexpr int kScanLevels = 4;         // the bar and three levels below it

bool SameText(const WCHAR* a, const WCHAR* b) { return std::u16string_view(a) == std::u16string_view(b); }

bool MenuHoldsText(HMENU menu, const WCHAR* text) {
  return std::any_of(Frame.Cache.begin(), Frame.Cache.end(), [&](const TMenuStringCache& entry) {
    return entry.menu == menu && SameText(entry.itemtext, text);
  });
}

// Every item of `menu` from position `first` on, and the items below them
// down to `levelsLeft` levels.
void ScanLevel(HMENU menu, int first, int levelsLeft) {
  if (menu == nullptr || levelsLeft <= 0) return;
  const int count = GetMenuItemCount(menu);
  for (int pos = first; pos < count; ++pos) {
    WCHAR buffer[kTextBufferUnits] = {};
    // Called for its side effect: an item not yet known is put into the cache, and the text in the
    // buffer is dropped.
    CachedGetMenuString(menu, pos, buffer, kTextBufferUnits, MF_BYPOSITION, false, false);
    // An item without a submenu gives null here, which ends the descent at the top of the next
    // call.
    ScanLevel(GetSubMenu(menu, pos), 0, levelsLeft - 1);
  }
}

}  // namespace

void CacheMenuString(HMENU menu, int pos, int id, int itempos, const WCHAR* text) {
  if (text == nullptr || text[0] == 0 || text[0] == u'-') return;
  TMenuStringCache entry;
  entry.menu = menu;
  entry.pos = pos;
  entry.id = id;
  entry.itempos = itempos;
  // Asks at the live position, since pos may be a made-up one behind the menu's last item.
  entry.submenu = GetSubMenu(menu, itempos);
  const std::u16string_view view(text);
  const size_t kept = std::min<size_t>(view.size(), kCachedTextUnits);
  std::copy_n(view.begin(), kept, entry.itemtext);
  entry.itemtext[kept] = 0;
  Frame.Cache.push_back(entry);
}

int CachedGetMenuString(HMENU menu, int item, WCHAR* buffer, int size, int flags, bool refresh,
                        bool anymenu) {
  const bool byPosition = (flags & MF_BYPOSITION) != 0;
  for (size_t i = 0; i < Frame.Cache.size(); ++i) {
    const TMenuStringCache& entry = Frame.Cache[i];
    if (entry.menu != menu && !anymenu) continue;
    if (byPosition ? entry.pos != item : entry.id != item) continue;
    if (refresh && byPosition) {
      const int length = GetMenuStringW(menu, static_cast<UINT>(item), buffer, size, MF_BYPOSITION);
      const UINT liveId = GetMenuItemID(menu, item);
      if (length != 0 && liveId != 0 && buffer[0] != 0 && !MenuHoldsText(menu, buffer)) {
        const std::u16string liveText(buffer);
        // The new title gets a position of its own: with cached positions up to 7 it is stored
        // under 8, while itempos keeps the place where it was really seen.
        CacheMenuString(menu, CachedGetMaxID(menu, true) + 1, static_cast<int>(liveId), item,
                        liveText.c_str());
      }
    }
    // The vector may have grown: read the entry again by index.
    const std::u16string_view text(Frame.Cache[i].itemtext);
    // The caller gets the matched entry's text even after a refresh; the live title read into the
    // buffer above is overwritten.
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return 1;
  }
  if (size > 0) buffer[0] = 0;
  const int result = GetMenuStringW(menu, static_cast<UINT>(item), buffer, size, flags);
  // A lookup by command gives no position to store, so only lookups by position are recorded. Id
  // 0, as separators have, is left out; an item that opens a submenu has -1 and is kept.
  if (byPosition && result != 0 && buffer[0] != 0) {
    const UINT liveId = GetMenuItemID(menu, item);
    if (liveId != 0) CacheMenuString(menu, item, static_cast<int>(liveId), item, buffer);
  }
  return result;
}

int CachedGetMenuItemID(HMENU menu, int pos) {
  for (const TMenuStringCache& entry : Frame.Cache) {
    // An entry with id 0, such as a group title from the rebuild, does not answer; the live menu
    // is asked instead.
    if (entry.menu == menu && entry.pos == pos && entry.id != 0) return entry.id;
  }
  return static_cast<int>(GetMenuItemID(menu, pos));
}

HMENU CachedGetSubMenu(HMENU menu, int pos) {
  for (const TMenuStringCache& entry : Frame.Cache) {
    if (entry.menu == menu && entry.pos == pos && entry.submenu != nullptr) return entry.submenu;
  }
  return GetSubMenu(menu, pos);
}

int CachedGetMaxID(HMENU menu, bool cacheonly) {
  int highest = cacheonly ? 0 : GetMenuItemCount(menu);
  for (const TMenuStringCache& entry : Frame.Cache) {
    if (entry.menu == menu && entry.pos > highest) highest = entry.pos;
  }
  return highest;
}

void ScanMenus() {
  const HMENU bar = GetMenu(Host.hMainWindow);
  if (bar == nullptr) return;
  ScanLevel(bar, 1, kScanLevels);
}
