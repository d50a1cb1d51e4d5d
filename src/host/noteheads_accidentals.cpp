/*
 * Edits notehead records of single notes and answers questions about accidentals and chord
 * suffixes. Accidentals are read from the entry metrics Finale returns: both queries fill a fresh
 * metrics block, then test one flag per note, and a failed load counts as no accidental. The
 * notehead change writes its record through the fx calls at once, while the entry flag changes
 * only in the caller's frame.
 */
#include "host/noteheads_accidentals.h"

#include <algorithm>

#include "host/fx_records.h"

namespace {

// The metrics of the entry; false when Finale cannot give them.
bool LoadMetrics(int staff, int measure, int32_t entryNumber, EEntryMetrics2014& metrics) {
  metrics = EEntryMetrics2014{};
  return FX_GetEntryMetrics2014(static_cast<int16_t>(staff), static_cast<int16_t>(measure), entryNumber, &metrics,
                                nullptr, 0, kVersionCurrent) != 0;
}

bool ShowsAccidental(const EEntryMetrics2014& metrics, int index) {
  if (index < 0 || index >= kMaxNotesPerEntry) return false;
  return (metrics.noteFlags[index] & kMetricsNoteShowsAccidental) != 0;
}

}  // namespace

EXENTRY ChangeNotehead(EXENTRY& entry, int index, uint32_t character) {
  // The bound is the size of the note array, not the entry's noteCount, so the caller must pass an
  // index of a note in use.
  if (index < 0 || index >= kMaxNotesPerEntry) return entry;
  const int16_t noteID = entry.notes[index].noteID;
  EDTNoteheadMods2012 mod{};
  short inci = 0;
  if (fx_loadnoteheadmod(entry.entryNumber, noteID, mod, inci, kTagNoteheadMods)) {
    // Only these two fields are overwritten, so the other settings of a loaded record survive.
    mod.noteID = noteID;
    mod.character = character;
    fx_savenoteheadmod(entry.entryNumber, mod, inci, kTagNoteheadMods);
  } else {
    EDTNoteheadMods2012 fresh{};
    fresh.noteID = noteID;
    fresh.character = character;
    fx_addnoteheadmod(entry.entryNumber, fresh, kTagNoteheadMods);
  }
  entry.flags |= kEntryHasNoteDetails;
  return entry;
}

bool NoteHasAcci(int staff, int measure, int32_t entryNumber, int index) {
  EEntryMetrics2014 metrics{};
  return LoadMetrics(staff, measure, entryNumber, metrics) && ShowsAccidental(metrics, index);
}

bool AnyNoteHasAcci(int staff, int measure, int32_t entryNumber, int noteCount) {
  EEntryMetrics2014 metrics{};
  if (!LoadMetrics(staff, measure, entryNumber, metrics)) return false;
  // Keeps the walk inside the metrics array; a zero or negative count gives false.
  const int count = std::min(noteCount, kMaxNotesPerEntry);
  for (int i = 0; i < count; ++i)
    if (ShowsAccidental(metrics, i)) return true;
  return false;
}

bool ChordSuffixEqual(EDTChordSuffix2012 a, EDTChordSuffix2012 b, bool ignoreHOffset) {
  return a.character == b.character && a.vOffset == b.vOffset && a.font == b.font && a.size == b.size &&
         a.flags == b.flags && a.reserved14 == b.reserved14 && (ignoreHOffset || a.hOffset == b.hOffset);
}
