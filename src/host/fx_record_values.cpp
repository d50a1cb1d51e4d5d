// Values around host records: measure lengths and horizontal percentages.
#include "host/fx_records.h"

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
