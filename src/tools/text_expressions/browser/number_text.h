// Numbers the user types into the browser's cells.
#pragma once

#include <string>

// The whole number the text holds (blanks around it and a sign allowed),
// limited to the range of int; false when the text holds none.
bool NumberInText(const std::string& text, long long& value);
