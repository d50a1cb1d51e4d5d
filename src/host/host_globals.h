// What the library knows about Finale, the document shown and itself: set at
// start-up and at every command, read by every layer. All of it lives on
// Finale's GUI thread; the library never creates a thread.
#pragma once

#include <finale_plugin.h>
#include <windows.h>

#include <cstdint>
#include <string>

class TRegistry;  // the class library's registry object

// ---- Finale and the user's language -----------------------------------------
extern uint32_t FinVersion;   // Finale's version word as passed to FinaleExtensionVersion
extern int FinaleVersion;     // Finale's version as a year; 1998 until the version call
extern int language;          // language of every user-visible text: 0 English, 1 German
extern bool finlanguage;      // Finale runs with German menus
extern bool Italian;          // Finale runs with Italian menus (texts stay English)
extern bool French;           // Finale runs with French menus (texts stay English)
extern HWND hMainWindow;      // Finale's main window
extern HINSTANCE hLibInst;    // the library's own module
extern std::string QDVersion; // " 3.00rc10": appended to captions; always begins with a blank

// ---- Settings ---------------------------------------------------------------
// The one registry object of all settings code (root HKEY_CURRENT_USER); it
// lives as long as the library.
extern TRegistry* QuodeckReg;

// ---- The document shown -----------------------------------------------------
extern bool GAvoidUpdateLayout;              // true while the staff list manager runs
extern bool GUsingStandardMusicFontLayout;   // refreshed at each invocation
extern std::string FinaleWindowTitle;        // title of Finale's main window at the last command

// ---- Entry frames --------------------------------------------------------------
// While set, the call layer gives every rest without a note record one
// (placed at the rest's default height: floating) before Finale saves a
// frame or inserts or deletes entries in it (fx_calls.h). Set at the start
// of every run; a tool that saves rests without records clears it around
// those saves.
extern bool CanAddNoteRecordToRests;

// ---- Regions ----------------------------------------------------------------
extern EREGION _SelRegion;            // copy of the selected region
extern EREGION _DocRegion;            // copy of the whole-document region
extern EREGION* PSelRegion;           // region of the current run: _SelRegion, _DocRegion or null
extern EREGION* DocRegion;            // always &_DocRegion
extern EREGION Immediate_SelRegion;   // regions the engine fetched at the start of a run
extern EREGION Immediate_DocRegion;
