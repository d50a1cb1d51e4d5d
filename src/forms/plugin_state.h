// The plug-in's own state that the frame sets and the dialogs, the engine and
// the tools read: the program options, the invocation flags of a running
// command and the open modeless dialogs. Finale's facts are in
// host/host_globals.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "forms/dialog_field.h"

class QDForm;             // form base of the program's dialogs
class TDActOpt;           // an options dialog
class TPartDistribution;  // the engine of a running smart distribution

// ---- Program options --------------------------------------------------------
extern TData Options[kOptionCount];  // the program options page (only 0 to 8 carry options)
extern bool enableassignments;       // the keyboard remapper is on
extern char metatool;                // metatool key the Browser assigns; upper case; 0 = none

// ---- Invocation state -------------------------------------------------------
extern bool ignorenextinvoke;        // the next invocation returns 0 at once
extern TDActOpt* NextOkDAO;          // a dialog whose "Go" the next invocation presses
extern TPartDistribution* PartDistribution;  // a running part distribution, or null
extern int SelfInvoke;               // tool id of a scheduled re-entry, 0 = none
extern HHOOK HookHandle;             // the keyboard hook, null when not installed
extern int32_t MyItemIDs[81];        // Finale's command id per tool-table row; 0 = not found

// ---- Dialogs ----------------------------------------------------------------
extern std::vector<QDForm*> ModelessForms;  // the open modeless dialogs
