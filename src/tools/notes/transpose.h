// Transpose (utility 82) and the interval arithmetic it shares with the chord
// tools. Steps are diatonic degrees counted from the key's tonic in the
// middle-C octave; alterations are semitones relative to the key signature.
#pragma once

#include <optional>
#include <string>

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

// The walk's hook: every note of a note entry moves by the interval and the
// octaves (or gets a moved copy beside it). True when the entry changed.
bool Transpose(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows TransposeOptionRows();
// The seat of utility 82 ("QD Transp&ose...").
ToolSeat TransposeSeat();
