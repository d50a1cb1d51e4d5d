// Load-time state of the menu rebuild, the menu cache, the keyboard settings,
// the hook and the timer, for the frame's fixture.
#include <algorithm>
#include <iterator>

#include "frame/globals.h"
#include "frame/keyboard_hook.h"
#include "frame/menu_cache.h"
#include "frame/menu_rebuild.h"
#include "frame/now_timer.h"
#include "frame/program_options.h"
#include "frame_fixture.h"

void ResetMenusState() {
  DestroyNowEvent();
  std::fill(std::begin(MyItemIDs), std::end(MyItemIDs), 0);
  std::fill(std::begin(MiscMenuIDs), std::end(MiscMenuIDs), 0);
  MenuCreated = false;
  QuodeckMenu = nullptr;
  Cache.clear();
  hotkey = 0;
  shift = ctrl = alt = false;
  metatool = 0;
  enableassignments = false;
  Assignments.clear();
  threadid = 0;
  // Initialized stays as the frame fixture leaves it.
}
