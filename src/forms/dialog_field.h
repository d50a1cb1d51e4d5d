// One field of a utility's options dialog (`TDialogField`), the codes that
// describe what the builder makes of it, and one option value (`TData`).
//
// A utility's dialog is described, not designed: its 30 field records say
// which control each field gets, its limits and defaults, its captions in
// English and German (with the small caption syntax: "/Page/" titles, a
// leading "*" for page-activating fields, "\n" hint lines and "[a,b]" radio
// choices), and which check boxes enable it (`DependencyCode`).
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// ---- Kind codes, held in `MinOrKind` ----------------------------------------
// Any other value of `MinOrKind` is a plain minimum (-99999 for an absolute
// position, for example).
constexpr int32_t KindRadioGroup = -98765432;      // radio group, placed by RadioPlacements[LayoutCode]
constexpr int32_t KindRadioRow = -98765000;        // radio group with its choices in one row
constexpr int32_t KindFontList = -89765432;        // the document's font names
constexpr int32_t KindFileList = -88976543;        // folder list and multi-select file list
constexpr int32_t KindResultList = -87965423;      // result lines of the tool
constexpr int32_t KindExpressionList = -87965421;  // the document's text expressions
constexpr int32_t KindGroupList = -87654321;       // multi-select list of staff groups
constexpr int32_t KindStaffList = -76543210;       // multi-select list of staves
constexpr int32_t KindNoteName = -54567890;        // text holding a note name such as "C4"
constexpr int32_t KindStaffName = -45678901;       // read-only staff-name column of the per-staff grid
constexpr int32_t KindPath = -34567890;            // text three times the normal width
constexpr int32_t KindFixedFont = -23456789;       // fixed-pitch text three times the normal width
constexpr int32_t KindShortText = -12345678;       // text of number width (also a layout code)

// ---- Layout codes, held in `LayoutCode` (and `LayoutCode2`) -------------------
constexpr int32_t LayoutNone = 0;
constexpr int32_t LayoutDistance = -55557890;  // value in EVPUs, shown in the host's unit
constexpr int32_t LayoutBrowse = -55555890;    // double-click opens the file chooser
// Per-staff grid column as wide as n letters "o": LayoutGridColumn(n) = -1000 - n.
constexpr int32_t LayoutGridFirst = -1001;
constexpr int32_t LayoutGridLast = -1100;
constexpr int32_t LayoutGridColumn(int32_t letters) { return -1000 - letters; }
// Row and box codes -2..-999: hundreds = fields side by side in one row,
// units = fields framed by a pair of lines. LayoutRowBox(2, 3) is -203.
constexpr int32_t LayoutRowBox(int32_t rowFields, int32_t boxFields) {
  return -(rowFields * 100 + boxFields);
}
// A `LayoutCode` below this takes its row/box code from `LayoutCode2`.
constexpr int32_t LayoutUseSecondCode = -1000;

// Is this `LayoutCode` a per-staff grid column?
constexpr bool IsGridLayout(int32_t layoutCode) {
  return layoutCode <= LayoutGridFirst && layoutCode >= LayoutGridLast;
}

// ---- TDialogField -----------------------------------------------------------
// 88 bytes, members in the order the dialog code and `ActionOptions` (which
// saves and restores a utility's 30 records as one block) expect.
struct TDialogField {
  int32_t DependencyCode;   // 0, or packed references to the enabling check boxes
  int32_t reserved0;        // always 0
  const WCHAR* CaptionEN;   // English caption with layout syntax; null = empty slot
  const WCHAR* CaptionDE;   // German caption, same syntax
  int32_t MinOrKind;        // minimum of a number field, or a kind code
  int32_t Max;              // maximum; for KindRadioGroup the height in rows
  int32_t Defaults[2];      // default for variant 1 and variant 2
  uint8_t IsText;           // 1: the field's value is its text
  uint8_t reserved1[7];     // 0
  const WCHAR* DefaultText; // default text of a text field (null or empty when none)
  uint8_t IsCheckBox;       // 1: a check box (the builder sets it for every check box it makes)
  uint8_t IsReadOnly;       // 1: the field's edit is read-only
  uint8_t reserved2[2];     // 0
  int32_t LayoutCode;       // layout code (see above)
  int32_t LayoutCode2;      // used instead of LayoutCode when that is below -1000
  int32_t reserved3[4];     // not read by the program
  int32_t reserved4;        // 0

  // The layout code that applies: `LayoutCode`, or `LayoutCode2` when
  // `LayoutCode` is below -1000.
  constexpr int32_t GetLayoutCode() const {
    return LayoutCode < LayoutUseSecondCode ? LayoutCode2 : LayoutCode;
  }
  // A field that is neither a radio group nor a list is a check box when the
  // builder marked it so or when its limits are exactly 0..1.
  constexpr bool IsCheckBoxField() const {
    return IsCheckBox != 0 || (MinOrKind == 0 && Max == 1);
  }
  constexpr bool IsEmptySlot() const { return CaptionEN == nullptr; }
};
static_assert(sizeof(TDialogField) == 88, "TDialogField is 88 bytes");
static_assert(offsetof(TDialogField, CaptionEN) == 8);
static_assert(offsetof(TDialogField, MinOrKind) == 24);
static_assert(offsetof(TDialogField, IsText) == 40);
static_assert(offsetof(TDialogField, DefaultText) == 48);
static_assert(offsetof(TDialogField, IsCheckBox) == 56);
static_assert(offsetof(TDialogField, LayoutCode) == 60);
static_assert(offsetof(TDialogField, LayoutCode2) == 64);

constexpr int kDialogFields = 30;   // field slots per utility
constexpr int kDialogUtilities = 90;  // utilities 0..88 and the empty row 89

// One utility's 30 records: a block of 2640 bytes.
using DialogRow = std::array<TDialogField, kDialogFields>;
static_assert(sizeof(DialogRow) == 2640, "a utility's fields form one 2640-byte block");

// ---- TData ------------------------------------------------------------------
// One option value. Check boxes, radio groups and numbers travel in `Value`;
// text fields, note names and paths in `Text` (8-bit, ANSI code page).
struct TData {
  std::string Text;   // empty after construction
  int32_t Value = 0;  // set by whoever fills the value; 0 until then
};

// The option values of one run or one options page: a value per field slot.
constexpr int kOptionCount = kDialogFields;
using TOptionValues = TData[kOptionCount];
// Further value blocks that go with a run's options; block 0 holds the values of
// the dialog's sub-dialog.
using TExtraValues = TData[2][kOptionCount];
