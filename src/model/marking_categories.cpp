/*
 * Searches the categories in index order for one of the given words and, failing that, builds a
 * new category on the settings of the last one seen. The search therefore also supplies the
 * template for the creation, which cannot happen in a document without categories.
 */
#include "model/marking_categories.h"

#include <finale_plugin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "host/fx_records.h"

namespace {

constexpr int kLastCategoryIndex = 999;
constexpr size_t kNameUnits = sizeof(EDTMarkingCategory2012::name) / sizeof(char16_t);
constexpr size_t kShortNameUnits = sizeof(EDTCategoryName::name) / sizeof(char16_t);

std::u16string NameOf(const EDTMarkingCategory2012& category) {
  std::array<char16_t, kNameUnits> units{};
  std::memcpy(units.data(), reinterpret_cast<const uint8_t*>(&category) + offsetof(EDTMarkingCategory2012, name),
              sizeof category.name);
  // Ends the text even when the name fills the whole field, at the cost of its last character.
  units.back() = u'\0';
  return units.data();
}

}  // namespace

int FindOrCreateMarkingCategory(const std::u16string& name, const std::u16string& word1, const std::u16string& word2,
                                const std::u16string& word3, const std::u16string& word4) {
  int last = 0;
  for (int index = 1; index <= kLastCategoryIndex; ++index) {
    EDTMarkingCategory2012 category{};
    // A gap in the indexes is skipped, not taken as the end.
    if (!fx_loadother(kTagMarkingCategory, index, 0, &category, sizeof category)) continue;
    last = category.number;
    const std::u16string categoryName = NameOf(category);
    // Category order decides, not word order: an earlier category holding word4 wins over a later
    // one holding word1.
    for (const std::u16string* word : {&word1, &word2, &word3, &word4})
      if (!word->empty() && categoryName.find(*word) != std::u16string::npos) return category.number;
  }
  EDTCategorySettings settings{};
  if (last == 0 || !fx_loadother(kTagCategorySettings, last, 0, &settings, sizeof settings)) return 0;
  settings.flags32 |= kCategoryNew;
  int number = kNewCmper;
  int inci = 0;
  // Puts the new category's number in `number`, under which the name is saved below.
  if (!fx_createother(kTagCategorySettings, number, inci, &settings, sizeof settings)) return 0;
  EDTCategoryName shortName{};
  std::array<char16_t, kShortNameUnits> units{};
  // A longer name is cut to the field and a shorter one leaves zeros behind it.
  std::memcpy(units.data(), name.data(), std::min(name.size(), kShortNameUnits) * sizeof(char16_t));
  std::memcpy(&shortName, units.data(), sizeof shortName);
  if (!fx_saveother(kTagCategoryName, number, 0, &shortName, sizeof shortName)) return 0;
  return number;
}
