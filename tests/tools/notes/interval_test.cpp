// Interval arithmetic of Transpose: interval texts against the pitch they give.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/notes/replace_pitches.h"
#include "tools/notes/transpose.h"

namespace {

// Letter names of steps for readable traces: step 0 = C of the middle-C octave.
struct IntervalCase {
  const char* text;
  int step, alteration;          // start
  bool ok;
  int wantStep, wantAlteration;  // result (unchanged on failure)
};

TEST(IntervalTest, IntervalTextsFromMajorKeyDegrees) {
  const IntervalCase cases[] = {
      {"maj3", 0, 0, true, 2, 0},     // C -> E
      {"-maj3", 0, 0, true, -2, -1},  // C -> the A flat below
      {"+dia3", 0, 0, true, 2, 0},    // E in the key
      {"+dia3", 0, 1, true, 2, 1},    // the alteration stays
      {"aug4", 0, 0, true, 3, 1},     // F sharp
      {"8", 0, 0, true, 7, 0},        // the C above
      {"aug1", 0, 0, true, 0, 1},
      {"+aug1", 0, 0, true, 0, 1},
      {"-aug1", 0, 0, true, 0, -1},
      {"dia1", 0, 0, true, 0, 0},
      {"-8", 0, 0, true, -7, 0},      // an octave down
      {"maj3", 3, 1, true, 5, 1},     // F sharp -> A sharp
      {"maj3", 6, 0, true, 8, 1},     // B -> D sharp above
      {"aug7", 0, 1, true, 6, 2},     // C sharp -> B double sharp
      {"3maj", 0, 0, true, 2, 0},     // the keyword may stand anywhere
      {"+4", 0, 0, true, 3, 0},       // a number alone is a major/perfect interval
      {"min7", 1, 0, true, 7, 0},     // D -> C above
      {"dim5", 6, 0, true, 10, 0},    // B -> F above
      {"majmin3", 0, 0, false, 0, 0}, // two keywords
      {"Maj3", 0, 0, false, 0, 0},    // keywords are lower case; the rest is no number
      {"maj4", 0, 0, false, 0, 0},    // a fourth is perfect
      {"min5", 0, 0, false, 0, 0},
      {"0", 0, 0, false, 0, 0},
      {"", 0, 0, false, 0, 0},
  };
  for (const IntervalCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from step " + std::to_string(c.step));
    int step = c.step;
    int alteration = c.alteration;
    EXPECT_EQ(iTranspose(step, alteration, c.text, false, 1), c.ok);
    EXPECT_EQ(step, c.ok ? c.wantStep : c.step);
    EXPECT_EQ(alteration, c.ok ? c.wantAlteration : c.alteration);
  }
}

TEST(IntervalTest, AugmentedSeventhFromBSharpKeepsTripleSharp) {
  int step = 6, alteration = 1;  // B sharp
  ASSERT_TRUE(iTranspose(step, alteration, "aug7", false, 1));
  EXPECT_EQ(step, 12);  // A, an octave and a sixth up in steps
  EXPECT_EQ(alteration, 3);
}

TEST(IntervalTest, NormaliseBringsTheStepIntoOneOctave) {
  int step = 0, alteration = 0;
  ASSERT_TRUE(iTranspose(step, alteration, "-maj3", true, 1));
  EXPECT_EQ(step, 5);
  EXPECT_EQ(alteration, -1);
}

// In a minor key the degrees are counted from the minor tonic: step 2 is the
// minor third above it.
TEST(IntervalTest, MinorKeyDegreesReadThroughTheMinorScale) {
  struct Case {
    const char* text;
    int step, alteration, wantStep, wantAlteration;
  } cases[] = {
      {"maj3", 0, 0, 2, 1},   // A -> C sharp in A minor
      {"min3", 0, 0, 2, 0},   // A -> C
      {"maj3", 2, 0, 4, 1},   // C -> E (degree 4 is E natural, no alteration needed)... see below
      {"maj6", 0, 0, 5, 1},   // A -> F sharp
      {"min7", 0, 0, 6, 0},   // A -> G
      {"maj7", 0, 0, 6, 1},   // A -> G sharp
      {"5", 0, 0, 4, 0},      // A -> E
  };
  // C (step 2) in A minor plus a major third is E, which is degree 4 natural.
  cases[2].wantAlteration = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from minor degree " + std::to_string(c.step));
    int step = c.step, alteration = c.alteration;
    ASSERT_TRUE(iTranspose(step, alteration, c.text, false, 1, true));
    EXPECT_EQ(step, c.wantStep);
    EXPECT_EQ(alteration, c.wantAlteration);
  }
}

TEST(IntervalTest, UpAndBackDownGivesTheOriginalInMajorAndMinor) {
  const char* intervals[] = {"maj3", "min3", "aug4", "5", "min6", "maj7", "8", "dim5", "maj2"};
  for (bool minor : {false, true}) {
    for (const char* text : intervals) {
      for (int start = -3; start <= 9; ++start) {
        SCOPED_TRACE(std::string(text) + (minor ? " minor" : " major") + " from " + std::to_string(start));
        int step = start, alteration = 0;
        ASSERT_TRUE(iTranspose(step, alteration, text, false, 1, minor));
        ASSERT_TRUE(iTranspose(step, alteration, std::string("-") + text, false, 1, minor));
        EXPECT_EQ(step, start);
        EXPECT_EQ(alteration, 0);
      }
    }
  }
}

TEST(IntervalTest, QuarterToneCorrectionSettlesOrLeavesTheNote) {
  // Every alteration the correction is meant for settles inside -3..3.
  for (int stored = -7; stored <= 15; ++stored) {
    SCOPED_TRACE("stored alteration " + std::to_string(stored));
    int step = 0, alteration = stored;
    EXPECT_TRUE(iTranspose(step, alteration, "maj3", false, 2));
    EXPECT_GE(alteration, -3);
    EXPECT_LE(alteration, 3);
  }
  // Far below that it would swing for ever: bounded, and the note keeps its pitch.
  for (int stored : {-8, -9, -12, -20}) {
    SCOPED_TRACE("stored alteration " + std::to_string(stored));
    int step = 0, alteration = stored;
    const bool ok = iTranspose(step, alteration, "maj3", false, 2);
    if (!ok) {
      EXPECT_EQ(step, 0);
      EXPECT_EQ(alteration, stored);
    } else {
      EXPECT_GE(alteration, -3);
      EXPECT_LE(alteration, 3);
    }
  }
}

// An interval whose result no note can hold fails like a malformed one and
// leaves the note as it came: more steps than a 16-bit step spans, numbers
// beyond any interval, an alteration outside -8..7, and a keyword that would
// join the digits around it.
TEST(IntervalTest, AResultNoNoteHoldsFailsAndLeavesTheNote) {
  const IntervalCase cases[] = {
      {"+100000", 0, 0, false, 0, 0},
      {"-100000", 0, 0, false, 0, 0},
      {"1250000000", 0, 0, false, 0, 0},   // beyond this the arithmetic overflowed
      {"2147483647", 0, 0, false, 0, 0},
      {"-2147483648", 0, 0, false, 0, 0},
      {"99999999999", 0, 0, false, 0, 0},  // no int at all
      {"+65536", 0, 0, false, 0, 0},       // 65535 steps up: beyond 32767
      {"+999", 31997, 0, false, 31997, 0},  // from a C, up past 32767
      {"-999", 31997, 0, true, 30999, 0},   // down to the F, a fifth and 142 octaves below
      {"-dia3", -32767, 0, false, -32767, 0},
      {"+dia3", -32767, 0, true, -32765, 0},
      {"aug1", 0, 7, false, 0, 7},         // an alteration of 8 reads back as -8
      {"aug1", 0, 6, true, 0, 7},
      {"-aug1", 0, -8, false, 0, -8},
      {"-aug1", 0, -7, true, 0, -8},
      {"aug7", 0, 7, false, 0, 7},
      {"203120aug2220", 0, 0, false, 0, 0},  // not 2031202220
      {"2maj2", 0, 0, false, 0, 0},
      {"+3aug", 0, 0, true, 2, 1},         // before or after the number it still counts
      {"aug+3", 0, 0, true, 2, 1},
  };
  for (const IntervalCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from step " + std::to_string(c.step) + ", alteration " +
                 std::to_string(c.alteration));
    int step = c.step;
    int alteration = c.alteration;
    EXPECT_EQ(iTranspose(step, alteration, c.text, false, 1), c.ok);
    EXPECT_EQ(step, c.ok ? c.wantStep : c.step);
    EXPECT_EQ(alteration, c.ok ? c.wantAlteration : c.alteration);
  }
}

// The moves kept once per run give what MoveByInterval gives for every note:
// steps within the kept ones and just beyond them on either side, far away
// (down to the edges of the steps a note holds), every alteration, both modes
// and both factors, each asked twice (worked out, then kept), and results
// that fail (no settling, beyond the edge).
TEST(IntervalTest, MovesKeptOnceARunMatchMoveByIntervalInEveryOctave) {
  constexpr int kKeptEdge = TIntervalMoves::kKeptSteps / 2;
  const int steps[] = {0,         3,         -4,         7,          -7,    13,     -15,    100,    -100,
                       32760,     32767,     -32768,     -32761,     30999, 6,      -1,     kKeptEdge - 1,
                       kKeptEdge, -kKeptEdge, -kKeptEdge - 1, 1 - kKeptEdge};
  for (const char* text : {"maj3", "-min6", "+dia3", "aug4", "-dim5", "+8", "-aug7", "+999", "-dia10"}) {
    const std::optional<TInterval> interval = ReadInterval(text);
    ASSERT_TRUE(interval.has_value()) << text;
    TIntervalMoves moves(*interval);
    for (int round = 0; round < 2; ++round)
      for (const int factor : {1, 2})
        for (const bool minor : {false, true})
          for (int alteration = -10; alteration <= 9; ++alteration)
            for (const int from : steps) {
              SCOPED_TRACE(std::string(text) + " from step " + std::to_string(from) + ", alteration " +
                           std::to_string(alteration) + ", factor " + std::to_string(factor) +
                           (minor ? ", minor" : ", major"));
              int wantStep = from, wantAlteration = alteration;
              const bool want = MoveByInterval(wantStep, wantAlteration, *interval, false, factor, minor);
              int step = from, gotAlteration = alteration;
              EXPECT_EQ(moves.Move(step, gotAlteration, factor, minor), want);
              EXPECT_EQ(step, wantStep);
              EXPECT_EQ(gotAlteration, wantAlteration);
            }
  }
}

TEST(IntervalTest, ChromaticPitchCountsOctavesBothWays) {
  EXPECT_EQ(ChromaticPitch(0, 0), 0);
  EXPECT_EQ(ChromaticPitch(7, 0), 12);
  EXPECT_EQ(ChromaticPitch(-1, 0), -1);   // B below
  EXPECT_EQ(ChromaticPitch(-8, 1), -12);  // B sharp two octaves... one octave and a step down
  EXPECT_EQ(ChromaticPitch(2, 0, true), 3);
  // Far away too, at once.
  EXPECT_EQ(ChromaticPitch(7 * 4681, 0), 12 * 4681);
  EXPECT_EQ(ChromaticPitch(-7 * 4681 - 1, 0), -12 * 4681 - 1);
}

TEST(NoteNameTest, LetterAndAlteration) {
  struct Case {
    const char* name;
    int letter, alteration;
  } cases[] = {{"C", 0, 0}, {"g#", 4, 1}, {"Bb", 6, -1}, {"b", 6, 0}, {"A##", 5, 2},
               {"Ebb4", 2, -2}, {"F#3", 3, 1}, {"", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NameToTCD(c.name), c.letter);
    EXPECT_EQ(NameToAlt(c.name), c.alteration);
  }
}

}  // namespace
