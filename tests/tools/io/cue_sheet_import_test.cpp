// Cue-sheet import (the "Auricle" page of utility 59) through Engine: the
// header, time signatures, tempo marks, times, visuals, hits and streamers,
// and the lines and fields that are left alone.
#include "tools/io/cue_sheet_import.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <tuple>
#include <vector>

#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "import_fixture.h"
#include "tools/io/import_command.h"
#include "model/smart_shape_records.h"

namespace {

// Runs cue sheets given as text through the import and compares what then stands in the score.
// Import builds a new document, writes the text to a file, sets the options and runs the command.
// PlacedIn, TimeOf, Enclosed and Shapes then read the document back. Options set on run_ before
// Import stay in force unless Import sets them itself. Positions and beat lengths are in EDU, 1024
// to a quarter note.
constexpr int kCuePage = 1;

using Placed = std::tuple<std::string, int, int>;  // text, position, vertical offset

// Adds to the import fixture the steps of a cue-sheet run and the readers for its results. The
// readers go to the document itself, so they must be called after Import, and each new Import
// replaces what they see.
class CueSheetTest : public ImportTest {
 protected:
  // Imports `text` into a document of `measures` measures of `time` on one staff.
  void Import(const std::string& text, bool improved, int measures = 6, const char* time = "4/4") {
    // A fresh document each time, so a loop may import repeatedly without one round's marks or
    // time signatures showing up in the next.
    testkit::ScoreBuilder().Measures(measures, time).Staff("Cues").Build();
    ASSERT_TRUE(SetRows(run_.OptionValues, ImportOptionRows(),
                        {{"cue file name", Write("cue.txt", std::vector<uint8_t>(text.begin(), text.end()))},
                         {"improved style", improved ? 1 : 0}}));
    Run(kCuePage, 1, measures, 1, 1);
  }
  static std::vector<Placed> PlacedIn(int measure) {
    // The import may have added text definitions, so they are loaded again before each expression
    // is matched to its text by definition number. An expression without a matching definition
    // shows up as "?".
    TE->Load();
    std::vector<Placed> out;
    for (const EDTScoreExpression2009& e : Expressions(measure)) {
      std::string text = "?";
      for (int i = 0; i < TE->Count(); ++i)
        if (TE->Get(i)->number == e.definition) text = TE->Get(i)->Text();
      out.emplace_back(text, e.position, e.vOffset);
    }
    return out;
  }
  // Looks for an exact match of the whole text, padding included. An unknown text gives false, so
  // a true result also proves that the text exists.
  static bool Enclosed(const std::string& text) {
    TE->Load();
    for (int i = 0; i < TE->Count(); ++i)
      if (TE->Get(i)->Text() == text) return (TE->Get(i)->Flags() & 0x800) != 0;
    return false;
  }
  // Returns the number of beats and the length of one beat in EDU: 3/4 is {3, 1024} and 6/8 is {6,
  // 512}.
  static std::pair<int, int> TimeOf(int measure) {
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(measure), spec);
    return {spec.beats, spec.beatDuration};
  }
  static int Shapes() {
    // The loop has no step of its own: fx_nextsmartshape moves `number` on to the shape it found
    // and returns false after the last one.
    int count = 0;
    EDTSmartShapeNative record{};
    for (int number = 0; fx_nextsmartshape(number, record);) ++count;
    return count;
  }
};

TEST(CueSheetLines, SplitIntoAtMostTenFields) {
  // Each row names one rule of the splitting. Breaks in a row count once, but a break at the very
  // start still yields a line with one empty field. Fields after the tenth are dropped, not joined
  // to it.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::vector<std::string>> lines;
  } rows[] = {
      {"runs of line ends make one break", "a,b\r\n\r\nc", {{"a", "b"}, {"c"}}},
      {"a leading break is an empty first line", "\nx,y", {{""}, {"x", "y"}}},
      {"empty fields", ",,", {{"", "", ""}}},
      {"beyond the tenth", "1,2,3,4,5,6,7,8,9,10,11,12", {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}},
      {"bytes above 127 are text", "D\xE9j\xE0 vu,x", {{"D\xE9j\xE0 vu", "x"}}},
      {"a long field is cut", std::string(300, 'a'), {{std::string(kMaxCueField, 'a')}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SplitCueSheet(row.text), row.lines);
  }
}

TEST_F(CueSheetTest, HeaderLinesArePaddedEnclosedAndStandAtMeasureOne) {
  Import("Cue: 1M1,Project: Test,2024-01-01\r\n", true);
  // The "Cue: " and "Project: " labels are cut off and the project comes before the cue. The first
  // text has 14 characters and gets two blanks to match the 16 of the date line.
  EXPECT_EQ(PlacedIn(1), (std::vector<Placed>{{"File: Test 1M1  ", 0, 122}, {"Date: 2024-01-01", 0, 66}}));
  EXPECT_TRUE(Enclosed("File: Test 1M1  "));
  EXPECT_TRUE(Enclosed("Date: 2024-01-01"));
  EXPECT_TRUE(HasExpressionsFlag(1));
  ASSERT_FALSE(finale_standin::UndoSteps().empty());
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Import");
}

TEST_F(CueSheetTest, TimeSignaturesOfMeasureLines) {
  // The beat length is 4096 divided by the lower number, so 8 gives 512 and 2 gives 2048. A field
  // with a part that is missing, zero, out of range or no usable note value changes nothing, and
  // the measure keeps its 4/4.
  const struct {
    const char* field;
    std::pair<int, int> time;
  } rows[] = {
      {"3|4", {3, 1024}}, {"6|8", {6, 512}}, {"-|4", {4, 1024}}, {"3|-", {4, 1024}}, {"3|0", {4, 1024}},
      {"3|6", {4, 1024}}, {"3|128", {4, 1024}}, {"0|4", {4, 1024}}, {"100|4", {4, 1024}}, {"2|2", {2, 2048}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    // The second field is the measure and the fourth the time signature. The "x" in the third is
    // not a number; the tempo test covers what a number there does.
    Import(std::string("Cue: a,Project: b,c\r\n-,5,x,") + row.field + "\r\n", true);
    EXPECT_EQ(TimeOf(5), row.time);
  }
}

TEST_F(CueSheetTest, TempoMarksAndTimesOfMeasureLines) {
  // After the measure and time signature, field 6 is the tempo, 7 the clock time, 8 the elapsed
  // time, 9 the visual and 10 the streamer text. 120.5 followed by 120 counts as no change,
  // because tempos are compared and shown without decimals.
  const std::string sheet =
      "Cue: a,Project: b,c\r\n"
      "-,1,-,4|4,,120.5,01:00:00:00,0.0,Intro,Str\r\n"
      "-,2,-,-,,120,01:00:02:00,12.3456,,5-FLTR\r\n"
      "-,3,Tacet,-,,96,01:00:04:00,14.5\r\n"
      "-,4,7,3|4,,60,01:00:05:00,16.0,Visual four,Str4\r\n";
  // Classic style: every new tempo placed, times italic at option 5.
  Import(sheet, false);
  // Elapsed times are cut to two decimals, not rounded: 12.3456 gives 12.34.
  EXPECT_EQ(PlacedIn(2), (std::vector<Placed>{{"01:00:02:00", 0, -176}, {"12.34", 0, -120}}));
  EXPECT_EQ(PlacedIn(3), (std::vector<Placed>{{"MM 96", 0, 169}, {"01:00:04:00", 0, -176}, {"14.5", 0, -120}}));
  // Field 3 a number: the time signature, no tempo, times or streamer text;
  // the visual is off by default.
  EXPECT_TRUE(PlacedIn(4).empty());
  EXPECT_EQ(TimeOf(4), (std::pair<int, int>{3, 1024}));
  const std::vector<Placed> first = PlacedIn(1);
  // The first two texts of measure 1 are the header. The size is asserted because the iterators
  // below skip them.
  ASSERT_GE(first.size(), 5u);
  EXPECT_EQ(std::vector<Placed>(first.begin() + 2, first.end()),
            (std::vector<Placed>{{"MM 120", 0, 169}, {"01:00:00:00", 0, -176}, {"0.0", 0, -120}, {"Str", 0, 248}}));

  // Improved style: one tempo mark at measure 1, "Start: " enclosed there,
  // elapsed times without decimals or leading zeros (an empty text shows as
  // a blank), streamer texts held for hits.
  Import(sheet, true);
  const std::vector<Placed> improved = PlacedIn(1);
  ASSERT_GE(improved.size(), 4u);
  EXPECT_EQ(std::vector<Placed>(improved.begin() + 2, improved.end()),
            (std::vector<Placed>{{"MM 120", 0, 169}, {"Start: 01:00:00:00", 0, 10}, {" ", 0, -120}}));
  EXPECT_TRUE(Enclosed("Start: 01:00:00:00"));
  EXPECT_EQ(PlacedIn(2), (std::vector<Placed>{{"01:00:02:00", 0, -176}, {"12", 0, -120}}));
  // Measure 3 has a new tempo, 96, but the improved style puts no mark there. The elapsed time
  // 14.5 is cut to 14.
  EXPECT_EQ(PlacedIn(3), (std::vector<Placed>{{"01:00:04:00", 0, -176}, {"14", 0, -120}}));
}

TEST_F(CueSheetTest, HitsStandAtTheirBeatWithTheirStreamers) {
  const std::string sheet =
      "Cue: a,Project: b,c\r\n"
      "-,1,-,-,,100,,,,\r\n"
      "HIT,2,3,00:01:23.45,,Door,slam\r\n"
      "HIT,3,1,00:02:00.00,,Bell,-\r\n"
      "HIT,1,2,00:00:01.00,,First,x\r\n";
  // Set before Import, which changes only the file name and the style.
  ASSERT_TRUE(SetRows(run_.OptionValues, ImportOptionRows(), {{"streamer length", 4096}}));
  Import(sheet, false);
  // Beat 3 in 4/4 lies 2 * 1024 = 2048 EDU in. The tempo of 100 comes from the measure line
  // before, and the time loses its hours. "slam" is padded to the 16 characters of the line above
  // it.
  EXPECT_EQ(PlacedIn(2), (std::vector<Placed>{{" 01:23.45 MM 100", 2048, 160},
                                              {" slam           ", 2048, 104},
                                              {" Door ", 2048, 27}}));
  EXPECT_TRUE(Enclosed(" Door "));
  EXPECT_EQ(PlacedIn(3).size(), 3u) << "a hit whose note is \"-\" gets its texts";
  EXPECT_EQ(Shapes(), 2) << "one streamer of two lines, only for the hit in measure 2";
  EDTSmartShapeNative shape{};
  int number = 0;
  ASSERT_TRUE(fx_nextsmartshape(number, shape));
  const int type = shape.type;
  const int startMeasure = shape.start.endPoint.measure;
  const int startPosition = shape.start.endPoint.position;
  const int endMeasure = shape.end.endPoint.measure;
  const int endPosition = shape.end.endPoint.position;
  EXPECT_EQ(type, kShapeCustomLine);
  EXPECT_EQ(startMeasure, 1);
  // The streamer ends on the hit and starts 4096 EDU earlier. That is one whole 4/4 measure back,
  // so it starts at the same 2048 in measure 1.
  EXPECT_EQ(startPosition, 4096 - 2048);
  EXPECT_EQ(endMeasure, 2);
  EXPECT_EQ(endPosition, 2048);
  // A hit in measure 1 places nothing there beyond the header and the tempo.
  for (const Placed& placed : PlacedIn(1)) EXPECT_NE(std::get<0>(placed), " First ");
}

TEST_F(CueSheetTest, HitsInSixEightUseTheMeasuresBeats) {
  const std::string sheet =
      "Cue: a,Project: b,c\r\n"
      "HIT,2,4,00:00:01.00,,Four,-\r\n"
      "HIT,3,7,00:00:02.00,,Seven,-\r\n"
      "HIT,4,0,00:00:03.00,,Zero,-\r\n";
  Import(sheet, false, 4, "6/8");
  // A hit has three texts, its own being the last. The size is asserted before that third one is
  // read.
  ASSERT_EQ(PlacedIn(2).size(), 3u);
  // Beats are eighths here, so beat 4 lies three of them, 1536 EDU, into the measure.
  EXPECT_EQ(std::get<1>(PlacedIn(2)[2]), 3 * 512);
  EXPECT_TRUE(PlacedIn(3).empty()) << "beat 7 lies beyond a 6/8 measure";
  ASSERT_EQ(PlacedIn(4).size(), 3u);
  EXPECT_EQ(std::get<1>(PlacedIn(4)[2]), 0) << "a beat below 1 counts as 1";
}

// Beat 70 of an 80/4 measure lies 70656 EDU in, past what the expression's
// position word holds: its texts keep the upper word.
TEST_F(CueSheetTest, AHitFarIntoALongMeasureStandsAtItsBeat) {
  Import("Cue: a,Project: b,c\r\nHIT,2,70,00:00:01.00,,Far,-\r\n", false, 2, "80/4");
  const std::vector<EDTScoreExpression2009> placed = Expressions(2);
  // Without this check an import that placed nothing would pass, as the loop would have nothing to
  // compare.
  ASSERT_EQ(placed.size(), 3u);
  // 69 * 1024 is 70656, or 65536 + 5120. The position word alone would put the texts at 5120, so
  // the upper word has to be joined to it.
  for (const EDTScoreExpression2009& e : placed) EXPECT_EQ(ExpressionPosition(e), 69 * 1024);
}

TEST_F(CueSheetTest, TextsAboveByte127StayWhole) {
  Import("Cue: D\xE9j\xE0 vu,Project: b,c\r\nHIT,2,1,00:00:01.00,,D\xE9j\xE0 vu,-\r\n", false);
  // This text is longer than "Date: c" and gets no blanks: padding goes to the shorter line of the
  // pair.
  EXPECT_EQ(std::get<0>(PlacedIn(1)[0]), "File: b D\xE9j\xE0 vu");
  EXPECT_EQ(std::get<0>(PlacedIn(2)[2]), " D\xE9j\xE0 vu ");
}

TEST_F(CueSheetTest, MeasuresOutsideTheDocumentAreSkipped) {
  Import("Cue: a,Project: b,c\r\n-,9,-,3|4,,90,x,y,,z\r\n-,-2,-,3|4,,90,x,y,,z\r\nHIT,12,1,00:00:01.00,,Far,s\r\n",
         false, 4);
  // Neither the measure past the end nor the negative one may have its 3/4 land on a real measure.
  for (int m = 1; m <= 4; ++m) EXPECT_EQ(TimeOf(m), (std::pair<int, int>{4, 1024}));
  EXPECT_EQ(Shapes(), 0);
  EDTMeasureSpec2014 spec{};
  // The import must not add measures to reach the one a line names.
  EXPECT_FALSE(fx_loadmeasurespec(9, spec));
}

TEST_F(CueSheetTest, MissingOrUnnamedFileChangesNothing) {
  const struct {
    const char* name;
    std::string path;
    const char16_t* message;
  } rows[] = {
      {"no name", "", u"No file specified."},
      {"missing", (folder_ / "none.txt").string(), u"Error opening this file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Built here and not through Import, which would write a file and set its path.
    testkit::ScoreBuilder().Measures(2).Staff("Cues").Build();
    ASSERT_TRUE(SetRows(run_.OptionValues, ImportOptionRows(), {{"cue file name", row.path}}));
    boxes_.clear();
    // Queued before Run, because the message box blocks the run until it is answered.
    AnswerBox(u"OkBtn");
    Run(kCuePage, 1, 2, 1, 1);
    EXPECT_EQ(boxes_, std::vector<std::u16string>{row.message});
    EXPECT_TRUE(PlacedIn(1).empty());
  }
}

}  // namespace
