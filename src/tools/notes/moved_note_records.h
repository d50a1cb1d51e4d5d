// What the notes Smart Split Point moves from one staff to the other carry:
// the records of the note itself (noteheads, accidental changes, ties,
// playback data, cross-staff details) go with it; the records of its entry
// as a whole (articulations, its size, beam breaks) go with it when its entry
// is left without notes, and are copied to an entry that held no notes before
// it came, where they stand before what the entry held as a rest (the note's
// own articulations nearest to it); the shapes that name the note follow it.
// A copy of the note tied from it (where the note is lengthened into the next
// entry) takes the note's own records too, and nothing of its entry, so that
// no articulation or syllable is printed twice.
//
// Syllables: a singer reads a syllable under the note it is sung on. A
// syllable stays with its entry while the entry still sounds (a chord that
// gave one of its notes to the other staff is still sung there), and goes
// with the note when its entry is left without notes, unless the note joins
// a chord that already carries a syllable of that line; then it stays, as
// do the shapes attached to the entry that name no note. A rest the note
// fills keeps no syllable of a line the note brings one of: the note keeps
// its own, and so holds one syllable of each line (also where it took the
// place of a rest the tidy took away, and with it the rest's syllables).
//
// A moved note comes into its entry without an ID, and that entry may not
// have a number yet: the records wait for the measure to be finished, and
// are written once the frames are saved; only then do they leave the entry
// the note came from, so that a measure never saved loses nothing. Until
// then the note is known by its staff, start and pitch, which stay whatever
// the run does to the entries around it (it joins a chord, the entry that
// holds it is cut, the rest it came into is divided), and not by its ID,
// which the record layer gives it as soon as an entry is inserted into its
// frame or deleted from it. Where another note of the staff starts there with
// that pitch (a unison with another layer), the first in the order of the
// layers is taken for it.
#pragma once

#include <finale_plugin.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/layer_frames.h"
#include "tools/common/entry_records.h"

class MovedNoteRecords {
 public:
  // `held`: which kinds of records the document holds.
  explicit MovedNoteRecords(const EntryRecordKindsHeld& held);

  // The note at `noteIndex` of `source` (as it stands in `fromStaff`) has
  // moved into `destination` (as it stood before the note came) in `toStaff`,
  // in `measure`; `tiedCopyAt`, when not negative, is where a copy of the note
  // tied from it starts in `toStaff`. `sourceInFrame`, the source entry in
  // its frame, loses the flags of what leaves it.
  void NoteMoves(int measure, int fromStaff, int toStaff, const EXENTRY& source, int noteIndex,
                 const EXENTRY& destination, EXENTRY& sourceInFrame, int32_t tiedCopyAt);
  // Before the frames of a staff in a measure are saved: the entries that
  // took notes get the flags of the records that come with them.
  void BeforeSave(const LayerFrames& frames, int staff, int measure);
  // Once they are saved: the records go onto those entries, and leave the
  // entries the notes came from.
  void AfterSave(int staff, int measure);
  // The measure is left as it was: its notes keep their records where they
  // are.
  void MeasureLeft(int measure);

 private:
  // Where a moved note, or a tied copy of it, stands.
  struct Place {
    int staff = 0;
    int32_t position = 0;               // where it starts
    const EXTGF2005a* frame = nullptr;  // where it was found before the save
    int index = -1;
    bool saved = false;
  };
  struct Moved {
    int measure = 0;
    int16_t displacement = 0;
    int16_t alteration = 0;
    int16_t note = 0;           // its ID in the entry it came from
    std::vector<Place> places;  // the note, then its tied copies
    EntryRecords records;       // what that entry held
    EntryShare takes;           // what the entry the note comes to takes
    EntryShare leaves;          // what leaves the entry it came from
  };

  // What the entry at `places[place]` takes.
  static const EntryShare& Takes(const Moved& m, size_t place);

  EntryRecordKindsHeld held_;
  std::vector<Moved> moved_;
};
