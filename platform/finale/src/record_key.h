// How the Finale stand-in reads the key of a record: one of six shapes, chosen
// by the tag, normalised to three numbers ordered as the host walks them.
#pragma once

#include <finale_plugin.h>

#include <compare>
#include <cstdint>

namespace finale_standin::detail {

enum class KeyShape { Other, Detail, EntryDetail, Global, StaffSpecAt, Entry };

// Asked for every record a call reads or writes: inline.
constexpr KeyShape KeyShapeOf(EXTAG tag) {
  const auto startsWith = [tag](char first, char second) {
    return static_cast<char>((tag >> 24) & 0xFF) == first && static_cast<char>((tag >> 16) & 0xFF) == second;
  };
  if (tag == kTagEntry) return KeyShape::Entry;
  if (tag == kTagStaffSpecAt) return KeyShape::StaffSpecAt;
  if (startsWith('p', 'f')) return KeyShape::Global;
  if (startsWith('e', 'd') || startsWith('E', '\x02') || startsWith('E', '\x03') || startsWith('S', 'd'))
    return KeyShape::EntryDetail;
  if (startsWith('S', 'D') || startsWith('d', 't') || startsWith('D', '\x03')) return KeyShape::Detail;
  return KeyShape::Other;
}

// The normalised key: `group` and `sub` name the list a record belongs to,
// `index` its place in that list (the inci; for 'SOSC' the position).
struct StoreKey {
  int64_t group = 0;
  int64_t sub = 0;
  int64_t index = 0;
  auto operator<=>(const StoreKey&) const = default;
  bool SameList(const StoreKey& other) const { return group == other.group && sub == other.sub; }
};

StoreKey DecodeKey(KeyShape shape, const EDataID& key);
EDataID EncodeKey(KeyShape shape, const StoreKey& key);

}  // namespace finale_standin::detail
