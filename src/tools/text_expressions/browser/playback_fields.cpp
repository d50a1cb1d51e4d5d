/*
 * Holds the layout and limits of the values of each playback type as a constant table, and maps a
 * type byte to its row there. A reader first gets the row from PlaybackRowOf, must rule out -1,
 * and then indexes the table with that row and the value's number.
 */
#include "tools/text_expressions/browser/playback_fields.h"

namespace {

constexpr int kLastNumberedType = 12;
constexpr int kFirstStatus = 0xB0;
constexpr int kLastStatus = 0xEF;
constexpr int kFirstStatusRow = 8;

// A maximum of 0 marks the slot as having no value.
constexpr TPlaybackValue kNone{0, 0, false, false};
constexpr TPlaybackValue Word(int32_t offset, int16_t maximum) { return {offset, maximum, false, false}; }
constexpr TPlaybackValue SignedWord(int32_t offset, int16_t maximum) { return {offset, maximum, false, true}; }
constexpr TPlaybackValue Byte(int32_t offset, int16_t maximum) { return {offset, maximum, true, false}; }

}  // namespace

// Row, type byte, name: value 1 .. value 4.
const TPlaybackValue PlaybackTable[kPlaybackRows][kPlaybackValues] = {
    /*  0: 1 Tempo         */ {Word(2, 16384), Word(0, 1000), kNone, kNone},
    /*  1: 2 Key velocity  */ {Word(0, 127), kNone, kNone, kNone},
    /*  2: 3 Transpose     */ {SignedWord(0, 127), kNone, kNone, kNone},
    /*  3: 4 Dump          */ {Word(0, 32767), kNone, kNone, kNone},
    /*  4: 5 Channel       */ {Word(0, 15), kNone, kNone, kNone},
    /*  5: 6 Restrike      */ {Word(0, 32767), kNone, kNone, kNone},
    /*  6: 7 Play Tempos   */ {kNone, kNone, kNone, kNone},
    /*  7: 8 Ignore Tempos */ {kNone, kNone, kNone, kNone},
    /*  8: 0xB0 Controller */ {Word(2, 127), Word(0, 127), kNone, kNone},
    /*  9: 0xC0 Patch      */ {Byte(1, 4), Byte(0, 127), Byte(3, 127), Byte(2, 127)},
    /* 10: 0xD0 Pressure   */ {Word(0, 127), kNone, kNone, kNone},
    /* 11: 0xE0 Pitch      */ {SignedWord(0, 16383), kNone, kNone, kNone},
};

// Bytes 9 to 12 share rows 8 to 11 with the status bytes. The low half-byte of a status is
// ignored: 0xC5 - 0xB0 = 21, 21 / 16 = 1, row 9.
int PlaybackRowOf(uint8_t type) {
  if (type >= 1 && type <= kLastNumberedType) return type - 1;
  if (type >= kFirstStatus && type <= kLastStatus) return kFirstStatusRow + (type - kFirstStatus) / 16;
  return -1;
}
