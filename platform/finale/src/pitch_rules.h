// Pitch conventions of the stand-in: key signature words, displacements and
// MIDI numbers (middle C = 60).
#pragma once

#include <finale_plugin.h>

#include <optional>
#include <string>

namespace finale_standin::detail {

// Fifths (sharps positive, flats negative) and mode of a linear key word; a
// non-linear key word (bits 14-15 set) reads as C major.
int KeyFifths(uint16_t keySig);
bool KeyIsMinor(uint16_t keySig);
uint16_t MakeKeySig(int fifths, bool minor);

// MIDI number of a displacement and alteration in a key.
int MidiOf(int displacement, int alteration, uint16_t keySig);
// Diatonic steps of a displacement above middle C (C4 = 0, D4 = 1, B3 = -1):
// the key's tonic letter counted from C, plus the displacement.
int StepsFromMiddleC(int displacement, uint16_t keySig);

// "C4" = 60, "A3" = 57, "C#5" = 73, "Bb2" = 46: a letter, at most one '#' or
// 'b', an octave number (may be negative). Nothing else is accepted.
std::optional<int> ParseNoteName(const std::string& text);
// "C4", "C#4" ... (sharps); without the octave when withOctave is false.
std::string NoteName(int midi, bool withOctave);

}  // namespace finale_standin::detail
