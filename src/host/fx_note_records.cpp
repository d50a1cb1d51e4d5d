// Per-note records of an entry: noteheads, accidentals and ties. They hang
// under the entry number at incis 0, 1, 2 ...; the first field of each body
// is the id of the note it modifies.
#include "host/fx_records.h"

namespace {

constexpr int kMaxNoteRecords = 1000;  // incis searched for a notehead or accidental
constexpr int kMaxTieRecords = 20;     // incis searched for a tie alteration
constexpr short kAnyNote = -1;         // note id that takes the entry's first record

enum class AfterFailedLoad { kClearBody, kKeepBody };

// Searches incis 0 .. maxIncis-1 for the note's record; see fx_records.h.
template <typename Body>
bool FindNoteRecord(EXTAG tag, int32_t entry, short noteId, Body& body, short& inci, int maxIncis,
                    EVERSION version, AfterFailedLoad afterFailure) {
  for (int i = 0; i < maxIncis; ++i) {
    if (!fx_loadentrydetailwithversion(tag, entry, i, &body, static_cast<int>(sizeof body), version)) {
      if (afterFailure == AfterFailedLoad::kClearBody) body = Body{};
      return false;
    }
    if (noteId == kAnyNote || body.noteID == noteId) {
      inci = static_cast<short>(i);
      return true;
    }
  }
  return false;
}

template <typename Body>
bool SaveNoteRecord(EXTAG tag, int32_t entry, const Body& body, short inci, EVERSION version) {
  return fx_saveentrydetailwithversion(tag, entry, inci, &body, static_cast<int>(sizeof body), version);
}

template <typename Body>
bool AppendNoteRecord(EXTAG tag, int32_t entry, const Body& body, EVERSION version) {
  int inci = kNewInci;
  return fx_createentrydetail(tag, static_cast<uint32_t>(entry), inci, &body, static_cast<int>(sizeof body),
                              version);
}

}  // namespace

// ---- noteheads -------------------------------------------------------------------------
bool fx_loadnoteheadmod(int32_t entry, short noteId, EDTNoteheadMods2012& mod, short& inci, EXTAG tag) {
  return FindNoteRecord(tag, entry, noteId, mod, inci, kMaxNoteRecords, kVersionCurrent,
                        AfterFailedLoad::kClearBody);
}

bool fx_savenoteheadmod(int32_t entry, const EDTNoteheadMods2012& mod, short inci, EXTAG tag) {
  return SaveNoteRecord(tag, entry, mod, inci, kVersionCurrent);
}

bool fx_addnoteheadmod(int32_t entry, const EDTNoteheadMods2012& mod, EXTAG tag) {
  return AppendNoteRecord(tag, entry, mod, kVersionCurrent);
}

bool fx_loadnoteheadmod(int32_t entry, short noteId, EDTNoteheadMods2002& mod, short& inci, EXTAG tag) {
  return FindNoteRecord(tag, entry, noteId, mod, inci, kMaxNoteRecords, kVersion2002, AfterFailedLoad::kClearBody);
}

bool fx_savenoteheadmod(int32_t entry, const EDTNoteheadMods2002& mod, short inci, EXTAG tag) {
  return SaveNoteRecord(tag, entry, mod, inci, kVersion2002);
}

bool fx_addnoteheadmod(int32_t entry, const EDTNoteheadMods2002& mod, EXTAG tag) {
  return AppendNoteRecord(tag, entry, mod, kVersion2002);
}

// Finale closes the gap after each deletion, so deleting inci 0 until it
// refuses removes the whole list. The bound only matters for a host that
// never refuses.
bool fx_deletenoteheadmod(int32_t entry, EXTAG tag) {
  for (int i = 0; i < kMaxNoteRecords && fx_deleteentrydetail(tag, entry, 0); ++i) {
  }
  return false;
}

// ---- accidentals ------------------------------------------------------------------------
bool fx_loadaccidentalmod(int32_t entry, short noteId, EDTAccidentalMods2012& mod, short& inci) {
  return FindNoteRecord(kTagAccidentalMods, entry, noteId, mod, inci, kMaxNoteRecords, kVersionCurrent,
                        AfterFailedLoad::kKeepBody);
}

bool fx_saveaccidentalmod(int32_t entry, const EDTAccidentalMods2012& mod, short inci) {
  return SaveNoteRecord(kTagAccidentalMods, entry, mod, inci, kVersionCurrent);
}

bool fx_addaccidentalmod(int32_t entry, const EDTAccidentalMods2012& mod) {
  return AppendNoteRecord(kTagAccidentalMods, entry, mod, kVersionCurrent);
}

// ---- ties ----------------------------------------------------------------------------------
bool fx_loadtiealteration(EXTAG tag, int32_t entry, short noteId, EDTTieMods& mod, short& inci) {
  return FindNoteRecord(tag, entry, noteId, mod, inci, kMaxTieRecords, kVersionCurrent, AfterFailedLoad::kKeepBody);
}

bool fx_savetiealteration(EXTAG tag, int32_t entry, const EDTTieMods& mod, short inci) {
  return SaveNoteRecord(tag, entry, mod, inci, kVersionCurrent);
}

bool fx_createtiealteration(EXTAG tag, int32_t entry, const EDTTieMods& mod) {
  return AppendNoteRecord(tag, entry, mod, kVersionCurrent);
}
