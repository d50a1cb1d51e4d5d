// Reading the program's settings: string values that another program, an
// older version or a damaged profile may have left with another type.
#pragma once

#include <vcl.h>

#include <optional>

// The text of string value `name` under the key open on `registry`; nothing
// when the value is absent or holds no text (a number or binary data). Such
// a value counts as absent: the reader keeps its defaults and the next save
// writes a good value over it.
std::optional<UnicodeString> ReadStoredText(TRegistry& registry, const UnicodeString& name);
