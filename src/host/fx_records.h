// Typed access to Finale's tagged records: one small function per record kind
// and operation, plus generic functions for kinds the caller names by tag.
// Every function fills the key, passes the size and the interface version word
// and returns true exactly when Finale's 16-bit answer is non-zero; a function
// Finale does not offer counts as a failed call. After a failed load the
// caller's buffer holds what Finale left in it, unless a comment says the
// function clears it. No function keeps state between calls.
//
// Keys: cmpers travel as 16-bit values and come back unsigned (0xFFFF reads
// 65535); incis are signed 16-bit (0xFFFF reads -1). Creating with cmper
// 0xFFFF asks Finale for a new number, with inci -1 for a new inci.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

// ---- Generic records: 'other' key (cmper, inci) -------------------------------
bool fx_loadother(EXTAG tag, int cmper, int inci, void* buffer, int size);
bool fx_loadotherwithversion(EXTAG tag, int cmper, int inci, void* buffer, int size, EVERSION version);
bool fx_saveother(EXTAG tag, int cmper, int inci, const void* buffer, int size);
bool fx_deleteother(EXTAG tag, int cmper, int inci);
// Creates a record. A cmper of 0xFFFF (new number) forces inci 0. Whatever
// the answer, cmper and inci receive the key as Finale left it.
bool fx_createother(EXTAG tag, int& cmper, int& inci, const void* buffer, int size);
bool fx_createotherwithversion(EXTAG tag, int& cmper, int& inci, const void* buffer, int size, EVERSION version);
// Steps to the next record of the tag after (cmper, inci), in key order, and
// writes its key back.
bool fx_nextother(EXTAG tag, int& cmper, int& inci, void* buffer, int size);
// Whether the document holds any record of the tag at or after the all-zero
// key (every record of a tag keyed by entry numbers, which start at 1).
bool fx_anyrecord(EXTAG tag);

// ---- Generic records: 'detail' key (cmper1, cmper2, inci) ---------------------
bool fx_loaddetail(EXTAG tag, int cmper1, int cmper2, void* buffer, int size, int inci);
bool fx_savedetail(EXTAG tag, int cmper1, int cmper2, const void* buffer, int size, int inci);
bool fx_deletedetail(EXTAG tag, int cmper1, int cmper2, int inci);
// Creates a record; writes back the inci (signed) and cmper2 (unsigned).
bool fx_createdetail(EXTAG tag, int cmper1, uint32_t& cmper2, const void* buffer, int size, int& inci);
// Creates a record; writes back only the inci.
bool fx_createdetail(EXTAG tag, int& cmper1, int& cmper2, const void* buffer, int size, int& inci);
// The first fx_createdetail with a copy of cmper2; only the inci comes back.
bool fx_createdetailconstcmper(EXTAG tag, int cmper1, uint32_t cmper2, const void* buffer, int size, int& inci);

// ---- Generic records: 'entry detail' key (entry number, inci) ------------------
bool fx_loadentrydetail(EXTAG tag, int32_t entry, int inci, void* buffer, int size);
bool fx_saveentrydetail(EXTAG tag, int32_t entry, int inci, const void* buffer, int size);
bool fx_loadentrydetailwithversion(EXTAG tag, int32_t entry, int inci, void* buffer, int size, EVERSION version);
bool fx_saveentrydetailwithversion(EXTAG tag, int32_t entry, int inci, const void* buffer, int size,
                                   EVERSION version);
bool fx_deleteentrydetail(EXTAG tag, int32_t entry, int inci);
// The record's bytes, however many it holds; false (and `bytes` empty) when
// there is none.
bool fx_loadentrydetailbytes(EXTAG tag, int32_t entry, int inci, std::vector<uint8_t>& bytes);
// Creates a record under the entry; writes back the inci.
bool fx_createentrydetail(EXTAG tag, uint32_t entry, int& inci, const void* buffer, int size, EVERSION version);
// Creates a record; writes back the entry number and the inci.
bool fx_createentrydetail(EXTAG tag, int32_t& entry, int& inci, const void* buffer, int size, EVERSION version);

// ---- Generic records: 'global' key (item number) --------------------------------
// Clears the whole buffer (size bytes) before the load, so fields Finale does
// not deliver read as zero.
bool fx_loadglobal(EXTAG tag, int item, void* buffer, int size);
bool fx_saveglobal(EXTAG tag, int item, const void* buffer, int size);

// ---- Measures, staves, systems, staff lists, groups ------------------------------
bool fx_loadmeasurespec(short measure, EDTMeasureSpec2014& spec);
bool fx_savemeasurespec(short measure, const EDTMeasureSpec2014& spec);
bool fx_loadmeasurespec(short measure, EDTMeasureSpec& spec);
bool fx_loadmeasurespec(short measure, EDTMeasureSpec2005& spec);
bool fx_savemeasurespec(short measure, const EDTMeasureSpec2005& spec);
// The staff's attributes in effect at (measure, position in EDU).
bool fx_loadcurrstaffspec(int staff, int measure, int position, EDTStaffSpec2014& spec);
bool fx_loadstaffsystemspec(short system, EDTStaffSystemSpec2005& spec);
bool fx_savestaffsystemspec(short system, const EDTStaffSystemSpec2005& spec);
bool fx_loadIU(unsigned short staffList, short index, EDTInstrumentUsed& entry);
bool fx_saveIU(unsigned short staffList, short index, const EDTInstrumentUsed& entry);
bool fx_deleteIU(unsigned short staffList, short index);
bool fx_loadgroupspec(unsigned short cmper, short inci, EDTGroupSpec& spec);

// ---- Measure expressions ('SODY') --------------------------------------------------
bool fx_loadscoreexpression2009(short measure, short inci, EDTScoreExpression2009& expression);
bool fx_savescoreexpression2009(short measure, short inci, const EDTScoreExpression2009& expression);
// Appends under the measure; the new inci is not reported.
bool fx_createscoreexpression2009(short measure, const EDTScoreExpression2009& expression);
// Builds a 24-byte measure expression (definition, position, horizontal and
// vertical offset, staff, flags + 0x2000 when the expression's field at byte 8
// is not negative) and appends it under the measure; the entry number is not
// used. When markMeasure is true it is set to false and the measure's flag
// "has expressions" is set, saving the measure spec only if the flag was
// clear. Always true: the caller does not learn whether Finale accepted it.
bool fx_addstaffexpression(int measure, int staff, int position, int vOffset, int32_t entry,
                           const EDTStaffExpression& expression, int hOffset, bool& markMeasure, int flags);

// ---- Text expression definitions, enclosures, metatools --------------------------
// Loads into the caller's buffer; size is passed through (Finale may change it).
bool fx_loadtextexpression(short number, char* buffer, uint32_t& size, EVERSION version);
bool fx_savetextexpression(short number, const char* buffer, uint32_t size, EVERSION version);
bool fx_deletetextexpression(short number);
bool fx_loadenclosure(short number, EDTEnclosure& enclosure);
bool fx_saveenclosure(short number, const EDTEnclosure& enclosure);
bool fx_deleteenclosure(short number);
// tag: kTagArticulationShortcut or kTagExpressionShortcut.
bool fx_loadshortcut(short number, EDTShortcut& shortcut, EXTAG tag);
bool fx_saveshortcut(short number, const EDTShortcut& shortcut, EXTAG tag);
bool fx_deleteshortcut(short number, EXTAG tag);

// ---- Entries and their details ------------------------------------------------------
bool fx_loadtuplet(int32_t entry, short inci, EDTTuplet2005& tuplet);
bool fx_savetuplet(int32_t entry, short inci, const EDTTuplet2005& tuplet);
bool fx_savesecbeambreak(int32_t entry, const EDTSecBeamBreak& beamBreak);
bool fx_deletesecbeambreak(int32_t entry);
bool fx_loadentry(int32_t entry, EDTEntry& record);
bool fx_saveentry(int32_t entry, const EDTEntry& record);

// Per-note records hang under the entry at incis 0, 1, 2 ...; the first field
// of each is the id of the note it modifies. The searches look at up to 1000
// incis (ties: 20) for the note id, or take the first record for id -1, and
// write the inci found to `inci`. When a load fails the search ends with
// false: the notehead searches then zero the body, the others leave it as the
// failed load left it. Without a match the body holds the last record loaded.
bool fx_loadnoteheadmod(int32_t entry, short noteId, EDTNoteheadMods2012& mod, short& inci, EXTAG tag);
bool fx_savenoteheadmod(int32_t entry, const EDTNoteheadMods2012& mod, short inci, EXTAG tag);
bool fx_addnoteheadmod(int32_t entry, const EDTNoteheadMods2012& mod, EXTAG tag);
bool fx_loadnoteheadmod(int32_t entry, short noteId, EDTNoteheadMods2002& mod, short& inci, EXTAG tag);
bool fx_savenoteheadmod(int32_t entry, const EDTNoteheadMods2002& mod, short inci, EXTAG tag);
bool fx_addnoteheadmod(int32_t entry, const EDTNoteheadMods2002& mod, EXTAG tag);
// Deletes inci 0 until Finale refuses (Finale closes the gap each time), so
// every record of the entry under the tag goes. Always false.
bool fx_deletenoteheadmod(int32_t entry, EXTAG tag);
bool fx_loadaccidentalmod(int32_t entry, short noteId, EDTAccidentalMods2012& mod, short& inci);
bool fx_saveaccidentalmod(int32_t entry, const EDTAccidentalMods2012& mod, short inci);
bool fx_addaccidentalmod(int32_t entry, const EDTAccidentalMods2012& mod);
// tag: kTagTieStart or kTagTieEnd.
bool fx_loadtiealteration(EXTAG tag, int32_t entry, short noteId, EDTTieMods& mod, short& inci);
bool fx_savetiealteration(EXTAG tag, int32_t entry, const EDTTieMods& mod, short inci);
bool fx_createtiealteration(EXTAG tag, int32_t entry, const EDTTieMods& mod);

// ---- Values around records ------------------------------------------------------------
// Length of the measure in EDU (staff 0: the score's); 4096 when Finale knows none.
int SafeGetMeasureDuration(short staff, short measure);
// A horizontal percentage as records hold it: a whole multiple of 65536 is
// divided by 65536 (0 stays 0), any other value is taken as it is.
int HandleHorzPercent(int value);
// A value for a 16-bit field of a record (an offset in EVPU): one beyond the
// field's range stops at its nearest end.
int16_t ClampedWord(int64_t value);
