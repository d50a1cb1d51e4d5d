// Harmonica Griffschrift, the second page of Pitches Used: every note
// becomes the button of a diatonic button harmonica that plays it, written
// as a staff position, with the bellows direction as its alteration; chord
// names sung as lyric syllables become the letter of their bass button. A
// measure-attached smart shape of type 11 at a note selects the second
// instrument.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

// One way to play a note: a button and a bellows direction (0 or 2).
struct HarmonicaButton {
  int button = 0;
  int direction = 0;
  bool operator==(const HarmonicaButton&) const = default;
};

// The buttons that play the concert pitch (displacement from middle C,
// accidental), in the order of the instrument's rules: at most two.
// `instrumentA`: the instrument the type-11 shape selects.
std::vector<HarmonicaButton> HarmonicaCandidates(int displacement, int accidental, bool instrumentA);

// The candidate each note takes: of all choices, the first with the best
// score (neighbouring buttons close together, bellows alike). When no choice
// is valid (a note without candidates), each note with candidates takes its
// first. One index per note.
std::vector<int> ChooseHarmonicaButtons(const std::vector<std::vector<HarmonicaButton>>& candidates);

// The walk's hook: rewrites the entry's notes and the chord names of its
// verse syllables. Always true (the entry changed).
bool Harmonica(int measure, int staff, EXENTRY& entry, uint16_t concertKey);
