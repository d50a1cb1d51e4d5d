// The order of a chord's notes: one rule for the notation's reader, which
// puts each chord it reads in that order, and for the stand-in Finale, which
// keeps each entry of a cell it stores so, as the host keeps an entry's notes.
#pragma once

#include <cstddef>
#include <utility>

#include "music_notation.h"

namespace scoredoc::detail {

// Whether `a` stands below `b` in a chord: it sounds lower, or it sounds the
// same on a lower letter (B#3 below C4).
inline bool StandsBelow(const Pitch& a, const Pitch& b) {
  const int midiA = a.CalcMidi();
  const int midiB = b.CalcMidi();
  return midiA < midiB || (midiA == midiB && a.CalcDiatonicNumber() < b.CalcDiatonicNumber());
}

// Puts `count` notes lowest first by StandsBelow of their pitches
// (`pitchOf(note)`); notes of one sound and one letter keep the order given.
// By insertion, in place: a chord holds at most 12 notes.
template <typename NoteT, typename PitchOf>
void PutLowestFirst(NoteT* notes, std::size_t count, PitchOf pitchOf) {
  for (std::size_t i = 1; i < count; ++i) {
    for (std::size_t k = i; k > 0 && StandsBelow(pitchOf(notes[k]), pitchOf(notes[k - 1])); --k)
      std::swap(notes[k], notes[k - 1]);
  }
}

}  // namespace scoredoc::detail
