/*
 * Collects count, sum, lowest and highest height for two independent groups and derives a target
 * height from them. Add and ConditionalAdd fill the groups, SelectNewY only reads them, and Clear
 * prepares the object for another round.
 */
#include "model/align_stats.h"

#include <algorithm>

namespace {

constexpr int kModeNearest = 0;
constexpr int kModeFarthest = 1;
constexpr int kModeLimit = 3;

}  // namespace

void TAlignStats::Clear() {
  BelowCount = BelowSum = AboveCount = AboveSum = 0;
  // The extremes start at the opposite ends of the range, so the first height replaces both, and
  // merging an empty group changes nothing.
  BelowMin = AboveMin = INT32_MAX;
  BelowMax = AboveMax = INT32_MIN;
}

void TAlignStats::Add(bool above, int y, int reference) {
  const int32_t height = y + reference;
  int32_t& count = above ? AboveCount : BelowCount;
  int32_t& sum = above ? AboveSum : BelowSum;
  int32_t& low = above ? AboveMin : BelowMin;
  int32_t& high = above ? AboveMax : BelowMax;
  ++count;
  sum += height;
  low = std::min(low, height);
  high = std::max(high, height);
}

void TAlignStats::ConditionalAdd(const TAlignStats& other, bool takeAbove, bool takeBelow, bool onlyIntoEmpty) {
  // Emptiness is judged on this object's group before the merge, and separately for each group.
  if (takeBelow || (onlyIntoEmpty && BelowCount == 0)) {
    BelowCount += other.BelowCount;
    BelowSum += other.BelowSum;
    BelowMin = std::min(BelowMin, other.BelowMin);
    BelowMax = std::max(BelowMax, other.BelowMax);
  }
  if (takeAbove || (onlyIntoEmpty && AboveCount == 0)) {
    AboveCount += other.AboveCount;
    AboveSum += other.AboveSum;
    AboveMin = std::min(AboveMin, other.AboveMin);
    AboveMax = std::max(AboveMax, other.AboveMax);
  }
}

int TAlignStats::SelectNewY(bool above, int mode, int move, int fallback, int limit) const {
  const int32_t count = above ? AboveCount : BelowCount;
  // Guards the average against division by zero and keeps the start values of the extremes out of
  // the result; mode 3 needs no statistics.
  if (count == 0 && mode != kModeLimit) return fallback;
  switch (mode) {
    case kModeNearest:
      return move + (above ? AboveMin : BelowMax);
    case kModeFarthest:
      return move + (above ? AboveMax : BelowMin);
    case kModeLimit:
      return move + limit;
    default:
      // For below heights -50 and -81 the average is -131 / 2 = -65, while mode 0 takes -50 and
      // mode 1 takes -81.
      return move + (above ? AboveSum : BelowSum) / count;
  }
}
