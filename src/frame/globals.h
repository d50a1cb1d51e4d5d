// The frame's process-wide state: what start-up sets and every subsystem reads.
// All of it lives on Finale's GUI thread; the library never creates a thread.
#pragma once

#include <windows.h>

#include "forms/dialog_field.h"

#include <cstdint>
#include <string>
#include <vector>

class TRegistry;     // the class library's registry object
class QDForm;        // form base of the program's dialogs
class TDActOpt;      // an options dialog
class TPartDistribution;  // the engine of a running smart distribution
struct EREGION;      // Finale's region of staves and measures

// ---- Host and language ------------------------------------------------------
extern uint32_t FinVersion;   // Finale's version word as passed to FinaleExtensionVersion
extern int FinaleVersion;     // Finale's version as a year; 1998 until the version call
extern int language;          // language of every user-visible text: 0 English, 1 German
extern bool finlanguage;      // Finale runs with German menus
extern bool Italian;          // Finale runs with Italian menus (texts stay English)
extern bool French;           // Finale runs with French menus (texts stay English)
extern bool TopMenu;          // the library's popup goes into the menu bar
extern bool selregioncanask;  // SelRegion may ask whether to process the whole document
extern HWND hMainWindow;      // Finale's main window
extern HINSTANCE hLibInst;    // the library's own module
extern std::string QDVersion; // " 3.00rc10": appended to captions; always begins with a blank

// ---- Settings ---------------------------------------------------------------
// The one registry object of all settings code (root HKEY_CURRENT_USER); it
// lives as long as the library.
extern TRegistry* QuodeckReg;
constexpr int kOptionCount = 30;      // values of one options page
extern TData Options[kOptionCount];   // the program options page (only 0 to 8 carry options)
extern TData HotData[kOptionCount];   // option values of a pending hotkey preset
extern TData HotSubData[2][kOptionCount];  // the second value block that goes with HotData

// ---- Tool table bookkeeping -------------------------------------------------
constexpr int kToolRows = 81;        // rows of the tool table `extensions`
extern int extcount;                 // rows that are menu items; 77 after the enumeration
extern int PIxref[kToolRows];        // tool-table row of each enumerated host item index
extern bool CanTerminate;            // answer of MyCanTerminate; nothing sets it

// ---- Invocation state -------------------------------------------------------
extern int InPlugIn;                 // nesting count of running invocations
extern int InPlugIns[kToolRows];     // per tool-table row: running callform calls of that command
extern bool Initialized;             // the application object has been prepared
extern bool ignorenextinvoke;        // the next invocation returns 0 at once
extern TDActOpt* NextOkDAO;          // a dialog whose "Go" the next invocation presses
extern TPartDistribution* PartDistribution;  // a running part distribution, or null
extern int HotKeyStart;              // tool id of a pending hotkey preset, 0 = none
extern int SelfInvoke;               // tool id of a scheduled re-entry, 0 = none
extern bool skipoptions;             // the current command was started with Shift held
extern bool VarnolixPresent;         // set at each invocation, cleared at shutdown
extern bool GAvoidUpdateLayout;      // true while the staff list manager runs
extern bool GUsingStandardMusicFontLayout;  // refreshed at each invocation
extern std::string FinaleWindowTitle;  // title of Finale's main window at the last command
extern std::string PDFPath;            // the user manual found last
extern HHOOK HookHandle;             // the keyboard hook, null when not installed

// ---- Regions ----------------------------------------------------------------
extern EREGION _SelRegion;            // copy of the selected region
extern EREGION _DocRegion;            // copy of the whole-document region
extern EREGION* PSelRegion;           // region of the current run: _SelRegion, _DocRegion or null
extern EREGION* DocRegion;            // always &_DocRegion
extern EREGION Immediate_SelRegion;   // regions the engine fetched at the start of a run
extern EREGION Immediate_DocRegion;

// ---- Dialogs ----------------------------------------------------------------
extern std::vector<QDForm*> ModelessForms;  // the open modeless dialogs

// ---- Message memory (one character per message id, 1-based) -----------------
extern std::string ShowMessages;  // "0" at position id: the message is skipped
extern std::string LastAnswers;   // digit of the last modal result of message id
