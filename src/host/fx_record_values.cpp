// Values around host records: measure lengths, horizontal percentages and
// values for 16-bit fields.
#include "host/fx_records.h"

#include <algorithm>
#include <limits>

namespace {
constexpr int kPercentScale = 65536;  // a percentage some records keep in their high 16 bits
}  // namespace

int SafeGetMeasureDuration(short staff, short measure) {
  const int32_t duration = FX_GetMeasureDuration(staff, measure, kVersionCurrent);
  return duration == 0 ? kEduPerWhole : duration;
}

int HandleHorzPercent(int value) {
  if (value % kPercentScale == 0) return value / kPercentScale;
  return value;
}

int16_t ClampedWord(int64_t value) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}
