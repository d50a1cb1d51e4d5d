// The frame's own process-wide state: the tool table's bookkeeping and the
// invocation counters. What the layers below read lives in
// host/host_globals.h (Finale and the document), forms/plugin_state.h
// (program options, invocation flags, open dialogs), forms/message_memory.h
// (remembered messages) and engine/sel_region.h (whether a run may ask for its
// region); this header brings them all to the frame.
#pragma once

#include <string>

#include "engine/sel_region.h"     // selregioncanask
#include "forms/dialog_field.h"
#include "forms/message_memory.h"  // ShowMessages, LastAnswers
#include "forms/plugin_state.h"
#include "host/host_globals.h"

// ---- Menu placement and presets ---------------------------------------------
extern bool TopMenu;          // the library's popup goes into the menu bar
extern TOptionValues HotData;   // option values of a pending hotkey preset
extern TExtraValues HotSubData;  // the second value block that goes with HotData

// ---- Tool table bookkeeping -------------------------------------------------
constexpr int kToolRows = 81;        // rows of the tool table `extensions`
extern int extcount;                 // rows that are menu items; 77 after the enumeration
extern int PIxref[kToolRows];        // tool-table row of each enumerated host item index
extern bool CanTerminate;            // answer of MyCanTerminate; nothing sets it

// ---- Invocation state -------------------------------------------------------
extern int InPlugIn;                 // nesting count of running invocations
extern int InPlugIns[kToolRows];     // per tool-table row: running callform calls of that command
extern bool Initialized;             // the application object has been prepared
extern int HotKeyStart;              // tool id of a pending hotkey preset, 0 = none
extern bool skipoptions;             // the current command was started with Shift held
extern bool VarnolixPresent;         // set at each invocation, cleared at shutdown
extern std::string PDFPath;          // the user manual found last
