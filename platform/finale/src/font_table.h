// The fonts every new document knows, by number.
#pragma once

#include <string>
#include <vector>

namespace finale_standin::detail {

struct FontRow {
  const char16_t* name;
  bool smufl;  // a font laid out after the standard music font layout
};

// Row i is font number i.
const std::vector<FontRow>& DefaultFontTable();
bool IsSmuflFontName(const std::u16string& name);

}  // namespace finale_standin::detail
