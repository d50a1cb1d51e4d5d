/*
 * Translates between the raw bytes of an EDataID and the three numbers the store sorts by. Both
 * directions switch on the key shape, and their offsets and widths must stay matched, or a key
 * handed out would not find its record again. Parts a shape lacks decode to 0 and encode as zero
 * bytes.
 */
#include "record_key.h"

#include <cstring>

namespace finale_standin::detail {
namespace {

int16_t ReadI16(const uint8_t* bytes) {
  int16_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
uint16_t ReadU16(const uint8_t* bytes) {
  uint16_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
int32_t ReadI32(const uint8_t* bytes) {
  int32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
template <typename T>
void Write(uint8_t* bytes, T value) {
  std::memcpy(bytes, &value, sizeof value);
}

}  // namespace

// The key's bytes are read and written by offset, so that whichever shape the
// caller filled, the stand-in reads the shape the tag has.
StoreKey DecodeKey(KeyShape shape, const EDataID& key) {
  uint8_t bytes[sizeof(EDataID)];
  std::memcpy(bytes, &key, sizeof bytes);
  switch (shape) {
    case KeyShape::Other:
      // The number is unsigned and the inci signed: bytes FF FF read as 65535 in the first place
      // and as -1 in the second.
      return {ReadU16(bytes), 0, ReadI16(bytes + 2)};
    case KeyShape::Detail:
      return {ReadU16(bytes), ReadU16(bytes + 2), ReadI16(bytes + 4)};
    case KeyShape::EntryDetail:
      return {ReadI32(bytes), 0, ReadI16(bytes + 4)};
    case KeyShape::Global:
      return {ReadU16(bytes), 0, 0};
    case KeyShape::StaffSpecAt:
      return {ReadI16(bytes), ReadI16(bytes + 2), ReadI32(bytes + 4)};
    case KeyShape::Entry:
      return {ReadI32(bytes), 0, 0};
  }
  // Reached for a value outside the enumeration.
  return {};
}

EDataID EncodeKey(KeyShape shape, const StoreKey& key) {
  // Zeroed first, so that bytes the shape does not use have a fixed value.
  uint8_t bytes[sizeof(EDataID)] = {};
  switch (shape) {
    case KeyShape::Other:
      // Narrowing keeps the low 16 bits, so a group of 65535 goes back as FF FF.
      Write(bytes, static_cast<uint16_t>(key.group));
      Write(bytes + 2, static_cast<int16_t>(key.index));
      break;
    case KeyShape::Detail:
      Write(bytes, static_cast<uint16_t>(key.group));
      Write(bytes + 2, static_cast<uint16_t>(key.sub));
      Write(bytes + 4, static_cast<int16_t>(key.index));
      break;
    case KeyShape::EntryDetail:
      Write(bytes, static_cast<int32_t>(key.group));
      Write(bytes + 4, static_cast<int16_t>(key.index));
      break;
    case KeyShape::Global:
      Write(bytes, static_cast<uint16_t>(key.group));
      break;
    case KeyShape::StaffSpecAt:
      Write(bytes, static_cast<int16_t>(key.group));
      Write(bytes + 2, static_cast<int16_t>(key.sub));
      Write(bytes + 4, static_cast<int32_t>(key.index));
      break;
    case KeyShape::Entry:
      Write(bytes, static_cast<int32_t>(key.group));
      break;
  }
  EDataID id;
  std::memcpy(&id, bytes, sizeof bytes);
  return id;
}

}  // namespace finale_standin::detail
