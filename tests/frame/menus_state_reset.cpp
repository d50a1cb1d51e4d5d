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
  std::fill(std::begin(Plugin.MyItemIDs), std::end(Plugin.MyItemIDs), 0);
  std::fill(std::begin(Frame.MiscMenuIDs), std::end(Frame.MiscMenuIDs), 0);
  Frame.MenuCreated = false;
  Frame.QuodeckMenu = nullptr;
  Frame.Cache.clear();
  Frame.hotkey = 0;
  Frame.shift = Frame.ctrl = Frame.alt = false;
  Plugin.metatool = 0;
  Plugin.enableassignments = false;
  Frame.Assignments.clear();
  Frame.threadid = 0;
  // Initialized stays as the frame fixture leaves it.
}
