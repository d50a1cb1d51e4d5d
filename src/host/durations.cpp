#include "host/durations.h"

#include <bit>

namespace {
constexpr int kLargestUnit = 2048;  // a half note: the largest unit CalcNumDen gives
}  // namespace

// Integer form of truncating ln(x)/ln(2) + 1e-8: the same for every duration
// a score holds, and exact for large values, where the floating form rounds
// 2^k - 1 up to k and would leave CountDots without progress.
int IntLog2(int x) {
  if (x < 1) return 0;
  return std::bit_width(static_cast<unsigned>(x)) - 1;
}

int DotsBase(int duration) {
  if (duration <= 0) return 0;
  return 1 << IntLog2(duration);
}

int CountDots(int duration) {
  int count = 0;
  while (duration > 0) {
    duration %= DotsBase(duration);
    if (duration != 0) ++count;
  }
  return count;
}

int AddDots(int duration, int dots) {
  int total = duration;
  int addition = duration / 2;
  for (int k = 0; k < dots && addition > 0; ++k) {
    total += addition;
    addition /= 2;
  }
  return total;
}

void CalcNumDen(int duration, int& count, int& unit) {
  if (duration <= 0) {
    count = 0;
    unit = 1;
    return;
  }
  unit = DotsBase(duration);
  if (unit > kLargestUnit) unit = kLargestUnit;
  while (duration % unit != 0) unit /= 2;
  count = duration / unit;
}
