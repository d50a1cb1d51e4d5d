// The smart shapes placed by position (not attached to entries) of one
// document, by the staff and measure of their start: Finale's clear, copy
// and paste find those standing on the music they take without reading any
// other shape. The record store keeps it as every shape record changes.
#pragma once

#include "record_bytes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace finale_standin::detail {

class PlacedShapeIndex {
 public:
  // The record of shape `number` ('O\x08Sx' at (number, 0, 0)) is now
  // `record`: nothing, or bytes that are not a shape placed by position,
  // take it out of the index.
  void Set(int number, std::optional<RecordBytes> record);
  // The numbers of the shapes whose start stands on `staff` within measures
  // first..last, in start order.
  std::vector<int> StartingOn(int16_t staff, int16_t first, int16_t last) const;

 private:
  std::map<int, std::pair<int16_t, int16_t>> startOf_;  // by number: (staff, measure)
  std::set<std::tuple<int16_t, int16_t, int>> byStart_;  // (staff, measure, number)
};

}  // namespace finale_standin::detail
