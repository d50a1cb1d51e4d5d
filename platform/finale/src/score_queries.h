// Reading measures, staves and staff lists out of a document's records.
#pragma once

#include "standin_state.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace finale_standin::detail {

std::optional<EDTMeasureSpec2014> MeasureSpecOf(const DocumentData& data, int16_t measure);
// Measures are 'SOMS' records 1..n: the count is the last n without a gap.
int16_t MeasureCountOf(const DocumentData& data);
bool StaffExists(const DocumentData& data, int16_t staff);
// The staves of a staff list ('SOIu' records of cmper `list`, incis 0, 1, 2 ... up to the first gap).
std::vector<int16_t> StaffListOf(const DocumentData& data, uint16_t list);
// The number of staves in that list, without reading them out.
size_t StaffListLength(const DocumentData& data, uint16_t list);
// The 1-based slot of the staff's first place in the list, 0 when it has none.
int16_t SlotOfStaff(const DocumentData& data, uint16_t list, int16_t staff);
// The staff at a 1-based slot of a list, 0 when none.
int16_t StaffAtSlot(const DocumentData& data, uint16_t list, int16_t slot);

template <typename T>
std::vector<uint8_t> BytesOf(const T& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof record);
}
template <typename T>
T RecordFromBytes(RecordBytes bytes) {
  T record{};
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  return record;
}

}  // namespace finale_standin::detail
