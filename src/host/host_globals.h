// What the library knows about Finale, the document shown and itself: set at
// start-up and at every command, read by every layer. All of it lives on
// Finale's GUI thread; the library never creates a thread.
#pragma once

#include <finale_plugin.h>
#include <windows.h>

#include <cstdint>
#include <string>

// Capacities of the program-wide text buffers below.
constexpr int kRawTextUnits = 1000;
constexpr int kRawTextBytes = 1000;
constexpr int kCaretSizeUnits = 10;
constexpr int kCaretFontBytes = 50;
constexpr int kCaretSizeBytes = 10;
constexpr int kCaretEffectsBytes = 50;

// Finale's functions as the call layer resolved them (fx_calls.h), by their
// place in its table of names: `known` once resolved, `address` null when
// Finale does not offer the function.
struct ResolvedFunctions {
  static constexpr int kCapacity = 64;
  FARPROC address[kCapacity] = {};
  bool known[kCapacity] = {};
};

class TCanvas;    // the class library's canvas
class TRegistry;  // the class library's registry object

// The host layer's state: Finale's facts, the document shown, the regions,
// the edit blocks opened, and the program-wide text buffers of the getters
// and the caret stripper. One object, `Host`.
struct HostFacts {
  // ---- Finale and the user's language ----
  uint32_t FinVersion = 0;           // Finale's version word as passed to FinaleExtensionVersion
  int FinaleVersion = 1998;          // Finale's version as a year; 1998 until the version call
  int language = 0;                  // language of every user-visible text: 0 English, 1 German
  bool finlanguage = false;          // Finale runs with German menus
  bool Italian = false;              // Finale runs with Italian menus (texts stay English)
  bool French = false;               // Finale runs with French menus (texts stay English)
  HWND hMainWindow = nullptr;        // Finale's main window
  HINSTANCE hLibInst = nullptr;      // the library's own module
  std::string QDVersion = " 3.00rc10";  // appended to captions; always begins with a blank

  // ---- Settings ----
  // The one registry object of all settings code (root HKEY_CURRENT_USER); it
  // lives as long as the library, through every Reset.
  TRegistry* QuodeckReg = LibraryRegistry();

  // ---- The document shown ----
  bool GAvoidUpdateLayout = false;             // true while the staff list manager runs
  bool GUsingStandardMusicFontLayout = false;  // refreshed at each invocation
  bool VarnolixPresent = false;  // the support library's layout functions are there: set at each invocation, cleared at shutdown
  // While set, the call layer gives every rest without a note record one
  // (placed at the rest's default height: floating) before Finale saves a
  // frame or inserts or deletes entries in it (fx_calls.h). Set at the start
  // of every run; a tool that saves rests without records clears it around
  // those saves. (Beside the other flags: the packed regions below keep
  // their alignment.)
  bool CanAddNoteRecordToRests = true;
  std::string FinaleWindowTitle;               // title of Finale's main window at the last command

  // ---- Regions ----
  EREGION _SelRegion{};             // copy of the selected region
  EREGION _DocRegion{};             // copy of the whole-document region
  EREGION* PSelRegion = nullptr;    // region of the current run: &_SelRegion, &_DocRegion or null
  EREGION* DocRegion = &_DocRegion;  // always &_DocRegion
  EREGION Immediate_SelRegion{};    // regions the engine fetched at the start of a run
  EREGION Immediate_DocRegion{};

  // ---- Finale's calls ----
  // Host edit blocks opened through FX_StartFinaleEdit(_UTF16) and not yet
  // closed through FX_EndFinaleEdit (fx_calls.h).
  int FinaleEditDepth = 0;
  // The addresses of Finale's functions, resolved on first use (fx_calls.h).
  ResolvedFunctions ResolvedHostFunctions;
  // Finale's four layer preference records; valid after LoadLayerPrefs
  // (entry_lookup.h).
  EDTLayerPrefs LayerPrefs[4] = {};
  // The canvas OldGetCharWidth measures on (text_helpers.h): the current
  // options dialog lends its own (SetCurrentOptionsDialog); null while there
  // is none.
  TCanvas* MeasuringCanvas = nullptr;
  // The stored counts of pFTX_CountItems (support_layout.h); 0 = not counted yet.
  int16_t measuresCount = 0;
  int16_t systemsCount = 0;

  // ---- Text buffers ----
  // The text getters' buffers (host_texts.h): the next getter that uses the
  // same buffer overwrites them.
  unsigned short urawtxt[kRawTextUnits] = {};  // fx_gettextblock2004_utf16, fx_getinstname_utf16
  char rawtxt[kRawTextBytes] = {};             // the 8-bit text block and staff-name getters
  // What the caret strippers captured (caret_strip.h): the argument of the
  // last leading size command seen by the 16-bit stripper, the arguments of
  // the last leading font, size and effects commands seen by the 8-bit
  // stripper, and the style bits found in caretefx (kCaretEffect...).
  unsigned short ucaretsize[kCaretSizeUnits] = {};
  char caretfont[kCaretFontBytes] = {};
  char caretsize[kCaretSizeBytes] = {};
  char caretefx[kCaretEffectsBytes] = {};
  int32_t icaretefx = 0;

  // Everything back to its value when the library is loaded; the registry
  // object stays.
  void Reset();

 private:
  static TRegistry* LibraryRegistry();
};

extern HostFacts Host;
