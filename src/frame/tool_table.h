// The tool table `extensions`: the library's menu items, one row each, and the
// command numbering that turns a row into a frame dialog or a utility run.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "forms/utility_ids.h"

// One row of the tool table, field by field in the order Finale's menu code
// and the menu rebuild read them.
struct TExtensionEntry {
  int32_t toolId;               // the command number; 0 = empty row
  const WCHAR* english;         // English menu text; null = taken from NamesUnicode at first use
  const WCHAR* german;          // German menu text; null = taken from NamesUnicode at first use
  uint8_t hostFlag;             // bit 0 goes to Finale in the item record
  uint8_t separatorAfter;       // a separator follows this item in the rebuilt menu
  const WCHAR* englishSubmenu;  // non-null: this row opens a group submenu with this title
  const WCHAR* germanSubmenu;   // the same in German
  uint8_t lastInSubmenu;        // this row closes the group submenu opened above it
  int32_t submenuNumber;        // 1-based group submenu holding the row (set by the menu rebuild)
};

// The table as the library is loaded. Rows 0 to 76 are the menu items; rows
// 77 to 80 are empty and end the enumeration. The library works on its copy
// Frame.extensions (globals.h), whose text pointers gettoolname fills in.
extern const TExtensionEntry kToolTable[81];

// The command numbers (kTool..., UtilityOf, VariantOf, ToolIdOf) are in
// forms/utility_ids.h.

// From kMelismaLeftAlignHost on (forms/utility_ids.h) tool 205 is run and
// named as 113.
constexpr int kToolMelismaRight = ToolIdOf(kUtilityMoveSyllables, 2);
constexpr int kToolMelismaLeftAlign = ToolIdOf(kUtilityLeftAlignMelismas, 1);

// The tool id actually run for `toolId` on the current host (205 -> 113 on
// new hosts).
int EffectiveToolId(int toolId);

// First row whose tool id equals `toolId`; 0 when there is none.
int ToolRowOf(int toolId);

// Menu text of `row` in the current language; stays valid until the next
// call. An empty row, or a row outside the table, gives the empty text. Fills
// a null text pointer of the row from NamesUnicode.
const WCHAR* gettoolname(int row);

// The result buffers of gettoolname are Frame.LastToolName and
// Frame.WLastToolName.
