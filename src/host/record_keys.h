// Builders of Finale's record keys (EDataID) in their shapes. Every builder
// starts from a cleared key and fills the fields of its shape; numbers are cut
// to the key's field widths.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

inline EDataID OtherKey(int cmper, int inci) {
  EDataID key{};
  key.other.cmper = static_cast<uint16_t>(cmper);
  key.other.inci = static_cast<int16_t>(inci);
  return key;
}

inline EDataID DetailKey(int cmper1, int cmper2, int inci) {
  EDataID key{};
  key.detail.cmper1 = static_cast<uint16_t>(cmper1);
  key.detail.cmper2 = static_cast<uint16_t>(cmper2);
  key.detail.inci = static_cast<int16_t>(inci);
  return key;
}

inline EDataID EntryDetailKey(int32_t entry, int inci) {
  EDataID key{};
  key.entryDetail.entryNumber = entry;
  key.entryDetail.inci = static_cast<int16_t>(inci);
  return key;
}

inline EDataID GlobalKey(int item) {
  EDataID key{};
  key.global.item = static_cast<uint16_t>(item);
  return key;
}

// 'SOSC': the staff spec in effect at a point of a staff.
inline EDataID StaffSpecAtKey(int staff, int measure, int position) {
  EDataID key{};
  key.staffSpecAt.staff = static_cast<int16_t>(staff);
  key.staffSpecAt.measure = static_cast<int16_t>(measure);
  key.staffSpecAt.position = position;
  return key;
}

// 'eteE': the stored entry, keyed by its number alone.
inline EDataID EntryKey(int32_t entry) {
  EDataID key{};
  key.entry.entryNumber = entry;
  return key;
}
