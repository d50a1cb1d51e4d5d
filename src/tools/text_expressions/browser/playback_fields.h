// The playback values the browser shows and edits: per playback type up to
// four values, each a byte or a word in a definition's old attributes.
#pragma once

#include <cstdint>

// One value of a playback type.
struct TPlaybackValue {
  int32_t offset;        // from byte 4 of the old attributes
  int16_t maximum;       // below 1: the type has no such value
  bool oneByte;          // one unsigned byte, else a signed 16-bit word
  bool negativeAllowed;  // the value may be below 0
};

constexpr int kPlaybackRows = 12;
constexpr int kPlaybackValues = 4;
constexpr int kPlaybackValuesAt = 4;  // where the values lie in the old attributes

// The rows of the playback types; PlaybackRowOf picks one.
extern const TPlaybackValue PlaybackTable[kPlaybackRows][kPlaybackValues];

// The table row of a playback type byte: bytes 1 to 12 row byte - 1, bytes
// 0xB0 to 0xEF rows 8 to 11 by their high half-byte; -1 for any other byte.
int PlaybackRowOf(uint8_t type);
