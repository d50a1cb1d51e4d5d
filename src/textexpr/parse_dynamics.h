// Reading the level of a dynamic from its text: the music characters of the
// dynamics fonts are first spelled out as the letters p, m and f, then the
// letters are read. Levels: "ppp" -4, "pp" -3, "p" -2, "mp" -1, "mf" 1,
// "f" 2, "ff" 3, "fff" 4 and on (n letters p give -(n + 1), n letters f
// give n + 1); 0 is no level. A dynamic has a start and an end level, which
// differ only for forte letters followed by piano letters ("fp": 2 and -2).
#pragma once

#include <cstddef>
#include <string>

#include "host/eu16string.h"

// One music character and the letters it stands for (empty: the character
// is left out).
struct TDynamicsChar8 {
  unsigned char character;
  const char* letters;
};
struct TDynamicsChar16 {
  char16_t character;
  const char* letters;
};

// The dynamics characters of the legacy music-font layout (19) and of the
// standard layout (the 30 SMuFL dynamics U+E520 to U+E53D).
extern const TDynamicsChar8 LegacyDynamicsChars[19];
extern const TDynamicsChar16 StandardDynamicsChars[30];

// Spells out the table's characters in `text` (in place) and reads the
// letters: `mp` and `mf` as -1 and 1, then runs of `forte` letters, each
// possibly followed by `piano` letters, or runs of `piano` letters. False,
// with the levels untouched, for any other text and for the empty text. The
// 16-bit form first removes the characters below 256 at the start of the
// text (the caret commands before the music characters).
bool ParseDynamicsCore(std::string& text, int& start, int& end, const TDynamicsChar8* table, const char* mp,
                       const char* mf, char piano, char forte, std::size_t tableSize);
bool ParseDynamicsCore(eu16string& text, int& start, int& end, const TDynamicsChar16* table, const char* mp,
                       const char* mf, char piano, char forte, std::size_t tableSize);

// An 8-bit text: false under the standard music-font layout
// (GUsingStandardMusicFontLayout); otherwise read with the legacy table.
bool ParseDynamics(std::string& text, int& start, int& end);
// A UTF-16 text: under the standard layout read with the SMuFL table;
// otherwise converted to the ANSI code page and read as 8-bit text.
bool ParseDynamics(eu16string& text, int& start, int& end);
