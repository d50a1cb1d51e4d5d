// The options description table `Dialog` and its companion tables: what
// every utility's options dialog shows, indexed by utility number (the tool
// id modulo 100). Utility-indexed tables have 90 entries: utilities 0..88
// and an empty entry 89, which the frame's messages and first option field
// address although no utility 89 exists.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

#include "forms/dialog_field.h"

// ---- Dialog -----------------------------------------------------------------
// Row u, slot f: field f of utility u. A utility's filled slots are always the
// first n, English and German captions present together; the first slot with
// a null `CaptionEN` ends the utility's fields.
//
// Read-only: a dialog works on its own copy of its utility's row (`TDActOpt::
// Fields`), where a caller's presets stand as the defaults of that build and
// the builder marks the check boxes it makes.
extern const std::array<DialogRow, kDialogUtilities> Dialog;

// Number of filled field slots of a utility (0 for an index outside 0..89).
int DialogFieldCount(int utility);

// ---- Buttons ----------------------------------------------------------------
constexpr int kLanguages = 2;  // 0 English, 1 German
using UtilityTexts = std::array<std::array<const WCHAR*, kDialogUtilities>, kLanguages>;

// Caption of the OK/"Go" button, [language][utility]; null = the standard one.
extern const UtilityTexts GoLabel;
// Captions of the two extra buttons, [language][utility]; null = no button.
extern const UtilityTexts ExtraButton1;
extern const UtilityTexts ExtraButton2;

// ---- Sub-dialogs ------------------------------------------------------------
// Utility whose options the sub-dialog button opens; 0 = the button opens the
// About box.
extern const std::array<int32_t, kDialogUtilities> SubMasks;
// Variant for that sub-dialog as listed; 0 where none is listed.
extern const std::array<int32_t, kDialogUtilities> SubVariants;
// The variant a utility's sub-dialog opens in: its `SubVariants` entry, and 1
// for a utility with a sub-dialog whose entry is 0.
int SubDialogVariant(int utility);

// ---- Variants ---------------------------------------------------------------
constexpr int kVariantFlags = 96;
// Utilities that keep their own variant-2 captions, defaults and settings.
extern const std::array<bool, kVariantFlags> OwnVariants;
// Utilities whose variants above 1 run without showing the dialog.
extern const std::array<bool, kVariantFlags> QuietVariants;

// ---- Size -------------------------------------------------------------------
// Minimum dialog width at 96 dpi; 0 = the designed width.
extern const std::array<int32_t, kDialogUtilities> MinWidths;

// The measurement units (`units`, `UnitNames`) are declared with the number
// edit that uses them: forms/my_edit.h.

// ---- Placement of radio groups ----------------------------------------------
// Where a `KindRadioGroup` field goes; its `LayoutCode` selects the entry.
struct TRadioPlacement {
  int32_t LeftPercent;         // left, in percent of the first page's control column
  int32_t WidthPercent;        // width, in percent of the room to that column
  int32_t AnchorField;         // field whose label gives the top
  int32_t HeightPercent;       // row height share used while laying out labels
  int32_t LabelColumnPercent;  // factor for the control column after the group
};
constexpr int kRadioPlacements = 2;
extern const std::array<TRadioPlacement, kRadioPlacements> RadioPlacements;
