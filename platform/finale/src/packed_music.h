// A measure's music packed into a few bytes an entry, as the document reader
// keeps a score's music between reading it and storing it: per entry its
// duration, its voice bits and note count, and its flag bits and tuplets
// only when it has them; per note its step, octave, alteration and tie, and
// its flag bits only when set. About a tenth of what the entries take as
// notation objects.
#pragma once

#include <cstdint>
#include <vector>

#include "music_notation.h"

namespace scoredoc::detail {

// Appends the measure to `out`. Throws std::logic_error for a value the
// notation cannot read (a duration outside 1..32767, say), which it never
// hands out.
void PackMeasure(const MeasureMusic& music, std::vector<uint8_t>& out);

// Reads `count` entries packed at `in` into `out`, reusing the entries it
// holds (and their notes' storage).
void UnpackMeasure(const uint8_t* in, std::size_t count, MeasureMusic& out);

}  // namespace scoredoc::detail
