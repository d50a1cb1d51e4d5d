// The compact music notation: reading, writing, round trips and timings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music_notation.h"

namespace scoredoc {
namespace {

// Feeds short music texts to the parsers and compares the resulting notes, durations, flags and
// tuplets with tables worked out by hand, then writes the music back and compares the text. Timing
// tests go one step further: the parsed entries pass through CalcEntryTimings, which gives
// positions and sounding lengths in EDU, with 1024 to a quarter. Bad texts must end in a
// NotationError whose column and message match exactly. The tests share no fixture or state, so
// they can run in any order, and SCOPED_TRACE names the table row that failed.
TEST(MusicNotationPitch, ReadsLettersAccidentalsAndOctaves) {
  struct Row {
    const char* text;
    int midi;
    int step;
    int alteration;
  };
  // The octave belongs to the letter, before the accidental is applied: cb4 is step 0 of octave 4
  // lowered by one, 60 - 1 = 59, and b#3 is 59 + 1 = 60. In bb3 the first b is the letter and the
  // second a flat, and in c-1 the minus is the octave's sign.
  const std::vector<Row> rows = {
      {"c4", 60, 0, 0},  {"a4", 69, 5, 0},   {"c#4", 61, 0, 1}, {"bb3", 58, 6, -1},
      {"b3", 59, 6, 0},  {"cb4", 59, 0, -1}, {"f##5", 79, 3, 2}, {"ebb2", 38, 2, -2},
      {"G5", 79, 4, 0},  {"c-1", 0, 0, 0},   {"b#3", 60, 6, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Pitch p = ParsePitch(row.text);
    EXPECT_EQ(p.CalcMidi(), row.midi);
    EXPECT_EQ(p.step, row.step);
    EXPECT_EQ(p.alteration, row.alteration);
  }
}

// The reader takes back every pitch the notation can hold and refuses every
// other with the same words PitchRangeProblem gives the writer.
TEST(MusicNotationPitch, EveryPitchInRangeReadsBackAndNoOtherDoes) {
  // The loops run two steps past each limit, so the last legal values and the first illegal ones
  // are both tried. Where octave and accidentals are both out of range, reader and
  // PitchRangeProblem must also agree on which problem to report.
  for (int octave = kMinOctave - 2; octave <= kMaxOctave + 2; ++octave) {
    for (int alteration = -kMaxAccidentals - 2; alteration <= kMaxAccidentals + 2; ++alteration) {
      for (int step = 0; step < 7; ++step) {
        const Pitch pitch{step, octave, alteration};
        // FormatPitch runs before the range is known, so it has to write out-of-range pitches too
        // instead of throwing.
        const std::string text = FormatPitch(pitch);
        SCOPED_TRACE(text);
        const std::string problem = PitchRangeProblem(pitch);
        if (problem.empty()) {
          EXPECT_EQ(ParsePitch(text), pitch);
        } else {
          try {
            ParsePitch(text);
            // Reached when ParsePitch accepted a pitch it should refuse. ADD_FAILURE does not end
            // the test, so the remaining pitches are still checked.
            ADD_FAILURE() << "read";
          } catch (const NotationError& e) {
            EXPECT_EQ(e.Message(), problem);
          }
        }
      }
    }
  }
}

TEST(MusicNotationDuration, ValuesDotsAndEduRoundTrip) {
  struct Row {
    const char* text;
    int edu;
  };
  // A dot adds half of what was added before it: h.. is 2048 + 1024 + 512 = 3584 and e... is 512 +
  // 256 + 128 + 64 = 960. No letter with dots gives 1000, so it stays a number in both directions.
  const std::vector<Row> rows = {
      {"w", 4096}, {"h", 2048}, {"q", 1024}, {"e", 512},    {"s", 256},  {"t", 128},
      {"x", 64},   {"q.", 1536}, {"h..", 3584}, {"e...", 960}, {"1000", 1000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseDuration(row.text), row.edu);
    EXPECT_EQ(FormatDuration(row.edu), row.text);
  }
}

TEST(MusicNotationMeasure, ReadsChordsTiesRestsAndFlags) {
  // Inside a chord ~ ties the note it follows, while after the value of a single note it ties that
  // note. Digits after @ are hexadecimal, so @800 is 0x800.
  MeasureMusic m = ParseMeasureMusic("<g4 c4 e4~>/h r/q c5/q~@800");
  ASSERT_EQ(m.size(), 3u);
  // Chord notes are kept lowest first whatever order they were written in.
  ASSERT_EQ(m[0].notes.size(), 3u);
  // Sorting moves the whole note: e4 is written third and stored second, and its tie must move
  // with it.
  EXPECT_EQ(FormatPitch(m[0].notes[0].pitch), "c4");
  EXPECT_EQ(FormatPitch(m[0].notes[1].pitch), "e4");
  EXPECT_TRUE(m[0].notes[1].tied);
  EXPECT_FALSE(m[0].notes[0].tied);
  EXPECT_EQ(m[0].duration, 2048);
  EXPECT_TRUE(m[1].IsRest());
  EXPECT_TRUE(m[2].notes[0].tied);
  EXPECT_EQ(m[2].extraFlags, 0x800u);
}

TEST(MusicNotationMeasure, NoteFlagsAndTiesBelongToTheirNote) {
  // The place of @ decides the owner: before the slash the flags go to the note, after the value
  // they go to the entry. That is why the entry's own flags stay 0 here.
  MeasureMusic m = ParseMeasureMusic("c4~@1000000/q <e4@2 g4~>/h");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_TRUE(m[0].notes[0].tied);
  EXPECT_EQ(m[0].notes[0].extraFlags, 0x1000000u);
  EXPECT_EQ(m[0].extraFlags, 0u);
  EXPECT_EQ(m[1].notes[0].extraFlags, 0x2u);
  EXPECT_FALSE(m[1].notes[0].tied);
  EXPECT_TRUE(m[1].notes[1].tied);
  // A single note's tie is written after its value.
  EXPECT_EQ(FormatMeasureMusic(m), "c4@1000000/q~ <e4@2 g4~>/h");
}

TEST(MusicNotationMeasure, VoiceTwoRunFollowsItsLaunchingEntry) {
  MeasureMusic m = ParseMeasureMusic("c5/h {e4/q f4/q} d5/h");
  ASSERT_EQ(m.size(), 4u);
  EXPECT_TRUE(m[0].launchesVoice2);
  EXPECT_FALSE(m[0].voice2);
  EXPECT_TRUE(m[1].voice2);
  EXPECT_TRUE(m[2].voice2);
  EXPECT_FALSE(m[3].voice2);
  EXPECT_FALSE(m[3].launchesVoice2);
  // Voice 2 starts with the entry that launches it and does not move voice 1 on: e4 starts at 0
  // with c5, f4 at 1024, and d5 at 2048, where c5 ends. The two quarters in braces add nothing to
  // the voice 1 length of 2048 + 2048.
  std::vector<EntryTiming> t = CalcEntryTimings(m);
  EXPECT_EQ(t[1].position, 0);
  EXPECT_EQ(t[2].position, 1024);
  EXPECT_EQ(t[3].position, 2048);
  EXPECT_EQ(CalcVoice1Length(m), 4096);
}

TEST(MusicNotationMeasure, TupletsScaleTheirEntriesAndAddUpExactly) {
  struct Row {
    const char* text;
    std::vector<int> positions;
    std::vector<int> actual;
    Tuplet tuplet;  // the tuplet starting on the entry at index `at`
    std::size_t at;
  };
  // A tuplet holds a count and note value, then the count and value whose time they take. A value
  // left out comes from the first entry in these rows, so 3:2(c5/e gives {3, 512, 2, 512}. Starts
  // are rounded down and a length is the distance to the next start: 1024 / 3 gives 0, 341 and
  // 682, and the last note takes 342 so that the group ends exactly at 1024.
  const std::vector<Row> rows = {
      {"3:2(c5/e d5/e e5/e) f5/q", {0, 341, 682, 1024}, {341, 341, 342, 1024}, {3, 512, 2, 512}, 0},
      {"c4/q 3/e:2(d4/q e4/e)", {0, 1024, 1706}, {1024, 682, 342}, {3, 512, 2, 512}, 1},
      {"3:1/q(c5/e d5/e e5/e)", {0, 341, 682}, {341, 341, 342}, {3, 512, 1, 1024}, 0},
      {"5:4(c5/s d5/s e5/s f5/s g5/s)", {0, 204, 409, 614, 819}, {204, 205, 205, 205, 205},
       {5, 256, 4, 256}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    MeasureMusic m = ParseMeasureMusic(row.text);
    ASSERT_EQ(m.size(), row.positions.size());
    EXPECT_EQ(m[row.at].tuplets, std::vector<Tuplet>{row.tuplet});
    std::vector<EntryTiming> t = CalcEntryTimings(m);
    for (std::size_t i = 0; i < m.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(t[i].position, row.positions[i]);
      EXPECT_EQ(t[i].actualDuration, row.actual[i]);
    }
    EXPECT_EQ(FormatMeasureMusic(m), row.text);
  }
}

TEST(MusicNotationMeasure, NestedTupletKeepsOuterSpan) {
  MeasureMusic m = ParseMeasureMusic("3:2/q(c5/q 3:2(d5/e e5/e f5/e) g5/q)");
  // Outer: three quarters in the time of two; the inner triplet counts as one quarter.
  std::vector<EntryTiming> t = CalcEntryTimings(m);
  // The end of the last entry shows whether rounding or the inner triplet shifted the total: three
  // quarters, 3072 EDU, must fit exactly into 2048.
  int end = t.back().position + t.back().actualDuration;
  EXPECT_EQ(end, 2048);
  // The writer drops the /q because the first entry, c5/q, already implies it. The text therefore
  // differs from the input, and the next check compares the music instead.
  EXPECT_EQ(FormatMeasureMusic(m), "3:2(c5/q 3:2(d5/e e5/e f5/e) g5/q)");
  EXPECT_EQ(ParseMeasureMusic(FormatMeasureMusic(m)), m);
}

// Two tuplets may start on the same entry (a tremolo's 2:1 inside a
// triplet): the entry holds both, the outermost first, and the inner one
// counts in the outer one's notes by its span, which may be as long as the
// outer one's (the first row) but not longer (MusicNotationErrors).
TEST(MusicNotationMeasure, TupletsThatStartOnTheSameEntryNest) {
  struct Row {
    const char* text;
    std::vector<Tuplet> first;  // the first entry's tuplets
    std::vector<int> positions;
    int end;
  };
  // Ratios multiply through the levels. In the second row d5 starts after one sixteenth of 256,
  // scaled by 1/2, 2/3 and 2/3, which is 56.9 and rounds down to 56. In the first row the inner
  // span, 2 * 512, equals the outer one.
  const std::vector<Row> rows = {
      {"3/e:2(2:2/e(c5/q d5/q) e5/e) f5/q.", {{3, 512, 2, 512}, {2, 1024, 2, 512}}, {0, 341, 682, 1024}, 2560},
      {"3/e:2(3:2(2:1(c5/s d5/s) e5/s f5/s) g5/e a5/e)", {{3, 512, 2, 512}, {3, 256, 2, 256}, {2, 256, 1, 256}},
       {0, 56, 113, 227, 341, 682}, 1024},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const MeasureMusic m = ParseMeasureMusic(row.text);
    EXPECT_EQ(m[0].tuplets, row.first);
    const std::vector<EntryTiming> t = CalcEntryTimings(m);
    ASSERT_EQ(t.size(), row.positions.size());
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].position, row.positions[i]) << i;
    EXPECT_EQ(t.back().position + t.back().actualDuration, row.end);
    EXPECT_EQ(FormatMeasureMusic(m), row.text);
  }
}

TEST(MusicNotationRoundTrip, FormatThenParseGivesTheSameMusic) {
  // These texts must already be in the writer's own spelling, with chords lowest first and a
  // single note's tie after its value, since the text itself is compared.
  const std::vector<std::string> texts = {
      "",
      "r/w",
      "g4/q a4/q. b4/e c5/h",
      "<c4 e4 g4>/h~ <c4 e4 g4>/h",
      "<c4~ e4 g4~>/q r/q r/h",
      "d5/h {f#4/q g4/q} 3:2(e5/e f#5/e g5/e) a5/q",
      "c4/h@100 c4/h@800",
      "bb3/q eb4/q c##5/q dbb5/q",
      "c4/q 3:2(d4/e {b3/q} e4/e f4/e) g4/h",
      "c4/1000 d4/3096",
      "c4@1000000/q <c4@800002 e4~@1000000 g4>/h f4@20000000/q~",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    MeasureMusic m = ParseMeasureMusic(text);
    EXPECT_EQ(FormatMeasureMusic(m), text);
    // A writer that merely picks another spelling fails the text check above but passes this one;
    // lost or changed music fails both.
    EXPECT_EQ(ParseMeasureMusic(FormatMeasureMusic(m)), m);
  }
}

TEST(MusicNotationLayer, MeasuresAreSeparatedByBars) {
  // Nothing between two bars is an empty measure that keeps its place, so r/h stays in the third
  // measure.
  std::vector<MeasureMusic> layer = ParseLayerMusic("c4/w | | r/h d4/h");
  ASSERT_EQ(layer.size(), 3u);
  EXPECT_EQ(layer[0].size(), 1u);
  EXPECT_TRUE(layer[1].empty());
  EXPECT_EQ(layer[2].size(), 2u);
  EXPECT_EQ(FormatLayerMusic(layer), "c4/w | | r/h d4/h");
  EXPECT_EQ(ParseLayerMusic(FormatLayerMusic(layer)), layer);
}

TEST(MusicNotationErrors, NameTheColumnAndTheProblem) {
  struct Row {
    const char* text;
    std::size_t column;
    const char* message;
  };
  // Columns count from 1 and point at the start of the faulty part, or one past the end when
  // something is missing there, as in column 19 for the unclosed tuplet. A tuplet with the wrong
  // sum is reported at its first digit: 3:2 needs 3 * 512 = 1536 and two eighths hold 1024.
  // Numbers too long for an int must still end in a NotationError.
  const std::vector<Row> rows = {
      {"c4/q h4/q", 6, "expected a pitch (a-g) or a rest (r), found 'h'"},
      {"c4/z", 4, "unknown note value 'z' (use w h q e s t x or EDU)"},
      {"c4 /q", 3, "expected '/' and a note value after the pitch, found ' '"},
      {"c/q", 2, "expected the octave after the pitch letter"},
      {"c#b4/q", 1, "mixed sharps and flats in one accidental"},
      {"c##########4/q", 1, "at most 9 sharps or flats"},
      {"cbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb4/q", 1, "at most 9 sharps or flats"},
      {"c12/q", 2, "octave out of range (-1 to 9)"},
      {"c-2/q", 2, "octave out of range (-1 to 9)"},
      {"c99999999999/q", 2, "octave out of range (-1 to 9)"},
      {"<c4 e4/q", 7, "expected a pitch (a-g) or a rest (r), found '/'"},
      {"<>/q", 1, "empty chord (write a rest as r)"},
      {"r/q~", 4, "a rest cannot be tied"},
      {"{c4/q}", 1, "voice 2 must follow the entry that launches it"},
      {"c4/h {}", 7, "empty voice 2"},
      {"c4/h {d4/q {e4/q}}", 12, "voice 2 cannot launch another voice 2"},
      {"3:2(c4/e d4/e)", 1, "tuplet 3:2 expects 1536 EDU of notes, holds 1024"},
      {"3:2(c4/e d4/e e4/e", 19, "missing ')'"},
      {"3(c4/e)", 2, "expected ':' in a tuplet such as 3:2(, found '('"},
      {"0:2(c4/e)", 1, "tuplet counts must be positive"},
      // Finale would read the longer inner one as the outer one.
      {"r/e 3/q:2/e(2:3/e(c5/q d5/q) e5/q f5/e)", 5,
       "tuplet 3:2 takes 1024 EDU, less than the tuplet 2:3 inside it that starts on the same entry (1536 EDU)"},
      {"c4/q)", 5, "unexpected ')'"},
      {"c4/q.... d4/q", 4, "at most three dots"},
      {"c4/0", 4, "a duration must be longer than 0 EDU"},
      {"c4/40000", 4, "a duration is 1 to 32767 EDU"},
      {"c4/99999999999", 4, "a duration is 1 to 32767 EDU"},
      {"40000:2(c4/e)", 1, "tuplet counts are at most 32767"},
      {"99999999999:2(c4/e)", 1, "expected a tuplet count"},
      {"c4/q@", 6, "expected hexadecimal entry flags after '@'"},
      {"c4/qx", 5, "unexpected 'x' after the entry"},
      {"<c4 d4 e4 f4 g4 a4 b4 c5 d5 e5 f5 g5 a5>/q", 1, "an entry holds at most 12 notes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      ParseMeasureMusic(row.text);
      ADD_FAILURE() << "no error";
    } catch (const NotationError& e) {
      EXPECT_EQ(e.Column(), row.column);
      EXPECT_EQ(e.Message(), row.message);
    }
  }
}

TEST(MusicNotationErrors, LayerErrorsNameTheMeasureAndColumnInTheWholeText) {
  try {
    ParseLayerMusic("c4/w | d4/w | e4/y");
    ADD_FAILURE() << "no error";
  } catch (const NotationError& e) {
    // The column counts through the bars from the start of the layer: y is the 4th character of
    // its measure but the 18th of the text.
    EXPECT_EQ(e.Column(), 18u);
    EXPECT_EQ(e.Message(), "measure 3: unknown note value 'y' (use w h q e s t x or EDU)");
  }
}

}  // namespace
}  // namespace scoredoc
