// The sort tables of the music fonts: for each known font the order of its
// characters and the class of music font it belongs to, built from the
// built-in sort list `qdsort` (qdsort.cpp); and the test whether a character
// of a music font is a dynamics sign.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/eu16string.h"

// One font's table.
struct TSortTables {
  std::string name;                // the font name
  uint8_t fontClass = 0;           // '1'..'6' from the list, or 1 for an unlisted default music font
  std::array<uint8_t, 256> ranks{};  // ranks[c]: the place of character code c (1..255); ranks[0] stays 0
};

class TCSortTables {
 public:
  // Builds the tables from `qdsort` with `additionalFonts` (comma-separated)
  // sorting like Petrucci; sets loaded.
  void Load(const std::string& additionalFonts);
  // The same from another sort list (format of `qdsort`).
  void Load(std::string_view sortList, const std::string& additionalFonts);
  // Appends a copy of table `index` (class and ranks) under each
  // comma-separated name; nothing for an index without a table.
  void More(const std::string& names, int index);
  // Gives every unranked code 1..255, in code order, the next rank after
  // `lastRank` (ranks stop at 255), and appends the table.
  void Complete(TSortTables& table, unsigned char lastRank);
  // Whether a table of that name exists, compared without regard to case.
  bool isMusicFont(const std::string& name) const;
  // The first table named exactly `name`, or null.
  const TSortTables* Find(const std::string& name) const;

  bool loaded = false;
  std::vector<TSortTables> tables;
};

// The built-in sort list: lines "#FONT " + class digit + blank + font name
// start a table; the lines after it list the font's characters in sort order
// (blanks ignored, a character ranks where it first occurs). Lines end at a
// line break; a first character below 32 is dropped from a line.
extern const char* const qdsort;

// Whether one character of a music font is a dynamics sign: 'n' in
// "Toccata"; U+E520..U+E53D under the standard music-font layout; else by
// its low 8 bits, the dynamics of the Engraver and Maestro layouts.
bool isDynamicsChar(unsigned long unit, const char* fontName);
// Whether any character of the text, caret commands removed, is one.
bool hasDynamicsChar(const eu16string& text, const char* fontName);
