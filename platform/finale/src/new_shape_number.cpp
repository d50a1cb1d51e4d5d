/*
 * Picks a new shape's number from two store look-ups: a highest held of 0xFFFD gives 0xFFFE, so
 * the lowest free group is tried.
 */
#include "new_shape_number.h"

namespace finale_standin::detail {

std::optional<int> NewShapeNumber(const RecordStore& records) {
  const int64_t next = records.HighestShapeNumberHeld() + 1;
  if (next < kFirstNumberNoShapeTakes) return static_cast<int>(next);
  const int64_t lowest = records.LowestFreeGroup(kTagSmartShape, 1);
  if (lowest >= kFirstNumberNoShapeTakes) return std::nullopt;
  return static_cast<int>(lowest);
}

}  // namespace finale_standin::detail
