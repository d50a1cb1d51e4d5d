// Rebuild of Finale's menu: the library's items leave the Plug-ins menu and
// come back, under Finale's command ids, in the "Q&uodeck" popup with its
// group submenus.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr int kMiscMenuCount = 90;

extern int32_t MiscMenuIDs[kMiscMenuCount];  // per utility: the id of a row with tool id above 99
extern bool MenuCreated;        // the popup is built; nothing rebuilds it
extern HMENU QuodeckMenu;       // the library's popup

// Rebuilds the menu unless it is built or a rebuild runs; a rebuild that does
// not find the Browser item changes nothing more and is tried again later.
void LookIntoMenu();

// Takes the library's popup out of Finale's menus (wherever the rebuild put
// it) and destroys it, and forgets the command ids and cached menu texts, so
// that a library started again finds Finale's menus as Finale makes them and
// rebuilds. Called when the library is unloaded; nothing to do when the popup
// was never built.
void GiveMenuBack();

// Searches one menu level and everything below it for the library's items,
// recording and removing each; with `extra`, the other items are copied into
// it in columns of `rows` (a menu-bar break starts a column).
void SearchQuodeck(HMENU menu, HMENU extra, int& count, int rows);
