// The generated large score the benchmarks run on: 40 staves, 500 measures
// of 4/4, four layers. By default each layer of each measure holds a note, a
// chord of two, a rest and a chord of three, quarter notes all; a benchmark
// that needs other music names its cells.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace testkit {

constexpr int kLargeScoreStaves = 40;
constexpr int kLargeScoreMeasures = 500;
constexpr int kLargeScoreLayers = 4;

// The music of one staff, measure (from 1) and layer (0..3); an empty cell
// is left empty.
using LargeScoreCell = std::function<std::vector<EXENTRY>(int16_t staff, int16_t measure, int16_t layer)>;
// The beats of a measure (from 1) of quarter notes.
using LargeScoreBeats = std::function<int16_t(int16_t measure)>;

// How many staves and measures of 4/4 (or `beats`) the score has: 40 and
// 500 unless a benchmark that measures how a cost grows with the score's
// length asks for others.
struct LargeScoreShape {
  int staves = kLargeScoreStaves;
  int measures = kLargeScoreMeasures;
};

// Resets every stand-in and opens the score as the current document, with
// the default music.
void BuildLargeScore();
// The same with the music of `cell`, the beats of `beats` (4 when none) and
// the staves and measures of `shape`.
void BuildLargeScore(const LargeScoreCell& cell, const LargeScoreBeats& beats = {}, LargeScoreShape shape = {});

}  // namespace testkit
