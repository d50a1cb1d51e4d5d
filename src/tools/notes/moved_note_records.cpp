// The records of the notes Smart Split Point moves, from the move until the
// measure is finished.
#include "tools/notes/moved_note_records.h"

#include <algorithm>
#include <utility>

namespace {

bool IsNote(const EXENTRY& e) { return (e.flags & kEntryHasNotes) != 0 && e.noteCount > 0; }
int Notes(const EXENTRY& e) { return std::clamp<int>(e.noteCount, 0, kMaxNotesPerEntry); }

// The note of the entry with this pitch, or -1.
int NoteAt(const EXENTRY& e, int16_t displacement, int16_t alteration) {
  for (int n = 0; IsNote(e) && n < Notes(e); ++n)
    if (e.notes[n].displacement == displacement && e.notes[n].alteration == alteration) return n;
  return -1;
}

// The tied copy of a note takes its own records and nothing of its entry.
const EntryShare kOwnRecordsOnly{};

}  // namespace

MovedNoteRecords::MovedNoteRecords(const EntryRecordKindsHeld& held) : held_(held) {}

const EntryShare& MovedNoteRecords::Takes(const Moved& m, size_t place) {
  return place == 0 ? m.takes : kOwnRecordsOnly;
}

void MovedNoteRecords::NoteMoves(int measure, int fromStaff, int toStaff, const EXENTRY& source, int noteIndex,
                                 const EXENTRY& destination, EXENTRY& sourceInFrame, int32_t tiedCopyAt) {
  const EXNOTE& note = source.notes[noteIndex];
  // A note that moved earlier in this measure, or a tied copy of one, takes
  // what it carries along.
  for (Moved& m : moved_) {
    if (m.measure != measure || m.displacement != note.displacement || m.alteration != note.alteration) continue;
    const auto place = std::find_if(m.places.begin(), m.places.end(), [&](const Place& p) {
      return p.staff == fromStaff && p.position == source.position;
    });
    if (place == m.places.end()) continue;
    place->staff = toStaff;
    if (tiedCopyAt >= 0) m.places.push_back({toStaff, tiedCopyAt});
    return;
  }
  const int16_t id = note.noteID;
  if (id == 0 || source.entryNumber <= 0 || !held_.Any()) return;
  // Every note that leaves an entry the document gave it is followed, those
  // without records too, so that moving again it takes nothing of the entry
  // it came into.
  Moved m;
  m.records.Read(source, held_);
  m.measure = measure;
  m.displacement = note.displacement;
  m.alteration = note.alteration;
  m.note = id;
  m.places.push_back({toStaff, source.position});
  if (tiedCopyAt >= 0) m.places.push_back({toStaff, tiedCopyAt});
  const bool emptied = Notes(source) == 1;
  // A chord the note joins keeps its syllables, a rest the note fills gives
  // way to the note's.
  const bool intoRest = !IsNote(destination);
  m.takes.wholeEntry = emptied || intoRest;
  m.takes.once = emptied && (intoRest || m.records.LyricsFit(destination.entryNumber));
  m.takes.overRest = intoRest;
  m.takes.shapeNotes = {id};
  m.leaves = m.takes;
  m.leaves.wholeEntry = emptied;
  const int16_t notes[] = {id};
  m.records.KeepFlagsOfWhatStays(sourceInFrame, m.leaves, notes);
  moved_.push_back(std::move(m));
}

void MovedNoteRecords::BeforeSave(const LayerFrames& frames, int staff, int measure) {
  for (Moved& m : moved_) {
    if (m.measure != measure || m.records.Empty()) continue;
    const int16_t notes[] = {m.note};
    for (size_t p = 0; p < m.places.size(); ++p) {
      Place& place = m.places[p];
      if (place.staff != staff) continue;
      place.frame = nullptr;
      place.index = -1;
      for (EXTGF2005a* frame : frames) {
        for (int i = 0; frame != nullptr && i < frame->entryCount && place.index < 0; ++i) {
          EXENTRY& e = frame->entries[i];
          if (e.position != place.position || NoteAt(e, m.displacement, m.alteration) < 0) continue;
          place.frame = frame;
          place.index = i;
          m.records.Announce(e, Takes(m, p), notes, false);
        }
      }
    }
  }
}

void MovedNoteRecords::AfterSave(int staff, int measure) {
  std::erase_if(moved_, [&](Moved& m) {
    if (m.measure != measure) return false;
    const int16_t notes[] = {m.note};
    for (size_t p = 0; p < m.places.size(); ++p) {
      Place& place = m.places[p];
      if (place.staff != staff || place.saved) continue;
      place.saved = true;
      const EXENTRY* e = place.frame != nullptr && place.index < place.frame->entryCount
                             ? &place.frame->entries[place.index]
                             : nullptr;
      const int n = e != nullptr ? NoteAt(*e, m.displacement, m.alteration) : -1;
      if (n >= 0) {
        const NoteCopy copy[] = {{e->notes[n].noteID, m.note}};
        m.records.Write(*e, staff, measure, Takes(m, p), copy);
      }
      // What went with the note leaves the entry it came from; where the note
      // is gone from the measure, its own records go with it and the rest
      // stays where it was.
      if (p == 0) m.records.Erase(n >= 0 ? m.leaves : EntryShare{}, notes);
    }
    return std::all_of(m.places.begin(), m.places.end(), [](const Place& place) { return place.saved; });
  });
}

void MovedNoteRecords::MeasureLeft(int measure) {
  std::erase_if(moved_, [measure](const Moved& m) { return m.measure == measure; });
}
