/*
 * Maps arrays of small items onto runs of consecutive 12-byte records and builds the storing of
 * 8-bit texts on top of that. Loading does not find out the length itself: the caller passes a
 * count, usually from the size function, as the text loader does with the same key. Saving checks
 * its arguments first, then deletes the old run and writes the new one. All calls take the key's
 * inci as the start of the array, not necessarily 0.
 */
#include "host/record_arrays.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/record_keys.h"

namespace {

constexpr int kMaxItems = std::numeric_limits<short>::max();
constexpr int kMaxInci = std::numeric_limits<int16_t>::max();

bool IsCountableItemSize(long itemSize) { return itemSize >= 1 && itemSize <= kArrayRecordBytes; }

// Stricter than countable: size 5 counts as two items per record, but 2 bytes of each body would
// belong to no item, so the bodies would not join into one array.
bool IsStorableItemSize(long itemSize) {
  return IsCountableItemSize(itemSize) && kArrayRecordBytes % itemSize == 0;
}

// Loads the 12-byte record of the array at `inci` into body.
bool LoadBody(EXTAG tag, EDataID key, int inci, uint8_t* body) {
  // The key is a copy, so the caller's key keeps its inci.
  key.other.inci = static_cast<int16_t>(inci);
  uint32_t size = kArrayRecordBytes;
  return FX_LoadEData(tag, &key, body, &size, kVersionCurrent) != 0;
}

bool AllZero(const uint8_t* bytes, long count) {
  return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}

}  // namespace

short EnigmaOtArray_GetSize(EXTAG tag, const EDataID* key, long itemSize, bool stopAtEmpty) {
  if (key == nullptr || !IsCountableItemSize(itemSize)) return 0;
  const long perRecord = kArrayRecordBytes / itemSize;
  int count = 0;
  // An int counter can step past 32767 and end the loop, where an int16 could not.
  for (int inci = key->other.inci; inci <= kMaxInci; ++inci) {
    uint8_t body[kArrayRecordBytes] = {};
    if (!LoadBody(tag, *key, inci, body)) break;
    for (long item = 0; item < perRecord; ++item) {
      // For a text of 5 characters this returns at item 5 of the first record, the first zero byte
      // of the filling.
      if (stopAtEmpty && AllZero(body + item * itemSize, itemSize)) return static_cast<short>(count);
      if (count == kMaxItems) return static_cast<short>(count);
      ++count;
    }
  }
  return static_cast<short>(count);
}

bool EnigmaOtArray_Load(EXTAG tag, const EDataID* key, short count, long itemSize, void* out) {
  if (!IsStorableItemSize(itemSize)) return false;
  // A count of 0 succeeds even with null pointers, but only after the item size has passed.
  if (count <= 0) return true;
  if (key == nullptr || out == nullptr) return false;
  const long perRecord = kArrayRecordBytes / itemSize;
  auto* position = static_cast<uint8_t*>(out);
  int inci = key->other.inci;
  for (long remaining = count; remaining > 0; remaining -= perRecord, position += kArrayRecordBytes, ++inci) {
    if (inci > kMaxInci) return false;
    // The last, partly used record goes through a local body so that out is not overrun. With 5
    // items of 4 bytes, the first 12 bytes load directly, then 2 * 4 = 8 bytes are copied.
    if (remaining * itemSize < kArrayRecordBytes) {
      uint8_t body[kArrayRecordBytes] = {};
      if (!LoadBody(tag, *key, inci, body)) return false;
      std::memcpy(position, body, static_cast<size_t>(remaining * itemSize));
    } else if (!LoadBody(tag, *key, inci, position)) {
      return false;
    }
  }
  return true;
}

bool EnigmaOtArray_Save(EXTAG tag, const EDataID* key, short count, long itemSize, const void* data) {
  if (key == nullptr || !IsStorableItemSize(itemSize) || count < 0) return false;
  if (count > 0 && data == nullptr) return false;
  const long bytes = count * itemSize;
  // Rounds up: 20 bytes need 1 + 1 = 2 records.
  const long records = bytes / kArrayRecordBytes + (bytes % kArrayRecordBytes != 0 ? 1 : 0);
  // The last inci must fit the key's field. Checking before the delete leaves the old array
  // untouched on refusal.
  if (key->other.inci + records - 1 > kMaxInci) return false;
  // Without this, the tail of a longer old array would follow the new records and be read as part
  // of it.
  EnigmaOtArray_Delete(tag, key);
  const auto* source = static_cast<const uint8_t*>(data);
  EDataID at = *key;
  for (long record = 0; record < records; ++record) {
    const long offset = record * kArrayRecordBytes;
    uint8_t body[kArrayRecordBytes] = {};
    std::memcpy(body, source + offset, static_cast<size_t>(std::min<long>(kArrayRecordBytes, bytes - offset)));
    at.other.inci = static_cast<int16_t>(key->other.inci + record);
    if (FX_SaveEData(tag, &at, body, kArrayRecordBytes, kVersionCurrent) == 0) return false;
  }
  return true;
}

void EnigmaOtArray_Delete(EXTAG tag, const EDataID* key) {
  if (key == nullptr) return;
  // Ends up one past the last record of the run.
  int end = key->other.inci;
  while (end <= kMaxInci) {
    uint8_t body[kArrayRecordBytes] = {};
    if (!LoadBody(tag, *key, end, body)) break;
    ++end;
  }
  EDataID at = *key;
  // Taking the last record each time keeps the remaining run free of gaps.
  for (int inci = end - 1; inci >= key->other.inci; --inci) {
    at.other.inci = static_cast<int16_t>(inci);
    FX_DeleteEData(tag, &at, kVersionCurrent);
  }
}

bool fx_loadotherstring(EXTAG tag, int cmper, int inci, char*& text) {
  const EDataID key = OtherKey(cmper, inci);
  const short length = EnigmaOtArray_GetSize(tag, &key, 1, true);
  text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (text == nullptr) return false;
  // Loading fills exactly length bytes, so the terminator set here survives.
  text[length] = 0;
  if (!EnigmaOtArray_Load(tag, &key, length, 1, text)) {
    std::free(text);
    text = nullptr;
    return false;
  }
  return true;
}

bool fx_saveotherstring(EXTAG tag, int cmper, int inci, const char* text) {
  if (text == nullptr) return false;
  const size_t length = std::strlen(text);
  // Tested before the cast to short, which could not hold a greater length.
  if (length > static_cast<size_t>(kMaxItems)) return false;
  const EDataID key = OtherKey(cmper, inci);
  return EnigmaOtArray_Save(tag, &key, static_cast<short>(length), 1, text);
}

bool IntLessThan(const int& a, const int& b) { return a < b; }
