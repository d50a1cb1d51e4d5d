#include "score_queries.h"

namespace finale_standin::detail {

std::optional<EDTMeasureSpec2014> MeasureSpecOf(const DocumentData& data, int16_t measure) {
  if (measure < 1) return std::nullopt;
  const auto* bytes = data.records.Find(kTagMeasureSpec, {measure, 0, 0});
  if (!bytes) return std::nullopt;
  return RecordFromBytes<EDTMeasureSpec2014>(*bytes);
}

int16_t MeasureCountOf(const DocumentData& data) {
  // One pass over the measure records in key order: (n, 0, 0) for n = 1, 2,
  // 3 ... until the first gap; records of other incis are no measures.
  const auto& all = data.records.All();
  const auto tag = all.find(kTagMeasureSpec);
  if (tag == all.end()) return 0;
  int16_t n = 0;
  for (auto it = tag->second.lower_bound({1, 0, 0}); it != tag->second.end() && n < INT16_MAX; ++it) {
    if (it->first.sub != 0 || it->first.index != 0) continue;
    if (it->first.group != n + 1) break;
    ++n;
  }
  return n;
}

bool StaffExists(const DocumentData& data, int16_t staff) {
  return staff >= 1 && data.records.Find(kTagStaffSpec, {staff, 0, 0}) != nullptr;
}

std::vector<int16_t> StaffListOf(const DocumentData& data, uint16_t list) {
  std::vector<int16_t> staves;
  for (int64_t inci = 0;; ++inci) {
    const auto* bytes = data.records.Find(kTagInstrumentUsed, {list, 0, inci});
    if (!bytes) break;
    staves.push_back(RecordFromBytes<EDTInstrumentUsed>(*bytes).staff);
  }
  return staves;
}

int16_t StaffAtSlot(const DocumentData& data, uint16_t list, int16_t slot) {
  if (slot < 1) return 0;
  const auto* bytes = data.records.Find(kTagInstrumentUsed, {list, 0, slot - 1});
  return bytes ? RecordFromBytes<EDTInstrumentUsed>(*bytes).staff : 0;
}

}  // namespace finale_standin::detail
