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
#include "forms/option_rows.h"

// Options of utility 87, read by field once a run.
struct PitchNameOptions {
  bool octaveMark = false;       // a mark after (or before) the name
  bool octaveNumbers = false;
  bool markBeforeLow = true;     // the mark before the name in low octaves
  int octaveShift = 0;
  std::string octaveStart = "C"; // upper-cased
  int naming = 0;
  bool lyrics = false;
  std::string font = "Times New Roman";
  int size = 12;
  std::array<int, 4> layerPositions{-200, -240, -280, -320};  // from the top staff line, per layer
  int hOffset = 0;
  int chordDistance = 45;
  std::array<std::string, 7> solfege{};  // per letter: flat, natural, sharp syllable
  std::string flat = "b";
  std::string sharp = "#";
  std::string doubleFlat = "bb";
  std::string doubleSharp = "x";
  bool otherKey = false;
  int fifths = 0;
  bool major = true;

  static PitchNameOptions Read(const TOptionValues& values);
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

// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows AddPitchNamesOptionRows();
// The seat of utility 87.
ToolSeat AddPitchNamesSeat();
