// Rebuild of Finale's menu: the library's items leave the Plug-ins menu and
// come back, under Finale's command ids, in the "Q&uodeck" popup with its
// group submenus.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr int kMiscMenuCount = 90;

// The rebuild's state is Frame's: MiscMenuIDs, MenuCreated, QuodeckMenu and
// RebuildNesting (globals.h).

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
