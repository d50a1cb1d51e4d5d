/*
 * Counts measures and staff systems, finds the systems of a page, and reads or changes layout
 * values in Finale's records. pFTX_GetLayoutInfo fills one FTX_LAYOUTINFO in stages: page, system,
 * staff list, staff span, then height and width. The last two compute from fields set by the
 * earlier stages, so the order must stay. pFTX_ChangeLayoutInfo loads a record, alters one field
 * at its byte offset and saves the record again. The counts are kept in Host and checked against
 * the records at each call.
 */
#include "host/support_layout.h"

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/record_keys.h"

namespace {

constexpr int16_t kPageNoSystems = -1;
constexpr int16_t kPageNotLaidOut = 0;
constexpr uint16_t kSystemUnscaledWidth = 0x0001;
constexpr uint16_t kSystemForceScaledHeight = 0x0002;
constexpr uint16_t kPageMarginsByPageScale = 0x0002;
constexpr int kUnscaledStaffHeight = 96;  // staff height value / 4 of an unscaled system
constexpr int32_t kSmallestStart = 0xFFFFFFF;

// What pFTX_CountItems counts: a tag, its record size and the search step.
struct CountedKind {
  EXTAG tag;
  uint32_t size;
  int step;
  int16_t& stored;  // the count remembered from the last call (Host's)
};

// Only the returned flag matters here, so the load gets no buffer. The size is copied because the
// call takes its address.
bool RecordExists(const CountedKind& kind, int number) {
  EDataID key = OtherKey(number, 0);
  uint32_t size = kind.size;
  return FX_LoadEData(kind.tag, &key, nullptr, &size, kVersionCurrent) != 0;
}

// The stored count n is right when record n exists and n + 1 does not. A
// stored 0 means "not counted yet".
bool _CheckStoredCounter(const CountedKind& kind) {
  return kind.stored > 0 && RecordExists(kind, kind.stored) && !RecordExists(kind, kind.stored + 1);
}

// Records are numbered 1..n without gaps: probe 1, 1 + step, ... until a probe
// fails, then walk one by one from the last hit.
int16_t FindLastLinearItem(const CountedKind& kind) {
  if (!RecordExists(kind, 1)) return 0;
  // With 27 measures and a step of 10, the probes hit 11 and 21 and miss 31; the walk then goes
  // from 22 to 27 and stops when 28 is missing.
  int hit = 1;
  while (hit + kind.step <= INT16_MAX && RecordExists(kind, hit + kind.step)) hit += kind.step;
  while (hit < INT16_MAX && RecordExists(kind, hit + 1)) ++hit;
  // Both loops stop at INT16_MAX, so the cast cannot change the number.
  return static_cast<int16_t>(hit);
}

bool LoadPage(short page, EDTPageSpec& spec) { return fx_loadother(kTagPageSpec, page, 0, &spec, sizeof spec); }

bool LoadStaffListEntry(short list, short index, EDTInstrumentUsed& entry) {
  return pFTX_LoadOther(kTagInstrumentUsed, static_cast<unsigned short>(list), index, &entry, sizeof entry) != 0;
}

bool LoadStaff(short staff, EDTStaffSpec2014& spec) {
  return pFTX_LoadOther(kTagStaffSpec, static_cast<unsigned short>(staff), 0, &spec, sizeof spec) != 0;
}

// The comparison is with the whole mask: a staff that has only part of the kStaffNotCounted bits
// set is still counted.
bool IsCountedStaff(const EDTStaffSpec2014& spec) { return (spec.word44 & kStaffNotCounted) != kStaffNotCounted; }

int16_t Bit(uint16_t word, uint16_t bit) { return (word & bit) != 0 ? 1 : 0; }

// The page that holds `system`, with its first and last system.
int16_t FillPagePart(short system, FTX_LAYOUTINFO& info) {
  short first = 0;
  short last = 0;
  short page = 1;
  for (;; ++page) {
    if (pFTX_SystemRangeOnPage(page, &first, &last) != kFtxOk) return kFtxPageOfSystemMissing;
    // Pages are tried in ascending order, so the first one whose last system reaches `system`
    // holds it. A page without systems reports last = 0 and is passed over for system 1 and up.
    if (last >= system) break;
    if (page == INT16_MAX) return kFtxPageOfSystemMissing;
  }
  EDTPageSpec spec{};
  if (!LoadPage(page, spec)) return kFtxPageOfSystemMissing;
  info.pageNumber = page;
  info.pageWidth = spec.width;
  info.pageHeight = spec.height;
  info.pageScale = spec.scaling;
  info.marginsByPageScale = Bit(spec.flags, kPageMarginsByPageScale);
  info.pageTop = spec.top;
  info.pageLeft = spec.left;
  info.pageRight = spec.right;
  info.pageBottom = spec.bottom;
  // The signs follow the stored margins: left and bottom are insets when positive, right and top
  // when negative. A width of 2000 with left 100 and right -100 leaves 1800; a height of 3000 with
  // top -100 and bottom 100 leaves 2800.
  info.pageUsableWidth = info.pageWidth - info.pageLeft + info.pageRight;
  info.pageUsableHeight = info.pageHeight + info.pageTop - info.pageBottom;
  info.firstSystemOnPage = first;
  info.systemsOnPage = static_cast<int16_t>(last - first + 1);
  info.lastSystemOnPage = last;
  return kFtxOk;
}

void FillSystemPart(const EDTStaffSystemSpec2005& spec, FTX_LAYOUTINFO& info) {
  info.sysDistance = -static_cast<int32_t>(spec.distance);
  info.sysLeft = spec.left;
  info.sysRight = spec.right;
  info.sysTop = -static_cast<int32_t>(spec.top);
  info.sysBottom = -static_cast<int32_t>(spec.bottom);
  info.sysScale = spec.scaling;
  info.unscaledWidth = Bit(spec.flags, kSystemUnscaledWidth);
  info.forceScaledHeight = Bit(spec.flags, kSystemForceScaledHeight);
  info.firstMeasure = spec.startMeasure;
  // endMeasure is the measure after the last one: start 5 and end 9 give last measure 8 and a
  // count of 4.
  info.lastMeasure = static_cast<int16_t>(spec.endMeasure - 1);
  info.measureCount = static_cast<int16_t>(spec.endMeasure - spec.startMeasure);
}

// Walks the staff list: the span of the counted staves and their first and
// last entry index.
int16_t MeasureStaves(short list, FTX_LAYOUTINFO& info) {
  // Positions are negated, so entries at -80 and -620 become 80 and 620 and the span is 540. The
  // caller must have ruled out a list without counted staves, for which smallest would keep its
  // start value.
  int64_t largest = 0;
  int64_t smallest = kSmallestStart;
  bool seen = false;
  short index = 0;
  EDTInstrumentUsed entry{};
  for (; LoadStaffListEntry(list, index, entry); ++index) {
    EDTStaffSpec2014 staff{};
    if (!LoadStaff(entry.staff, staff)) return kFtxStaffMissing;
    if (IsCountedStaff(staff)) {
      const int64_t p = -static_cast<int64_t>(entry.position);
      if (p > largest) largest = p;
      if (p < smallest) smallest = p;
      if (!seen) info.firstStaff = index;
      seen = true;
      info.lastStaff = index;
    }
    // Stops before ++index would run past the range of a short.
    if (index == INT16_MAX) break;
  }
  // The index is still 0 only when the very first entry failed to load, that is, when the list has
  // no entries.
  if (index == 0) return kFtxRecordFailed;
  info.staffSpan = static_cast<int32_t>(largest - smallest);
  return kFtxOk;
}

void ComputeHeight(const EDTStaffSystemSpec2005& spec, int32_t firstOffset, FTX_LAYOUTINFO& info) {
  // The integer division drops the remainder, so staff heights from 384 to 387 all give 96 and
  // count as unscaled.
  const int s = spec.staffHeight / 4;
  if (info.forceScaledHeight == 1 || s != kUnscaledStaffHeight) {
    int64_t h = (static_cast<int64_t>(info.staffSpan) + firstOffset + info.sysBottom) * info.sysScale / 100;
    // Adding 768, half of 1536, rounds a positive height to the nearest whole: a product of 2304
    // is 1.5 times 1536 and gives 2 instead of 1. The top margin is added afterwards and so stays
    // unscaled.
    h = (h * s + 768) / 1536;
    info.sysHeight = static_cast<int32_t>(h + info.sysTop);
  } else {
    info.sysHeight = info.staffSpan + firstOffset + info.sysTop + info.sysBottom;
    // Must follow the height, which has already added firstOffset on its own; moved up, the offset
    // would count twice. The scaled branch leaves sysTop as it was.
    info.sysTop += firstOffset;
  }
}

void ComputeWidth(FTX_LAYOUTINFO& info) {
  // sysRight is an inset when negative, so subtracting it adds up both margins. Take a page 2000
  // wide with margins 100 and -100, and system margins 50 and -50. At a page scale of 50 percent
  // the system margins shrink from 100 to 50, the width is 1800 - 50 = 1750, and a system scale of
  // 80 percent makes it 1400. With unscaledWidth set it stays 1750.
  int64_t margins = static_cast<int64_t>(info.sysLeft) - info.sysRight;
  if (info.marginsByPageScale == 1) margins = margins * info.pageScale / 100;
  int64_t w = static_cast<int64_t>(info.pageWidth) - info.pageLeft + info.pageRight - margins;
  if (info.unscaledWidth == 0) w = w * info.sysScale / 100;
  info.sysWidth = static_cast<int32_t>(w);
}

// One changeable layout value: where it lives and how it is read and written.
struct LayoutField {
  EXTAG tag;
  int offset;      // byte offset in the record
  bool wide;       // 32-bit field (else 16-bit)
  bool negated;    // worked on in the sign FTX_LAYOUTINFO shows
};

// The entries marked negated are fields that FillSystemPart also negates, so a value reported by
// pFTX_GetLayoutInfo can be set again with the same sign.
bool FieldOf(short what, LayoutField& field) {
  switch (what) {
    case kFtxSystemBottom: field = {kTagStaffSystemSpec, offsetof(EDTStaffSystemSpec2005, bottom), false, true}; return true;
    case kFtxPageLeft: field = {kTagPageSpec, offsetof(EDTPageSpec, left), false, false}; return true;
    case kFtxPageTop: field = {kTagPageSpec, offsetof(EDTPageSpec, top), false, false}; return true;
    case kFtxPageRight: field = {kTagPageSpec, offsetof(EDTPageSpec, right), false, false}; return true;
    case kFtxPageBottom: field = {kTagPageSpec, offsetof(EDTPageSpec, bottom), false, false}; return true;
    case kFtxMeasureWidth: field = {kTagMeasureSpec, offsetof(EDTMeasureSpec2014, width), false, false}; return true;
    case kFtxPageHeight: field = {kTagPageSpec, offsetof(EDTPageSpec, height), true, false}; return true;
    case kFtxPageWidth: field = {kTagPageSpec, offsetof(EDTPageSpec, width), true, false}; return true;
    case kFtxSystemDistance: field = {kTagStaffSystemSpec, offsetof(EDTStaffSystemSpec2005, distance), false, true}; return true;
    case kFtxSystemLeft: field = {kTagStaffSystemSpec, offsetof(EDTStaffSystemSpec2005, left), false, false}; return true;
    case kFtxSystemRight: field = {kTagStaffSystemSpec, offsetof(EDTStaffSystemSpec2005, right), false, false}; return true;
    default: return false;
  }
}

// Must name the same struct for a tag as the offsets in FieldOf do. Every tag other than the two
// tested is taken as the measure record.
uint32_t RecordSizeOf(EXTAG tag) {
  if (tag == kTagStaffSystemSpec) return sizeof(EDTStaffSystemSpec2005);
  if (tag == kTagPageSpec) return sizeof(EDTPageSpec);
  return sizeof(EDTMeasureSpec2014);
}

}  // namespace

int16_t pFTX_CountItems(short kind) {
  if (kind != kFtxCountMeasures && kind != kFtxCountSystems) return 0;
  const CountedKind counted =
      kind == kFtxCountMeasures
          ? CountedKind{kTagMeasureSpec, sizeof(EDTMeasureSpec2014), 10, Host.measuresCount}
          : CountedKind{kTagStaffSystemSpec, sizeof(EDTStaffSystemSpec2005), 4, Host.systemsCount};
  // A count that is still right costs two loads; the full search runs only when this check fails.
  if (_CheckStoredCounter(counted)) return counted.stored;
  // stored is a reference, so this updates the count in Host although counted itself is const.
  counted.stored = FindLastLinearItem(counted);
  return counted.stored;
}

int16_t pFTX_SystemRangeOnPage(short page, short* first, short* last) {
  if (first == nullptr || last == nullptr) return kFtxNullArgument;
  EDTPageSpec spec{};
  if (!LoadPage(page, spec)) return kFtxNoPage;
  // A page with no layout yet gets one update and is read again. If it still has none, the caller
  // receives kFtxPageNotLaidOut.
  if (spec.firstSystem == kPageNotLaidOut) {
    FX_UpdateLayout(page, 0, kVersionCurrent);
    if (!LoadPage(page, spec)) return kFtxNoPage;
  }
  if (spec.firstSystem == kPageNotLaidOut) return kFtxPageNotLaidOut;
  if (spec.firstSystem == kPageNoSystems) {
    *first = 0;
    *last = 0;
    return kFtxOk;
  }
  *first = spec.firstSystem;
  // A page record names only its first system, so the last one comes from the next page that has
  // systems: if that page starts at 9, this one ends at 8. Pages without systems are skipped. When
  // no later page has any, the total count gives the last system. next is an int so that it can
  // pass INT16_MAX and end the loop.
  for (int next = page + 1; next <= INT16_MAX; ++next) {
    EDTPageSpec following{};
    if (!LoadPage(static_cast<short>(next), following)) break;
    if (following.firstSystem == kPageNotLaidOut) {
      FX_UpdateLayout(static_cast<int16_t>(page + 1), 0, kVersionCurrent);
      if (!LoadPage(static_cast<short>(next), following)) break;
    }
    if (following.firstSystem == kPageNoSystems) continue;
    if (following.firstSystem == kPageNotLaidOut) return kFtxPageNotLaidOut;
    *last = static_cast<short>(following.firstSystem - 1);
    return kFtxOk;
  }
  *last = pFTX_CountItems(kFtxCountSystems);
  return kFtxOk;
}

int16_t pFTX_GetInstrumentList(short, short list) {
  EDTInstrumentUsed entry{};
  // Entry 0 stands for the whole list: if it loads, the list is taken to exist.
  if (LoadStaffListEntry(list, 0, entry)) return list;
  char text[80];
  std::snprintf(text, sizeof text, "pFTX_GetInstrumentList: list #%d does not exist", list);
  FX_AlertMessage(Host.hMainWindow, kAlertExclamationOk, 0, text, kVersionCurrent);
  return -1;
}

int16_t pFTX_CountInstruments(short list, short countAll) {
  EDTInstrumentUsed entry{};
  // Tells a missing list, -1, from an existing list whose staves are all left out of the count, 0.
  if (!LoadStaffListEntry(list, 0, entry)) return -1;
  int16_t count = 0;
  for (short index = 0; LoadStaffListEntry(list, index, entry); ++index) {
    EDTStaffSpec2014 staff{};
    if (!LoadStaff(entry.staff, staff)) return -1;
    if (countAll != 0 || IsCountedStaff(staff)) ++count;
    if (index == INT16_MAX) break;
  }
  return count;
}

int16_t pFTX_LoadStaffSystemSpec2005(short system, EDTStaffSystemSpec2005* spec) {
  if (spec == nullptr) return 0;
  return fx_loadstaffsystemspec(system, *spec) ? 1 : 0;
}

int16_t pFTX_SaveStaffSystemSpec2005(short system, EDTStaffSystemSpec2005* spec) {
  if (spec == nullptr) return 0;
  EDataID key = OtherKey(system, 0);
  return FX_SaveEData(kTagStaffSystemSpec, &key, spec, sizeof *spec, kVersionCurrent);
}

int16_t pFTX_LoadOther(EXTAG tag, unsigned short number, short index, void* buffer, long size) {
  EDataID key = OtherKey(number, index);
  // A negative size becomes 0; cast directly, -1 would turn into 4294967295 bytes.
  uint32_t bytes = static_cast<uint32_t>(size < 0 ? 0 : size);
  return FX_LoadEData(tag, &key, buffer, &bytes, kVersionCurrent);
}

int16_t pFTX_SaveOther(EXTAG tag, unsigned short number, short index, const void* buffer, long size) {
  EDataID key = OtherKey(number, index);
  return FX_SaveEData(tag, &key, buffer, static_cast<uint32_t>(size < 0 ? 0 : size), kVersionCurrent);
}

int16_t pFTX_GetLayoutInfo(short system, FTX_LAYOUTINFO* info, short) {
  if (info == nullptr) return kFtxNullArgument;
  info->infoSize = sizeof(FTX_LAYOUTINFO);
  if (system < 0 || system > pFTX_CountItems(kFtxCountSystems)) return kFtxOutOfRange;
  if (const int16_t result = FillPagePart(system, *info); result != kFtxOk) return result;
  EDTStaffSystemSpec2005 spec{};
  if (!fx_loadother(kTagStaffSystemSpec, system, 0, &spec, sizeof spec)) return kFtxRecordFailed;
  FillSystemPart(spec, *info);
  info->ownStaffList = 1;
  // The staff list of a system carries the system's own number.
  info->staffList = pFTX_GetInstrumentList(2, system);
  info->staffCount = pFTX_CountInstruments(info->staffList, 0);
  EDTInstrumentUsed first{};
  if (!LoadStaffListEntry(info->staffList, 0, first)) return kFtxStaffMissing;
  // Turns the first entry's position into a positive distance: -80 gives 80. A position of 0 makes
  // altPosition take its place. The span from MeasureStaves starts at the first counted staff, so
  // ComputeHeight adds this distance separately.
  const int16_t firstOffset = static_cast<int16_t>(first.position != 0 ? -first.position : -first.altPosition);
  EDTMeasureSpec2014 measure{};
  if (!fx_loadother(kTagMeasureSpec, info->firstMeasure, 0, &measure, sizeof measure)) return kFtxRecordFailed;
  info->firstMeasureFlag = Bit(measure.flags20, kMeasureFirstMeasureFlag);
  // Without counted staves there is nothing to measure, so the sizes are zeroed and the call still
  // succeeds. A count of -1 does not stop here but goes on to MeasureStaves, which has its own
  // result codes for records that fail to load.
  if (info->staffCount == 0) {
    info->sysHeight = 0;
    info->firstStaff = 0;
    info->lastStaff = 0;
    info->staffSpan = 0;
    info->sysWidth = 0;
    return kFtxOk;
  }
  if (const int16_t result = MeasureStaves(info->staffList, *info); result != kFtxOk) return result;
  ComputeHeight(spec, firstOffset, *info);
  ComputeWidth(*info);
  return kFtxOk;
}

int32_t adjustChangeLayoutValue(int32_t field, long value, FTX_LAYOUTCHANGEMODE mode) {
  switch (mode) {
    case kFtxSetValue: return static_cast<int32_t>(value);
    case kFtxAddValue: return static_cast<int32_t>(static_cast<int64_t>(field) + value);
    // The product is formed in 64 bits, so 30000000 at 150 percent reaches 45000000 without
    // overflowing before the division. -75 at 150 percent gives -112, cut from -112.5.
    case kFtxScalePercent: return static_cast<int32_t>(static_cast<int64_t>(field) * value / 100);
    default: return field;
  }
}

int16_t pFTX_ChangeLayoutInfo(short what, long value, short number, FTX_LAYOUTCHANGEMODE mode, short) {
  LayoutField field{};
  if (!FieldOf(what, field)) return kFtxUnknownSelector;
  uint8_t record[sizeof(EDTMeasureSpec2014)] = {};  // the largest of the three
  const uint32_t size = RecordSizeOf(field.tag);
  EDTStaffSystemSpec2005 system{};
  bool loaded = false;
  // Staff systems have their own load and save functions. Their record is copied into the same
  // byte buffer, so that the code below can edit all three kinds by offset.
  if (field.tag == kTagStaffSystemSpec) {
    loaded = pFTX_LoadStaffSystemSpec2005(number, &system) != 0;
    std::memcpy(record, &system, sizeof system);
  } else {
    loaded = pFTX_LoadOther(field.tag, static_cast<unsigned short>(number), 0, record, size) != 0;
  }
  if (!loaded) return kFtxRecordFailed;
  int32_t current = 0;
  // memcpy reads the field at its byte offset without the alignment and aliasing rules a pointer
  // cast would have to meet.
  if (field.wide) {
    std::memcpy(&current, record + field.offset, sizeof current);
  } else {
    int16_t narrow = 0;
    std::memcpy(&narrow, record + field.offset, sizeof narrow);
    current = narrow;
  }
  // The change is made in the reported sign and then turned back: a stored distance of -200 is
  // worked on as 200, adding 50 gives 250, and -250 is stored. Without this, adding would shrink
  // the distance.
  if (field.negated) current = -current;
  int32_t changed = adjustChangeLayoutValue(current, value, mode);
  if (field.negated) changed = -changed;
  if (field.wide) {
    std::memcpy(record + field.offset, &changed, sizeof changed);
  } else {
    const int16_t narrow = ClampedWord(changed);  // a value past the field stops at its end
    std::memcpy(record + field.offset, &narrow, sizeof narrow);
  }
  bool saved = false;
  if (field.tag == kTagStaffSystemSpec) {
    std::memcpy(&system, record, sizeof system);
    saved = pFTX_SaveStaffSystemSpec2005(number, &system) != 0;
  } else {
    // The whole record goes back, so the fields around the changed one keep the values just
    // loaded.
    saved = pFTX_SaveOther(field.tag, static_cast<unsigned short>(number), 0, record, size) != 0;
  }
  return saved ? kFtxOk : kFtxRecordFailed;
}
