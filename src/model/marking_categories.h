// Marking categories by name: the first whose name contains one of a few
// words, or a new one.
#pragma once

#include <string>

// The number of the first category (indexes 1 to 999) whose name contains
// word1, word2, word3 or word4 (empty words are not looked for); otherwise a
// new category made from the settings of the last category found, marked
// new, and named by the first 6 characters of `name`. 0 when that fails.
int FindOrCreateMarkingCategory(const std::u16string& name, const std::u16string& word1, const std::u16string& word2,
                                const std::u16string& word3, const std::u16string& word4);
