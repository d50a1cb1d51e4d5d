// What the fuzz targets share: the stand-ins put back before each input, the
// input cut into parts, and a check that stops the run with a message when a
// reader breaks its own promise (libFuzzer keeps the input as a finding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Every stand-in reset, and the library's state as loaded: each input starts
// from a fresh process as far as the readers can tell.
void ResetEverything();

// The input as text (bytes as they are).
std::string Text(const uint8_t* data, size_t size);

// The input cut at each byte 0xFF into at most `parts` parts (the last part
// keeps the rest); missing parts are empty.
std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t parts);

// UTF-16 text of 8-bit text, each byte one unit (any byte a registry value
// may hold); and of pairs of bytes, little-endian.
std::u16string Latin1(std::string_view text);
std::u16string Units(std::string_view bytes);

// Aborts with `what` when `ok` is false.
void Check(bool ok, const std::string& what);

}  // namespace fuzz
