// How the Finale stand-in reads the key of a record: one of six shapes, chosen
// by the tag, normalised to three numbers ordered as the host walks them.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <compare>
#include <cstdint>

namespace finale_standin::detail {

enum class KeyShape { Other, Detail, EntryDetail, Global, StaffSpecAt, Entry };

KeyShape KeyShapeOf(EXTAG tag);

// The tags of entry details begin with one of these two characters; every
// tag beginning so has that shape.
inline constexpr std::array<std::array<char, 2>, 4> kEntryDetailPrefixes = {
    {{'e', 'd'}, {'E', '\x02'}, {'E', '\x03'}, {'S', 'd'}}};
// The tags beginning with those two characters lie in [first, first + kTagsPerPrefix).
inline constexpr EXTAG FirstTagOfPrefix(const std::array<char, 2>& prefix) {
  return EXTAG{static_cast<uint8_t>(prefix[0])} << 24 | EXTAG{static_cast<uint8_t>(prefix[1])} << 16;
}
inline constexpr EXTAG kTagsPerPrefix = EXTAG{1} << 16;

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
