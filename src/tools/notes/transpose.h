// Transpose (utility 82) and the interval arithmetic it shares with the chord
// tools. Steps are diatonic degrees counted from the key's tonic in the
// middle-C octave; alterations are semitones relative to the key signature.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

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
// worked out once: the moves of the steps within kKeptSteps of middle C, by
// step, alteration, the key's mode and the factor, are kept the first time
// they are asked. Notes further away, and alterations outside -8..7, are
// worked out afresh every time.
class TIntervalMoves {
 private:
  enum class Outcome : uint8_t { NotYet, Moves, Fails };
  // A move worked out: the pitch it gives (a note's step and alteration).
  struct Kept {
    int16_t step = 0;
    int8_t alteration = 0;
    Outcome outcome = Outcome::NotYet;
  };

 public:
  explicit TIntervalMoves(const TInterval& interval);

  // The moves under one key, for the notes of that key: a handle that stays
  // valid as long as the moves do.
  class InKey {
   public:
    // As MoveByInterval(step, alteration, interval, false, factor, minorKey)
    // under the key.
    bool Move(int& step, int& alteration) const {
      const auto column = static_cast<unsigned>(alteration - kMinNoteAlteration);
      const auto fromLowest = static_cast<unsigned>(int64_t{step} - kLowestKeptStep);
      if (row_ == nullptr || column >= kAlterations || fromLowest >= kKeptSteps)
        return Take(moves_->WorkOut(step, alteration, minorKey_, factor_), step, alteration);
      Kept& kept = row_[fromLowest * kAlterations + column];
      if (kept.outcome != Outcome::Moves) {
        if (kept.outcome == Outcome::Fails) return false;
        kept = moves_->WorkOut(step, alteration, minorKey_, factor_);
      }
      return Take(kept, step, alteration);
    }

   private:
    friend class TIntervalMoves;
    InKey(const TIntervalMoves& moves, Kept* row, bool minorKey, int factor)
        : moves_(&moves), row_(row), minorKey_(minorKey), factor_(factor) {}
    // The pitch of a move that succeeds.
    static bool Take(const Kept& move, int& step, int& alteration) {
      if (move.outcome != Outcome::Moves) return false;
      step = move.step;
      alteration = move.alteration;
      return true;
    }
    const TIntervalMoves* moves_;
    Kept* row_;  // the moves kept for the key's mode and factor; null: each worked out afresh
    bool minorKey_;
    int factor_;
  };

  // The moves under a key of that mode whose alterations take that factor
  // (1 semitones, 2 quarter tones corrected).
  InKey ForKey(bool minorKey, int factor) {
    Kept* row = factor == 1 || factor == 2
                    ? &kept_[static_cast<size_t>((minorKey ? 1 : 0) * 2 + (factor - 1)) * kRowSize]
                    : nullptr;
    return InKey(*this, row, minorKey, factor);
  }

  // The same for a key given with the note.
  bool Move(int& step, int& alteration, int factor, bool minorKey) {
    return ForKey(minorKey, factor).Move(step, alteration);
  }

  // The steps whose moves are kept: middle C and kKeptSteps / 2 steps either
  // side of it, 18 octaves in all.
  static constexpr int kKeptSteps = 128;

 private:
  static constexpr int kAlterations = kMaxNoteAlteration - kMinNoteAlteration + 1;
  static constexpr int64_t kLowestKeptStep = -kKeptSteps / 2;
  static constexpr size_t kRowSize = size_t{kKeptSteps} * kAlterations;
  Kept WorkOut(int step, int alteration, bool minorKey, int factor) const;

  TInterval interval_;
  std::vector<Kept> kept_;  // one row of kRowSize per mode and factor
};

// The walk's hook: every note of a note entry moves by the interval and the
// octaves (or gets a moved copy beside it). True when the entry changed.
bool Transpose(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows TransposeOptionRows();
// The seat of utility 82 ("QD Transp&ose...").
ToolSeat TransposeSeat();
