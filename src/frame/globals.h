// The frame's own process-wide state, one object `Frame`: the tool table and
// its bookkeeping, the menus, the invocation counters, the keyboard settings
// and hook, the timer and the frame's dialogs. What the layers below read
// lives in their own state objects: `Host` (host/host_globals.h: Finale and
// the document), `Plugin` (forms/plugin_state.h: program options, invocation
// flags, message memory, open dialogs) and `Runs` (engine/run_globals.h:
// what every run shares, whether a run may ask for its region); this header
// brings them all to the frame.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/run_globals.h"
#include "forms/dialog_field.h"
#include "forms/plugin_state.h"
#include "frame/menu_cache.h"
#include "frame/menu_rebuild.h"
#include "frame/program_options.h"
#include "frame/tool_table.h"
#include "host/eu16string.h"
#include "host/host_globals.h"

class TAddKeyAssForm;
class TNow;
class TOptionsForm;

constexpr int kToolRows = 81;  // rows of the tool table `extensions`

struct FrameState {
  FrameState();

  // ---- The tool table ----
  // Rows 0 to 76 are the menu items; rows 77 to 80 are empty and end the
  // enumeration. The text pointers are filled in by gettoolname; the rows
  // start as the loaded table kToolTable (tool_table.h).
  TExtensionEntry extensions[kToolRows];
  int extcount = kToolRows;           // rows that are menu items; 77 after the enumeration
  int PIxref[kToolRows] = {};         // tool-table row of each enumerated host item index
  bool CanTerminate = false;          // answer of MyCanTerminate; nothing sets it
  eu16string LastToolName;            // the result buffers of gettoolname
  std::u16string WLastToolName;

  // ---- Menus ----
  bool TopMenu = true;                        // the library's popup goes into the menu bar
  int32_t MiscMenuIDs[kMiscMenuCount] = {};   // per utility: the id of a row with tool id above 99
  bool MenuCreated = false;                   // the popup is built; nothing rebuilds it
  HMENU QuodeckMenu = nullptr;                // the library's popup
  int RebuildNesting = 0;                     // menu rebuilds running
  std::vector<TMenuStringCache> Cache;        // the menu-string cache (menu_cache.h)

  // ---- Presets ----
  TOptionValues HotData;               // option values of a pending hotkey preset
  TExtraValues HotSubData;             // the second value block that goes with HotData

  // ---- Invocation state ----
  int InPlugIn = 0;                    // nesting count of running invocations
  int InPlugIns[kToolRows] = {};       // per tool-table row: running callform calls of that command
  bool Initialized = false;            // the application object has been prepared
  int HotKeyStart = 0;                 // tool id of a pending hotkey preset, 0 = none
  bool skipoptions = false;            // the current command was started with Shift held
  std::string PDFPath;                 // the user manual found last

  // ---- Keyboard settings and hook ----
  uint8_t hotkey = 0;                  // virtual key of the Browser hotkey; 0 = none
  bool shift = false;                  // modifiers of the Browser hotkey
  bool ctrl = false;
  bool alt = false;
  std::vector<TAssignment> Assignments;  // the key remappings
  DWORD threadid = 0;                  // thread of Finale's main window, for which the hook is installed
  bool NumLockRemapped = false;        // a remapped NumLock press awaits the real release
  // The key whose press the user confirmed: its release follows the press's
  // answer instead of asking a second time.
  int ConfirmedPress = 0;

  // ---- Timer and dialogs ----
  TNow* NowEvent = nullptr;            // the timer object, null while there is none (now_timer.h)
  HWND PrintDialogWindow = nullptr;    // the foreground window last recognised as Finale's print dialog
  bool OptionsActive = false;          // an Options dialog exists
  bool InAss = false;                  // the key-assignment editor is open
  TOptionsForm* OptionsForm = nullptr;     // the Options dialog created last, null once gone
  TAddKeyAssForm* AddKeyAssForm = nullptr;  // the key-assignment editor created last

  // Everything back to its value when the library is loaded; the timer
  // object, if one exists, is destroyed first.
  void Reset();
};

extern FrameState Frame;
