// The support library's layout half (prefix pFTX_): counts of measures and
// staff systems, the staff systems of a page, staff-list checks and counts,
// the layout of one staff system (FTX_LAYOUTINFO) and the change of one layout
// value. Operations that report a status return a result code (kFtx...), 0
// for success; the record wrappers return Finale's flag (non-zero = success).
#pragma once

#include <finale_plugin.h>

#include <cstdint>

// Result codes of the support library.
constexpr int16_t kFtxOk = 0;
constexpr int16_t kFtxNullArgument = 2;
constexpr int16_t kFtxUnknownSelector = 3;   // also: font annotations not loaded
constexpr int16_t kFtxOutOfRange = 4;
constexpr int16_t kFtxRecordFailed = 5;
constexpr int16_t kFtxNoPage = 11;
constexpr int16_t kFtxPageNotLaidOut = 12;
constexpr int16_t kFtxWrongSize = 13;
constexpr int16_t kFtxPageOfSystemMissing = 14;
constexpr int16_t kFtxWindowMismatch = 20;
constexpr int16_t kFtxStaffMissing = -1;

// Kinds of pFTX_CountItems.
constexpr short kFtxCountMeasures = 1;
constexpr short kFtxCountSystems = 3;

// The layout of one staff system, filled by pFTX_GetLayoutInfo.
struct FTX_LAYOUTINFO {
  int16_t infoSize = 0;          // set to sizeof(FTX_LAYOUTINFO) by the operation
  int32_t sysDistance = 0;       // distance from the previous system, negated
  int32_t sysLeft = 0;
  int32_t sysRight = 0;
  int32_t sysHeight = 0;         // computed height of the system
  int32_t sysTop = 0;            // top margin, negated
  int32_t sysBottom = 0;         // bottom margin, negated
  int32_t staffSpan = 0;         // highest to lowest counted staff
  int16_t sysScale = 0;
  int16_t unscaledWidth = 0;
  int16_t forceScaledHeight = 0;
  int16_t ownStaffList = 0;      // always 1
  int16_t firstMeasureFlag = 0;
  int16_t staffList = 0;         // -1 when missing
  int16_t staffCount = 0;
  int16_t firstStaff = 0;        // entry index of the first counted staff
  int16_t lastStaff = 0;
  int16_t firstMeasure = 0;
  int16_t lastMeasure = 0;
  int16_t measureCount = 0;
  int16_t pageNumber = 0;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  int16_t pageScale = 0;
  int16_t marginsByPageScale = 0;
  int32_t pageTop = 0;
  int32_t pageLeft = 0;
  int32_t pageRight = 0;
  int32_t pageBottom = 0;
  int32_t pageUsableWidth = 0;
  int32_t pageUsableHeight = 0;
  int16_t firstSystemOnPage = 0;
  int16_t systemsOnPage = 0;
  int16_t lastSystemOnPage = 0;
  int32_t sysWidth = 0;          // computed width of the system
};

// How pFTX_ChangeLayoutInfo applies its value.
enum FTX_LAYOUTCHANGEMODE : short {
  kFtxSetValue = 0,      // field = value
  kFtxAddValue = 1,      // field += value
  kFtxScalePercent = 2,  // field = field * value / 100 (truncated toward zero)
};

// Selectors of pFTX_ChangeLayoutInfo.
constexpr short kFtxSystemBottom = 1;
constexpr short kFtxPageLeft = 2;
constexpr short kFtxPageTop = 3;
constexpr short kFtxPageRight = 4;
constexpr short kFtxPageBottom = 5;
constexpr short kFtxMeasureWidth = 6;
constexpr short kFtxPageHeight = 7;
constexpr short kFtxPageWidth = 8;
constexpr short kFtxSystemDistance = 9;
constexpr short kFtxSystemLeft = 10;
constexpr short kFtxSystemRight = 11;

// Number of measures (kind 1) or staff systems (kind 3), 0 for none. A count
// is remembered and checked (record n exists, n + 1 does not) at every call.
int16_t pFTX_CountItems(short kind);
int16_t pFTX_SystemRangeOnPage(short page, short* first, short* last);
// The list number when staff list `list` exists, else Finale's alert and -1.
int16_t pFTX_GetInstrumentList(short selector, short list);
// Counted staves of the list (a staff whose word at byte 44 has both top bits
// set is skipped unless countAll), -1 when the list or a staff is missing.
int16_t pFTX_CountInstruments(short list, short countAll);
int16_t pFTX_LoadStaffSystemSpec2005(short system, EDTStaffSystemSpec2005* spec);
int16_t pFTX_SaveStaffSystemSpec2005(short system, EDTStaffSystemSpec2005* spec);
int16_t pFTX_LoadOther(EXTAG tag, unsigned short number, short index, void* buffer, long size);
int16_t pFTX_SaveOther(EXTAG tag, unsigned short number, short index, const void* buffer, long size);
int16_t pFTX_GetLayoutInfo(short system, FTX_LAYOUTINFO* info, short withPage);
// Changes one layout value; the caller updates Finale's layout afterwards. A
// value past what a 16-bit field holds stops at the field's end.
int16_t pFTX_ChangeLayoutInfo(short what, long value, short number, FTX_LAYOUTCHANGEMODE mode, short reserved);
// The value after applying mode to field (any other mode leaves field).
int32_t adjustChangeLayoutValue(int32_t field, long value, FTX_LAYOUTCHANGEMODE mode);
