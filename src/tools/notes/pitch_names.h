// Add Pitch Names (utility 87, "QD Add Pitch Names..."): writes the name of
// every note of the region into the score, as a staff expression or as a
// lyric syllable: English letters, German names or solfège syllables, with
// an octave mark on request.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/tool_seat.h"

// Options of utility 87, read by field once a run.
struct PitchNameOptions {
  bool octaveMark = false;       // 0 "... Include octave ...?": a mark after (or before) the name
  bool octaveNumbers = false;    // 1 "Specify octaves using numbers?"
  bool markBeforeLow = true;     // 2 the mark before the name in low octaves
  int octaveShift = 0;           // 3 "Octave shift:"
  std::string octaveStart = "C"; // 4 "Octaves start with" (upper-cased)
  int naming = 0;                // 5 "Naming:[English,German,Solfege]"
  bool lyrics = false;           // 6 "Add as:[Expressions,Lyrics]"
  std::string font = "Times New Roman";  // 7 "Font"
  int size = 12;                 // 8 "Font size"
  std::array<int, 4> layerPositions{-200, -240, -280, -320};  // 9..12 from the top staff line, per layer
  int hOffset = 0;               // 13 "Horizontal offset"
  int chordDistance = 45;        // 14 "Vertical distance between pitch names in chords"
  std::array<std::string, 7> solfege{};  // 15..21 "C = " .. "B = ": flat, natural, sharp syllable
  std::string flat = "b";        // 22 "For English, b = "
  std::string sharp = "#";       // 23 "# = "
  std::string doubleFlat = "bb"; // 24 "bb = "
  std::string doubleSharp = "x"; // 25 "x = "
  bool otherKey = false;         // 26 "SOLFEGE ONLY - Use a different key?"
  int fifths = 0;                // 27 "Amount of fifths to shift by"
  bool major = true;             // 28 "[Minor,Major]"

  static PitchNameOptions Read(const TData (&values)[30]);
};

constexpr int kNamingEnglish = 0;
constexpr int kNamingGerman = 1;
constexpr int kNamingSolfege = 2;

// The solfège syllables by accidental (-1, 0, +1) and degree of the key:
// the built-in ones, each letter's replaced by its option where that names a
// natural syllable.
using SolfegeTable = std::array<std::array<std::string, 7>, 3>;
SolfegeTable MakeSolfegeTable(const PitchNameOptions& options);

// The name of one note, empty when it has none. `concertKey` and `shownKey`
// with `transposed` and the staff's spec give the shown pitch.
std::string PitchName(const EXNOTE& note, const PitchNameOptions& options, const SolfegeTable& solfege,
                      uint16_t concertKey, uint16_t shownKey, bool transposed, const EDTStaffSpec2014* spec);

// The seat of utility 87.
ToolSeat AddPitchNamesSeat();
