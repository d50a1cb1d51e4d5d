// Transpose (utility 82) and the interval arithmetic it shares with the chord
// tools. Steps are diatonic degrees counted from the key's tonic in the
// middle-C octave; alterations are semitones relative to the key signature.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <finale_plugin.h>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

// Semitones above the tonic of the middle-C octave for degree `step` with
// `alteration`, read through the key's own scale: major, or natural minor.
int ChromaticPitch(int step, int alteration, bool minorKey = false);

// Moves (step, alteration) by an interval text such as "maj3", "-min6", "+dia3"
// or "+4". `factor` 2 corrects quarter-tone alterations (steps of 2). Returns
// false, leaving step and alteration as they came (apart from reading stored
// alterations 8..15 as -8..-1), when the text names no interval (also a
// keyword inside the number, "20aug3"), when the quarter-tone correction does
// not settle, or when the result is a pitch no note holds: a step beyond 16
// bits or an alteration outside kMinNoteAlteration..kMaxNoteAlteration.
bool iTranspose(int& step, int& alteration, const std::string& interval, bool normalise, int factor,
                bool minorKey = false);

// An interval text read once, for moving many notes by it.
struct TInterval {
  int distance = 0;      // diatonic steps, up positive
  bool diatonic = false;  // "dia": steps only, alterations kept
  int semitones = 0;     // within the octave, signed by direction (not for diatonic intervals)
};
// The interval of a text as iTranspose reads it; none when it names none.
std::optional<TInterval> ReadInterval(const std::string& text);
// iTranspose's move for an interval already read; the alteration must be in
// its signed form (-8..7).
bool MoveByInterval(int& step, int& alteration, const TInterval& interval, bool normalise, int factor,
                    bool minorKey = false);

// MoveByInterval (not normalised) for many notes by one interval, each move
// worked out once: a move shifts the step by the same amount in every octave,
// so it depends only on the degree, the alteration, the key's mode and the
// factor. Alterations outside -8..7, and moves that fail, are worked out
// afresh every time.
class TIntervalMoves {
 public:
  explicit TIntervalMoves(const TInterval& interval) : interval_(interval) {}
  // As MoveByInterval(step, alteration, interval, false, factor, minorKey).
  bool Move(int& step, int& alteration, int factor, bool minorKey) {
    if (alteration < kMinNoteAlteration || alteration > kMaxNoteAlteration || (factor != 1 && factor != 2))
      return MoveAfresh(step, alteration, factor, minorKey);
    int degree = step % kDegrees;
    if (degree < 0) degree += kDegrees;
    Known& known = known_[static_cast<size_t>(
        ((degree * kAlterations + (alteration - kMinNoteAlteration)) * 2 + (minorKey ? 1 : 0)) * 2 + (factor - 1))];
    if (!known.moves) return MoveAndKeep(known, step, alteration, factor, minorKey);
    const int64_t moved = int64_t{step} + known.steps;
    if (moved < kLowestStep || moved > kHighestStep) return false;
    step = static_cast<int>(moved);
    alteration = known.alteration;
    return true;
  }

 private:
  // A move worked out once: the alteration it gives and the steps it adds.
  struct Known {
    bool moves = false;
    int8_t alteration = 0;
    int32_t steps = 0;
  };
  static constexpr int kDegrees = 7;
  static constexpr int kAlterations = kMaxNoteAlteration - kMinNoteAlteration + 1;
  static constexpr int64_t kLowestStep = std::numeric_limits<int16_t>::min();
  static constexpr int64_t kHighestStep = std::numeric_limits<int16_t>::max();
  bool MoveAfresh(int& step, int& alteration, int factor, bool minorKey) const;
  // Works the move out and keeps it when it succeeds.
  bool MoveAndKeep(Known& known, int& step, int& alteration, int factor, bool minorKey) const;

  TInterval interval_;
  std::array<Known, size_t{kDegrees} * kAlterations * 2 * 2> known_{};
};

// The walk's hook: every note of a note entry moves by the interval and the
// octaves (or gets a moved copy beside it). True when the entry changed.
bool Transpose(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows TransposeOptionRows();
// The seat of utility 82 ("QD Transp&ose...").
ToolSeat TransposeSeat();
