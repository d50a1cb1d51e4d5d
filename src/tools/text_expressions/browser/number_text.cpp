/*
 * Converts typed text to a whole number by stripping outer blanks, taking one sign and
 * accumulating decimal digits, and leaves value untouched on failure.
 */
#include "tools/text_expressions/browser/number_text.h"

#include <algorithm>
#include <limits>

bool NumberInText(const std::string& text, long long& value) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const size_t last = text.find_last_not_of(' ');
  size_t i = first;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  if (i > last) return false;
  long long v = 0;
  for (; i <= last; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // Capping every step keeps v * 10 from overflowing on long input.
    v = std::min<long long>(v * 10 + (text[i] - '0'), std::numeric_limits<int>::max() + 1LL);
  }
  value = negative ? -v : v;
  return true;
}
