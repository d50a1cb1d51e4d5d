// Duration arithmetic in EDU (1024 per quarter note, 4096 per whole note).
#pragma once

#include <cstdint>

// The longest notated duration an entry holds: its duration field is 16-bit.
// A measure or a note that lasts longer is written as several entries.
constexpr int32_t kLongestNotatedDuration = 32767;
// The longest plain value a tool writes when it cuts such a length into
// entries: a double whole note.
constexpr int32_t kLongestPlainValue = 8192;
// The longest entry a tool writes of `length` EDU: the whole length where
// one entry holds it, else double whole notes, the last holding what is left.
constexpr int32_t LongestPieceOf(int32_t length) {
  return length > kLongestNotatedDuration ? kLongestPlainValue : length;
}

// ⌊log2 x⌋ for x >= 1; 0 for x < 1.
int IntLog2(int x);
// The largest power of two not above duration; 0 for 0 or less.
int DotsBase(int duration);
// Number of augmentation dots: the set bits of duration minus one (adjacency
// of the bits is not checked). 0 for 0 or less.
int CountDots(int duration);
// The duration with `dots` augmentation dots, each adding half of what the
// one before added (a quarter with two dots: 1024 + 512 + 256).
int AddDots(int duration, int dots);
// Splits duration into count x unit, unit the largest power of two up to
// 2048 that divides it (640 gives 5 x 128). For 0 or less: count 0, unit 1.
void CalcNumDen(int duration, int& count, int& unit);
