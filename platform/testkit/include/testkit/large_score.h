// The generated large score the benchmarks run on: 40 staves, 500 measures
// of 4/4, each layer of each measure a note, a chord of two, a rest and a
// chord of three, quarter notes all.
#pragma once

namespace testkit {

constexpr int kLargeScoreStaves = 40;
constexpr int kLargeScoreMeasures = 500;
constexpr int kLargeScoreLayers = 4;

// Resets every stand-in and opens the score as the current document.
void BuildLargeScore();

}  // namespace testkit
