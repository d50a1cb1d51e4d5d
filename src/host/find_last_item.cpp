#include "host/find_last_item.h"

#include <cstdint>

#include "host/record_keys.h"

namespace {

bool LoadAt(EXTAG tag, EDataID& key, void* buffer, int size) {
  auto capacity = static_cast<uint32_t>(size);
  return FX_LoadEData(tag, &key, buffer, &capacity, kVersionCurrent) != 0;
}

bool StepToNext(EXTAG tag, EDataID& key, void* buffer, int size) {
  auto capacity = static_cast<uint32_t>(size);
  return FX_NextEData(tag, &key, buffer, &capacity, kVersionCurrent) != 0;
}

}  // namespace

int FindLastItem(EXTAG tag, int size, int step, void* buffer, int first) {
  if (size < 0) return 0;
  EDataID key = OtherKey(first, 0);
  if (!LoadAt(tag, key, buffer, size)) return 0;

  uint16_t last = key.other.cmper;
  // Gallop: a step of 0 would stand still, so it goes straight to the walk.
  if (step >= 1) {
    bool found = true;
    while (found) {
      last = key.other.cmper;
      const auto next = static_cast<uint16_t>(last + step);
      if (next < last) break;  // the 16-bit number wrapped
      key = OtherKey(next, 0);
      found = LoadAt(tag, key, buffer, size) || StepToNext(tag, key, buffer, size);
    }
  }

  // Walk record by record from the last number the gallop reached.
  key = OtherKey(last, 0);
  while (StepToNext(tag, key, buffer, size)) last = key.other.cmper;
  return static_cast<int16_t>(last);
}
