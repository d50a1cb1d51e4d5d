// Records of the current document as a test reads and writes them: the
// stand-in's bytes as the host's packed record structs.
#pragma once

#include <finale_plugin.h>
#include <finale_standin.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace testkit {

// The record as T; nothing when it is missing or shorter than T.
template <typename T>
std::optional<T> RecordAs(EXTAG tag, const EDataID& key) {
  const std::optional<std::vector<uint8_t>> bytes = finale_standin::GetRecord(tag, key);
  if (!bytes || bytes->size() < sizeof(T)) return std::nullopt;
  T record{};
  std::memcpy(&record, bytes->data(), sizeof record);
  return record;
}

template <typename T>
std::optional<T> EntryDetailAs(EXTAG tag, int32_t entry, int16_t inci = 0) {
  return RecordAs<T>(tag, finale_standin::EntryDetailKey(entry, inci));
}

template <typename T>
std::optional<T> OtherAs(EXTAG tag, uint16_t cmper, int16_t inci = 0) {
  return RecordAs<T>(tag, finale_standin::OtherKey(cmper, inci));
}

// The entry's records of the tag at incis 0, 1, 2 ... up to the first missing.
template <typename T>
std::vector<T> EntryDetailsAs(EXTAG tag, int32_t entry) {
  std::vector<T> records;
  for (int16_t inci = 0;; ++inci) {
    const std::optional<T> record = EntryDetailAs<T>(tag, entry, inci);
    if (!record) return records;
    records.push_back(*record);
  }
}

template <typename T>
void PutRecordAs(EXTAG tag, const EDataID& key, const T& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  finale_standin::PutRecord(tag, key, std::move(bytes));
}

// The metatool an expression shortcut key holds: (item, kind), the record's
// first two 16-bit words; nothing when the key holds none.
inline std::optional<std::pair<int16_t, int16_t>> ExpressionShortcut(uint16_t key) {
  const std::optional<std::vector<uint8_t>> bytes =
      finale_standin::GetRecord(kTagExpressionShortcut, finale_standin::OtherKey(key));
  if (!bytes) return std::nullopt;
  int16_t item = 0;
  int16_t kind = 0;
  std::memcpy(&item, bytes->data(), 2);
  std::memcpy(&kind, bytes->data() + 2, 2);
  return std::make_pair(item, kind);
}

}  // namespace testkit
