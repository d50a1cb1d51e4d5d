// What the notes Smart Split Point moves from one staff to the other carry:
// the records of the note itself (noteheads, accidental changes, ties,
// playback data, cross-staff details) go with it; the records of its entry
// as a whole (articulations, its size, beam breaks) go with it when its entry
// is left without notes, and are copied to an entry that held no notes before
// it came; the shapes that name the note follow it.
//
// Syllables: a singer reads a syllable under the note it is sung on. A
// syllable stays with its entry while the entry still sounds (a chord that
// gave one of its notes to the other staff is still sung there), and goes
// with the note when its entry is left without notes, unless the entry the
// note comes to already carries a syllable of that line; then it stays, as
// do the shapes attached to the entry that name no note.
//
// A moved note has no ID until its staff's frames are saved, and the entry
// that takes it may not have a number yet: the records wait for the measure
// to be finished, found again by the note's staff, start and pitch, and are
// written once the frames are saved; only then do they leave the entry the
// note came from, so that a measure never saved loses nothing.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

#include "model/layer_frames.h"
#include "tools/common/entry_records.h"

class MovedNoteRecords {
 public:
  // Asks which kinds of records the document holds.
  MovedNoteRecords();

  // The note at `noteIndex` of `source` (as it stands in `fromStaff`) moves
  // into `destination` (as it stands before the note comes) in `toStaff`, in
  // `measure`; `sourceInFrame`, the source entry in its frame, loses the
  // flags of what leaves it.
  void NoteMoves(int measure, int fromStaff, int toStaff, const EXENTRY& source, int noteIndex,
                 const EXENTRY& destination, EXENTRY& sourceInFrame);
  // Before the frames of a staff in a measure are saved: the entries that
  // took notes get the flags of the records that come with them.
  void BeforeSave(const LayerFrames& frames, int staff, int measure);
  // Once they are saved: the records go onto those entries, and leave the
  // entries the notes came from.
  void AfterSave(int staff, int measure);

 private:
  struct Moved {
    int measure = 0;
    int staff = 0;          // where the note is now
    int32_t position = 0;   // where it starts
    int16_t displacement = 0;
    int16_t alteration = 0;
    int16_t note = 0;       // its ID in the entry it came from
    EntryRecords records;   // what that entry held
    EntryShare takes;       // what the entry the note comes to takes
    EntryShare leaves;      // what leaves the entry it came from
    const EXTGF2005a* frame = nullptr;  // where it was found before the save
    int index = -1;
  };

  EntryRecordKindsHeld held_;
  std::vector<Moved> moved_;
};
