// The Transpose interval as typed in its options dialog, applied to any note
// a score holds: it moves the note to a pitch a note holds, or fails and
// leaves it. Input: step (2 bytes), alteration (1 byte), flags (1 byte:
// normalise, quarter tones, minor key), then the interval text.
#include <finale_plugin.h>

#include <limits>
#include <string>

#include "fuzz_support.h"
#include "tools/notes/transpose.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const auto stored = static_cast<int16_t>(data[0] | (data[1] << 8));
  const int storedAlteration = static_cast<int8_t>(data[2]);
  const bool normalise = (data[3] & 1) != 0;
  const int factor = (data[3] & 2) != 0 ? 2 : 1;
  const bool minor = (data[3] & 4) != 0;
  const std::string interval = fuzz::Text(data + 4, size - 4);

  int step = stored;
  int alteration = storedAlteration;
  if (iTranspose(step, alteration, interval, normalise, factor, minor)) {
    fuzz::Check(step >= std::numeric_limits<int16_t>::min() && step <= std::numeric_limits<int16_t>::max(),
                "a step beyond 16 bits");
    fuzz::Check(alteration >= kMinNoteAlteration && alteration <= kMaxNoteAlteration, "an alteration no note holds");
    if (normalise) fuzz::Check(step >= 0 && step < 7, "a normalised step outside the octave");
    // A diatonic interval keeps the alteration; every other one is corrected.
    if (factor == 2 && interval.find("dia") == std::string::npos) {
      fuzz::Check(alteration >= -3 && alteration <= 3, "a quarter-tone alteration beyond -3..3");
    }
  } else {
    fuzz::Check(step == stored, "a failed interval moved the note");
  }
  return 0;
}
