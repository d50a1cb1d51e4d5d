// The records of the notes Smart Split Point moves, from the move until the
// measure is finished.
#include "tools/notes/moved_note_records.h"

#include <algorithm>
#include <utility>

namespace {

bool IsNote(const EXENTRY& e) { return (e.flags & kEntryHasNotes) != 0 && e.noteCount > 0; }
int Notes(const EXENTRY& e) { return std::clamp<int>(e.noteCount, 0, kMaxNotesPerEntry); }

// The note of the entry with this pitch and ID, or -1.
int NoteAt(const EXENTRY& e, int16_t displacement, int16_t alteration, bool withoutId) {
  for (int n = 0; IsNote(e) && n < Notes(e); ++n) {
    const EXNOTE& note = e.notes[n];
    if (note.displacement == displacement && note.alteration == alteration && (!withoutId || note.noteID == 0))
      return n;
  }
  return -1;
}

}  // namespace

MovedNoteRecords::MovedNoteRecords() : held_(EntryRecordKindsHeld::Ask()) {}

void MovedNoteRecords::NoteMoves(int measure, int fromStaff, int toStaff, const EXENTRY& source, int noteIndex,
                                 const EXENTRY& destination, EXENTRY& sourceInFrame) {
  const EXNOTE& note = source.notes[noteIndex];
  const int16_t id = note.noteID;
  if (id == 0 || source.entryNumber <= 0) {
    // A note that moved earlier in this measure (it has no ID until the
    // frames are saved) takes what it carries along.
    for (Moved& m : moved_) {
      if (m.measure == measure && m.staff == fromStaff && m.position == source.position &&
          m.displacement == note.displacement && m.alteration == note.alteration) {
        m.staff = toStaff;
        return;
      }
    }
    return;
  }
  if (!held_.Any()) return;
  Moved m;
  m.records.Read(source, held_);
  if (m.records.Empty()) return;
  m.measure = measure;
  m.staff = toStaff;
  m.position = source.position;
  m.displacement = note.displacement;
  m.alteration = note.alteration;
  m.note = id;
  const bool emptied = Notes(source) == 1;
  m.takes.wholeEntry = emptied || !IsNote(destination);
  m.takes.once = emptied && m.records.LyricsFit(destination.entryNumber);
  m.takes.shapeNotes = {id};
  m.leaves = m.takes;
  m.leaves.wholeEntry = emptied;
  const int16_t notes[] = {id};
  m.records.KeepFlagsOfWhatStays(sourceInFrame, m.leaves, notes);
  moved_.push_back(std::move(m));
}

void MovedNoteRecords::BeforeSave(const LayerFrames& frames, int staff, int measure) {
  for (Moved& m : moved_) {
    if (m.staff != staff || m.measure != measure) continue;
    m.frame = nullptr;
    m.index = -1;
    for (EXTGF2005a* frame : frames) {
      for (int i = 0; frame != nullptr && i < frame->entryCount && m.index < 0; ++i) {
        EXENTRY& e = frame->entries[i];
        if (e.position != m.position || NoteAt(e, m.displacement, m.alteration, true) < 0) continue;
        m.frame = frame;
        m.index = i;
        const int16_t notes[] = {m.note};
        m.records.Announce(e, m.takes, notes, false);
      }
    }
  }
}

void MovedNoteRecords::AfterSave(int staff, int measure) {
  std::erase_if(moved_, [&](const Moved& m) {
    if (m.staff != staff || m.measure != measure) return false;
    const int16_t notes[] = {m.note};
    if (m.frame != nullptr && m.index < m.frame->entryCount) {
      const EXENTRY& e = m.frame->entries[m.index];
      const int n = NoteAt(e, m.displacement, m.alteration, false);
      if (n >= 0) {
        const NoteCopy copy[] = {{e.notes[n].noteID, m.note}};
        m.records.Write(e, staff, measure, m.takes, copy);
        m.records.Erase(m.leaves, notes);
        return true;
      }
    }
    // The note is gone from the measure: its own records go with it, the
    // rest stays where it was.
    m.records.Erase(EntryShare{}, notes);
    return true;
  });
}
