/*
 * Keeps two views of the same shapes in step: a map from number to start, and a set ordered by
 * staff, measure and number for range queries. Set uses the map to find and drop the old start
 * before it adds a new one.
 */
#include "placed_shape_index.h"

#include <finale_plugin.h>

#include <climits>
#include <cstring>

namespace finale_standin::detail {

void PlacedShapeIndex::Set(int number, std::optional<RecordBytes> record) {
  if (const auto was = startOf_.find(number); was != startOf_.end()) {
    byStart_.erase({was->second.first, was->second.second, number});
    startOf_.erase(was);
  }
  if (!record || record->size() != sizeof(EDTSmartShapeNative)) return;
  EDTSmartShapeNative shape{};
  std::memcpy(&shape, record->data(), sizeof shape);
  if ((shape.flags2 & kShapeEntryAttached) != 0) return;
  const int16_t staff = shape.start.endPoint.staff;
  const int16_t measure = shape.start.endPoint.measure;
  startOf_.emplace(number, std::make_pair(staff, measure));
  byStart_.emplace(staff, measure, number);
}

std::vector<int> PlacedShapeIndex::StartingOn(int16_t staff, int16_t first, int16_t last) const {
  std::vector<int> numbers;
  // INT32_MIN sorts before any other number, so the walk begins with the first shape of measure
  // `first`.
  for (auto it = byStart_.lower_bound({staff, first, INT32_MIN}); it != byStart_.end(); ++it) {
    const auto& [s, measure, number] = *it;
    if (s != staff || measure > last) break;
    numbers.push_back(number);
  }
  return numbers;
}

}  // namespace finale_standin::detail
