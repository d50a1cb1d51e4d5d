/*
 * Answers questions about measures, staves and staff lists by looking up records in a document's
 * store by tag and key. Single lookups go through Find and list walks through ForEachInList, whose
 * callback returns true to go on. Nothing is cached or changed here, and a missing record gives an
 * empty, false or zero result.
 */
#include "score_queries.h"

namespace finale_standin::detail {

std::optional<EDTMeasureSpec2014> MeasureSpecOf(const DocumentData& data, int16_t measure) {
  if (measure < 1) return std::nullopt;
  const auto bytes = data.records.Find(kTagMeasureSpec, {measure, 0, 0});
  if (!bytes) return std::nullopt;
  // A record shorter than the struct leaves the remaining fields zero; surplus bytes are dropped.
  return RecordFromBytes<EDTMeasureSpec2014>(*bytes);
}

int16_t MeasureCountOf(const DocumentData& data) {
  // The measure records (n, 0, 0) for n = 1, 2, 3 ... until the first gap;
  // records of other incis are no measures. The store keeps that count.
  return static_cast<int16_t>(std::min<int64_t>(data.records.MeasureRun(), INT16_MAX));
}

bool StaffExists(const DocumentData& data, int16_t staff) {
  return staff >= 1 && data.records.Find(kTagStaffSpec, {staff, 0, 0}).has_value();
}

std::vector<int16_t> StaffListOf(const DocumentData& data, uint16_t list) {
  std::vector<int16_t> staves;
  data.records.ForEachInList(kTagInstrumentUsed, list, 0, [&](RecordBytes bytes) {
    staves.push_back(RecordFromBytes<EDTInstrumentUsed>(bytes).staff);
    return true;
  });
  return staves;
}

size_t StaffListLength(const DocumentData& data, uint16_t list) {
  size_t length = 0;
  data.records.ForEachInList(kTagInstrumentUsed, list, 0, [&](RecordBytes) {
    ++length;
    return true;
  });
  return length;
}

int16_t SlotOfStaff(const DocumentData& data, uint16_t list, int16_t staff) {
  int16_t slot = 0;
  int16_t at = 0;
  data.records.ForEachInList(kTagInstrumentUsed, list, 0, [&](RecordBytes bytes) {
    ++at;
    if (RecordFromBytes<EDTInstrumentUsed>(bytes).staff == staff) slot = at;
    // Stops at the first match: for staves 4, 7, 4, looking for 4 gives slot 1.
    return slot == 0 && at < INT16_MAX;  // slots are 16-bit numbers
  });
  return slot;
}

int16_t StaffAtSlot(const DocumentData& data, uint16_t list, int16_t slot) {
  if (slot < 1) return 0;
  // Slots count from 1 but incis from 0, so slot 3 reads inci 2.
  const auto bytes = data.records.Find(kTagInstrumentUsed, {list, 0, slot - 1});
  return bytes ? RecordFromBytes<EDTInstrumentUsed>(*bytes).staff : 0;
}

}  // namespace finale_standin::detail
