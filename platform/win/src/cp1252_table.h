// The Windows-1252 bytes 0x80..0x9F and the characters they stand for. The
// other bytes map to the character with the same number.
#pragma once

#include <array>

namespace win_standin::detail {

extern const std::array<char16_t, 32> kCp1252HighControls;

}  // namespace win_standin::detail
