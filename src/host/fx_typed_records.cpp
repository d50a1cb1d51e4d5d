// Typed record access: one function per record kind and operation, each with
// its tag, body size, key shape and version word.
#include "host/fx_records.h"
#include "host/record_keys.h"
#include "host/score_expression_wrap.h"

namespace {

// Taking the size from the record type keeps the byte count in step with the layout when a struct
// changes.
template <typename Body>
constexpr int SizeOf() {
  return static_cast<int>(sizeof(Body));
}

}  // namespace

// ---- 'SOMS' measure spec in its three layouts ---------------------------------------
bool fx_loadmeasurespec(short measure, EDTMeasureSpec2014& spec) {
  // The three load overloads share one tag and key, the measure with inci 0. The type of `spec`
  // picks the layout, so its size and version word must change together.
  return fx_loadotherwithversion(kTagMeasureSpec, measure, 0, &spec, SizeOf<EDTMeasureSpec2014>(), kVersionCurrent);
}

bool fx_savemeasurespec(short measure, const EDTMeasureSpec2014& spec) {
  return fx_saveother(kTagMeasureSpec, measure, 0, &spec, SizeOf<EDTMeasureSpec2014>());
}

bool fx_loadmeasurespec(short measure, EDTMeasureSpec& spec) {
  // Same record as above, asked for in the layout that belongs to kVersion2000.
  return fx_loadotherwithversion(kTagMeasureSpec, measure, 0, &spec, SizeOf<EDTMeasureSpec>(), kVersion2000);
}

bool fx_loadmeasurespec(short measure, EDTMeasureSpec2005& spec) {
  return fx_loadotherwithversion(kTagMeasureSpec, measure, 0, &spec, SizeOf<EDTMeasureSpec2005>(), kVersion2005);
}

bool fx_savemeasurespec(short measure, const EDTMeasureSpec2005& spec) {
  // The key is built here and FX_SaveEData called directly, because this save must name
  // kVersion2005 and fx_saveother takes no version. Body and version must match those of the 2005
  // load above.
  EDataID key = OtherKey(measure, 0);
  return FX_SaveEData(kTagMeasureSpec, &key, &spec, sizeof spec, kVersion2005) != 0;
}

// ---- staves, systems, staff lists, groups -------------------------------------------
bool fx_loadcurrstaffspec(int staff, int measure, int position, EDTStaffSpec2014& spec) {
  // This key has three parts, staff, measure and position, so the plain cmper and inci helpers do
  // not fit.
  EDataID key = StaffSpecAtKey(staff, measure, position);
  // FX_LoadEData takes the size by address, so it needs a variable; it starts as the capacity of
  // spec.
  uint32_t size = sizeof spec;
  return FX_LoadEData(kTagStaffSpecAt, &key, &spec, &size, kVersionCurrent) != 0;
}

bool fx_loadstaffsystemspec(short system, EDTStaffSystemSpec2005& spec) {
  return fx_loadother(kTagStaffSystemSpec, system, 0, &spec, SizeOf<EDTStaffSystemSpec2005>());
}

bool fx_savestaffsystemspec(short system, const EDTStaffSystemSpec2005& spec) {
  return fx_saveother(kTagStaffSystemSpec, system, 0, &spec, SizeOf<EDTStaffSystemSpec2005>());
}

// The staff list is the first key part and the index the second. Load, save and delete must be
// given the same pair to reach the same record.
bool fx_loadIU(unsigned short staffList, short index, EDTInstrumentUsed& entry) {
  return fx_loadother(kTagInstrumentUsed, staffList, index, &entry, SizeOf<EDTInstrumentUsed>());
}

bool fx_saveIU(unsigned short staffList, short index, const EDTInstrumentUsed& entry) {
  return fx_saveother(kTagInstrumentUsed, staffList, index, &entry, SizeOf<EDTInstrumentUsed>());
}

bool fx_deleteIU(unsigned short staffList, short index) { return fx_deleteother(kTagInstrumentUsed, staffList, index); }

bool fx_loadgroupspec(unsigned short cmper, short inci, EDTGroupSpec& spec) {
  return fx_loadother(kTagGroupSpec, cmper, inci, &spec, SizeOf<EDTGroupSpec>());
}

// ---- 'SODY' measure expressions -------------------------------------------------------
bool fx_loadscoreexpression2009(short measure, short inci, EDTScoreExpression2009& expression) {
  // Load, save and create of this layout all name kVersion2009; changing it in one place only
  // would make them disagree about the body.
  return fx_loadotherwithversion(kTagScoreExpression, measure, inci, &expression, SizeOf<EDTScoreExpression2009>(),
                                 kVersion2009);
}

bool fx_savescoreexpression2009(short measure, short inci, const EDTScoreExpression2009& expression) {
  EDataID key = OtherKey(measure, inci);
  return FX_SaveEData(kTagScoreExpression, &key, &expression, sizeof expression, kVersion2009) != 0;
}

bool fx_createscoreexpression2009(short measure, const EDTScoreExpression2009& expression) {
  int cmper = measure;
  // kNewInci asks for a new record under the measure instead of naming one. The key variables are
  // local, so the caller learns whether creation succeeded but not which inci was given.
  int inci = kNewInci;
  return fx_createotherwithversion(kTagScoreExpression, cmper, inci, &expression, SizeOf<EDTScoreExpression2009>(),
                                   kVersion2009);
}

// Builds an expression record from the loose arguments, files it under the measure and, on
// request, flags the measure as having expressions. markMeasure is also an output: it is cleared
// once handled, so a caller that adds several expressions to one measure with the same variable
// touches the measure spec once. Offsets, staff and flags are cut to 16 bits and must fit.
bool fx_addstaffexpression(int measure, int staff, int position, int vOffset, int32_t /*entry*/,
                           const EDTStaffExpression& expression, int hOffset, bool& markMeasure, int flags) {
  // Zeroed first, so fields not assigned below do not carry stray values into the record.
  EDTScoreExpression2009 body{};
  body.definition = expression.definition;
  SetExpressionPosition(body, position);
  body.hOffset = static_cast<int16_t>(hOffset);
  body.vOffset = static_cast<int16_t>(vOffset);
  body.staff = static_cast<int16_t>(staff);
  // kExprShape is added, not OR-ed: flags must not contain it already, or the sum would disturb
  // other bits. A word8 of 0 or more selects it.
  body.flags = static_cast<uint16_t>(flags + (expression.word8 >= 0 ? kExprShape : 0));
  int cmper = measure;
  int inci = kNewInci;
  fx_createother(kTagScoreExpression, cmper, inci, &body, SizeOf<EDTScoreExpression2009>());

  if (markMeasure) {
    // Cleared before the load, so a measure spec that does not load is not tried again through the
    // same variable.
    markMeasure = false;
    EDTMeasureSpec2005 spec{};
    // Load, change and save keep the measure's other fields as they were, and a measure already
    // flagged is not written again.
    if (fx_loadmeasurespec(static_cast<short>(measure), spec) && (spec.flags & kMeasureHasExpressions) == 0) {
      spec.flags |= kMeasureHasExpressions;
      fx_savemeasurespec(static_cast<short>(measure), spec);
    }
  }
  return true;
}

// ---- text expression definitions, enclosures, metatools ------------------------------
bool fx_loadtextexpression(short number, char* buffer, uint32_t& size, EVERSION version) {
  EDataID key = OtherKey(number, 0);
  return FX_LoadEData(kTagTextExpressionDef, &key, buffer, &size, version) != 0;
}

bool fx_savetextexpression(short number, const char* buffer, uint32_t size, EVERSION version) {
  EDataID key = OtherKey(number, 0);
  // Here size is passed by value and is the number of bytes to write from buffer.
  return FX_SaveEData(kTagTextExpressionDef, &key, buffer, size, version) != 0;
}

bool fx_deletetextexpression(short number) { return fx_deleteother(kTagTextExpressionDef, number, 0); }

bool fx_loadenclosure(short number, EDTEnclosure& enclosure) {
  return fx_loadother(kTagEnclosure, number, 0, &enclosure, SizeOf<EDTEnclosure>());
}

bool fx_saveenclosure(short number, const EDTEnclosure& enclosure) {
  return fx_saveother(kTagEnclosure, number, 0, &enclosure, SizeOf<EDTEnclosure>());
}

bool fx_deleteenclosure(short number) { return fx_deleteother(kTagEnclosure, number, 0); }

// The caller chooses the tag, so the same number under two tags means two different records. Save
// and delete need the tag used for loading.
bool fx_loadshortcut(short number, EDTShortcut& shortcut, EXTAG tag) {
  return fx_loadother(tag, number, 0, &shortcut, SizeOf<EDTShortcut>());
}

bool fx_saveshortcut(short number, const EDTShortcut& shortcut, EXTAG tag) {
  return fx_saveother(tag, number, 0, &shortcut, SizeOf<EDTShortcut>());
}

bool fx_deleteshortcut(short number, EXTAG tag) { return fx_deleteother(tag, number, 0); }

// ---- entries ---------------------------------------------------------------------------
bool fx_loadtuplet(int32_t entry, short inci, EDTTuplet2005& tuplet) {
  return fx_loadentrydetail(kTagTuplet, entry, inci, &tuplet, SizeOf<EDTTuplet2005>());
}

bool fx_savetuplet(int32_t entry, short inci, const EDTTuplet2005& tuplet) {
  return fx_saveentrydetail(kTagTuplet, entry, inci, &tuplet, SizeOf<EDTTuplet2005>());
}

// The inci is fixed at 0 here and in the delete below, so an entry has one such record through
// these functions.
bool fx_savesecbeambreak(int32_t entry, const EDTSecBeamBreak& beamBreak) {
  return fx_saveentrydetail(kTagSecBeamBreak, entry, 0, &beamBreak, SizeOf<EDTSecBeamBreak>());
}

bool fx_deletesecbeambreak(int32_t entry) { return fx_deleteentrydetail(kTagSecBeamBreak, entry, 0); }

bool fx_loadentry(int32_t entry, EDTEntry& record) {
  EDataID key = EntryKey(entry);
  uint32_t size = sizeof record;
  return FX_LoadEData(kTagEntry, &key, &record, &size, kVersionCurrent) != 0;
}

// Writes the whole record, not single fields: to change one field, load the entry first, alter it
// and save it back.
bool fx_saveentry(int32_t entry, const EDTEntry& record) {
  EDataID key = EntryKey(entry);
  return FX_SaveEData(kTagEntry, &key, &record, sizeof record, kVersionCurrent) != 0;
}
