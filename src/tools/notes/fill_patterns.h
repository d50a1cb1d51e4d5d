// Fill with rhythmic patterns, the "Rhythms" and "Definitions" pages of Fill
// (utility 49, "QD &Fill..."): the single entry of the first selected measure
// is repeated with the durations of numbered patterns, measure after
// measure, appending measures where needed. The patterns' order comes from a
// list of permutations or from the permutations of 1..n in increasing order;
// each permutation is labelled, and each may be followed by rotated copies in
// repeat signs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/option_rows.h"

class TMiscKernel;

constexpr int kFillPatterns = 9;

// The options of the pattern pages and of the linked "Slurs..." dialog.
struct FillPatternOptions {
  bool listed = false;             // the permutations come from `list`
  int32_t initialOrder = 123456;
  int maxPermutations = 1;
  std::string list;
  bool rotate = true;
  int rotations = 3;
  int rotationUnits = 1;
  std::string labelFont = "Times New Roman";  // empty: no labels
  int labelSize = 12;
  int labelPosition = 100;
  int unit = 512;                  // EDU of one base unit
  std::array<std::string, kFillPatterns> patterns{"3,1", "1,3", "2,2", "t1,2,1t", "t1,1,2t", "t2,1,1t"};
  bool slursAtRepeats = true;
  int leftLength = 40, leftVertical = -11, rightLength = 60, rightVertical = -11;

  static FillPatternOptions Read(const TOptionValues& values, const TOptionValues& slurs);
};

// `body` rotated by `units` base units: notes move from the front to the
// end; a note longer than the units left is split, the split parts tied.
std::string RotateRhythm(std::string body, int units);
// Checks one permutation (every digit 1..n in it; n 0 = its own length) and
// appends its label and rhythm, with the rotated copies, to `rhythm`.
bool HandlePermutation(const std::string& permutation, std::string& rhythm, int n, const FillPatternOptions& o);
// The permutations of 1..n (n the digits of `initial`) from `initial` on, in
// increasing order, at most `most`; none when n is above 9.
std::vector<std::string> PermutationsFrom(int64_t initial, int most);
// The measures the rhythm text fills, from the first: its notes end to end,
// with a label or a repeat start behind the last full measure opening one more.
int MeasuresOfRhythm(const std::string& rhythm, int unit, int32_t measureLength);

// The run of the pattern pages: true when the rhythm was written.
bool FillWithPatterns(TMiscKernel& run);
// The rows of both dialogs it reads, for the test against the description table.
ToolOptionRows FillPatternOptionRows();
ToolOptionRows FillSlurOptionRows();
