/*
 * Keeps the built-in font rows and tells by exact name whether a font is a SMuFL one.
 */
#include "font_table.h"

namespace finale_standin::detail {

const std::vector<FontRow>& DefaultFontTable() {
  // Built once, on the first call, so the returned reference stays valid afterwards.
  static const std::vector<FontRow> table = {
      // number  name                 SMuFL
      /* 0 */ {u"Maestro", false},
      /* 1 */ {u"Times New Roman", false},
      /* 2 */ {u"Arial", false},
      /* 3 */ {u"Engraver Font Set", false},
      /* 4 */ {u"Jazz", false},
      /* 5 */ {u"Broadway Copyist", false},
      /* 6 */ {u"Petrucci", false},
      /* 7 */ {u"Courier New", false},
      /* 8 */ {u"Bravura", true},
      /* 9 */ {u"Finale Maestro", true},
  };
  return table;
}

// Case counts: "Bravura" gives true, "bravura" matches no row and gives false.
bool IsSmuflFontName(const std::u16string& name) {
  for (const FontRow& row : DefaultFontTable())
    if (name == row.name) return row.smufl;
  return false;
}

}  // namespace finale_standin::detail
