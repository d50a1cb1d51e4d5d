// Pitch codes and vertical positions of notes and rests: the key's tonic as a
// diatonic step, the normalised pitch code of a note, enharmonic respelling,
// and where a note or rest sits on the staff (12 units per diatonic step,
// growing upwards, -48 = the middle line).
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

constexpr int kYUnitsPerStep = 12;
constexpr int kMiddleLineY = -48;

// The diatonic step (0..6, C = 0) of the key's tonic: minor keys
// (0x100..0x1FF) add 5 to 4 x the signed low byte, reduced modulo 7.
int keysig2dint(int key);

// Semitones of a chromatic transposition word.
int GetSemitoneChromTrans(uint16_t transposition);

// The note's level plus its key's tonic step, corrected for the staff's
// transposition when `transposed` and a spec are given. With `alteration`,
// also the alteration the note shows against that code.
int GetNormTCD(const EXNOTE& note, int key, int key2, bool transposed, const EDTStaffSpec2014* spec,
               int* alteration = nullptr);
// The same for note `index` of the entry (-1: the top note; the first note
// when the entry has none).
int GetNormTCD(const EXENTRY& entry, int index, int key, int key2, bool transposed, const EDTStaffSpec2014* spec,
               int* alteration);

// The other spelling of a note under a key: sharps go up a letter, flats
// down; C and F become B sharp and E sharp, E and B become F flat and C flat;
// other naturals come back unchanged. Note ID and flags are kept.
EXNOTE EnharmonicSwap(EXNOTE note, int key);
// Respells the note while that lowers the size of the alteration it shows.
void NormalizeNote(EXNOTE& note, int key, int key2, bool transposed, const EDTStaffSpec2014* spec);

// Vertical position of entry `entryNumber` (its top note) in the staff
// measure; 0 with *position 0 when it is not found. The staff spec in effect
// is always loaded from the host; the spec argument is not consulted.
int GetEntryY(int staff, int measure, int32_t entryNumber, bool transposed, const EDTStaffSpec2014* spec,
              int32_t* position, bool top);
// Of its top note (top) or bottom note.
int GetEntryY(int staff, int measure, const EXENTRY& entry, int key, bool transposed, const EDTStaffSpec2014* spec,
              bool top, int key2);
// Of note `noteIndex`; a rest sits at its staff code.
int GetEntryY(int staff, int measure, const EXENTRY& entry, int key, bool transposed, const EDTStaffSpec2014* spec,
              int noteIndex, int key2);

// Steps a rest moves down on a staff with a custom line mask: minus the
// trailing zero bits of the mask; 0 otherwise.
int GetStaffCode(int staff, int measure, const EDTStaffSpec2014* spec, int32_t position);
// Clef offset used for every clef.
int GetCoffset(int staff, int measure, int32_t position, bool transposed, const EDTStaffSpec2014* spec);

// The clef records of one staff over measures first..last, read once so that
// a run copying them to several staves need not read them again for each.
struct StaffClefs {
  int first = 0;
  std::vector<EDTGfhold2004> holders;  // one per measure from `first`
  std::vector<bool> present;           // whether the measure has its record
};
StaffClefs ReadClefs(int source, int first, int last);

// Copies the clefs (and mid-measure clef lists) of measures first..last from
// one staff to another.
void CopyClefs(int source, int destination, int first, int last);
// The same from clefs read before.
void CopyClefs(const StaffClefs& clefs, int destination);
