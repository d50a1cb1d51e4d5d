/*
 * Merges three states of one record: as read, as edited, and as the document holds it now. The
 * walk goes through the raw bytes field by field, comparing the first two and writing into the
 * third only where they differ. Where both the tool and the document changed the same value, the
 * tool's wins.
 */
#include "model/smart_shape_changes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t kWord = sizeof(uint16_t);

constexpr size_t kStart = offsetof(EDTSmartShapeNative, start);
constexpr size_t kEnd = offsetof(EDTSmartShapeNative, end);
constexpr size_t kPosition = offsetof(SSTERMSEG, endPoint) + offsetof(SSENDPT, position);
constexpr size_t kControlFlags = offsetof(SSTERMSEG, controlPoint) + offsetof(SSCTLPTADJ, flags);

// The 32-bit fields: each end's position (an entry's number for a shape
// attached to entries). Every other field is one 16-bit word.
constexpr size_t kPositions[] = {kStart + kPosition, kEnd + kPosition};
// The words that hold flags rather than a value.
constexpr size_t kFlagWords[] = {offsetof(EDTSmartShapeNative, flags), offsetof(EDTSmartShapeNative, flags2),
                                 kStart + kControlFlags, kEnd + kControlFlags,
                                 offsetof(EDTSmartShapeNative, shapeControl) + offsetof(SSCTLPTADJ, flags)};
// The walk moves in whole words, so an odd size would make its last step run past the record.
static_assert(sizeof(EDTSmartShapeNative) % kWord == 0);

template <size_t N>
bool Lists(const size_t (&offsets)[N], size_t offset) {
  return std::find(std::begin(offsets), std::end(offsets), offset) != std::end(offsets);
}

uint16_t WordAt(const unsigned char* bytes, size_t offset) {
  uint16_t word = 0;
  std::memcpy(&word, bytes + offset, kWord);
  return word;
}

}  // namespace

void ApplyShapeChanges(const EDTSmartShapeNative& read, const EDTSmartShapeNative& edited, EDTSmartShapeNative& now) {
  const auto* before = reinterpret_cast<const unsigned char*>(&read);
  const auto* after = reinterpret_cast<const unsigned char*>(&edited);
  auto* into = reinterpret_cast<unsigned char*>(&now);
  for (size_t at = 0; at < sizeof(EDTSmartShapeNative);) {
    // A position is compared and copied as one unit. If an edit turns 5 into 7 while the document
    // now holds 65541, copying only the differing word would leave 65543, a mix of both.
    const size_t width = Lists(kPositions, at) ? sizeof(int32_t) : kWord;
    if (Lists(kFlagWords, at)) {
      // Only flipped bits are carried over: read 0x0001, edited 0x0000 and now 0x4001 give 0x4000,
      // so the document's own bit survives.
      const auto changed = static_cast<uint16_t>(WordAt(before, at) ^ WordAt(after, at));
      const auto word = static_cast<uint16_t>((WordAt(into, at) & ~changed) | (WordAt(after, at) & changed));
      std::memcpy(into + at, &word, kWord);
    } else if (std::memcmp(before + at, after + at, width) != 0) {
      std::memcpy(into + at, after + at, width);
    }
    at += width;
  }
}
