// Tools over measures and notes longer than an entry holds (an entry's
// notated duration is 16-bit: 32767 EDU, a little under eight whole notes),
// each from its menu item the way a user runs it: what the first Go writes
// fits its records, the document is saved and opens again as it was, Go
// pressed again leaves a document that does too, and undoing every step gives
// the document back.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "host/score_expression_wrap.h"
#include "menu_driver.h"
#include "named_options.h"
#include "saved_document.h"
#include "tools/common/playback_options.h"
#include "tools/dynamics/convert_score_expressions.h"
#include "tools/notes/fill_patterns.h"
#include "tools/notes/smart_split_point.h"

namespace {

namespace fs = finale_standin;

constexpr int kRhythmsPage = 2;
constexpr int kTrillsPage = 3;
constexpr int kExpressionsMorePage = 2;

// The notated and actual durations of a cell's entries.
std::vector<int32_t> Durations(int staff, int measure, int layer = 1) {
  std::vector<int32_t> durations;
  for (const EXENTRY& e : fs::GetCell(static_cast<int16_t>(staff), static_cast<int16_t>(measure),
                                      static_cast<int16_t>(layer - 1)))
    durations.push_back(e.duration);
  return durations;
}
int32_t Sum(const std::vector<int32_t>& values) { return std::accumulate(values.begin(), values.end(), int32_t{0}); }

// The positions of the measure's expressions, both position words read.
std::vector<int32_t> ExpressionPositions(int measure) {
  std::vector<int32_t> positions;
  EDTScoreExpressionWrap expression{};
  for (int inci = 0; expression.fxload(measure, inci); ++inci) positions.push_back(expression.getedu());
  return positions;
}

// The document saved as text and opened again: it reads back, and as it was.
void ExpectSavedAndOpenedAgain(const char* when) {
  SCOPED_TRACE(when);
  ExpectSavedAndReadBack(scoredoc::CaptureCurrentDocument(true));
}

struct Row {
  const char* what;
  const char* score;  // a score document
  std::u16string item;
  int firstMeasure, lastMeasure, firstSlot, lastSlot;
  std::function<void(TDActOpt&)> set;  // the options, over the dialog's defaults
  std::vector<const char16_t*> firstBoxes, secondBoxes;  // the program's message boxes each Go shows
  std::function<void()> check;  // what the first Go wrote
};

class LongMeasuresTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  void RunTwiceAndUndo(const Row& row) {
    SCOPED_TRACE(row.what);
    scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(row.score, "long.json"), "long.json");
    const scoredoc::ScoreDocument before = scoredoc::CaptureCurrentDocument(true);
    const size_t steps = fs::DoneUndoSteps();
    StartPluginIn(fs::Language::English);
    Select(row.firstMeasure, 0, row.lastMeasure, kEndOfMeasure, row.firstSlot, row.lastSlot);
    ASSERT_TRUE(ChooseMenuItem(row.item));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    row.set(*dialog);
    for (const char16_t* button : row.firstBoxes) AnswerBox(button);
    ClickButton(*dialog, u"Go");
    win_standin::Advance(kRunTime);
    row.check();
    ExpectSavedAndOpenedAgain("after the first Go");
    for (const char16_t* button : row.secondBoxes) AnswerBox(button);
    ClickButton(*dialog, u"Go");
    win_standin::Advance(kRunTime);
    ExpectSavedAndOpenedAgain("after the second Go");
    StopPluginAndDialogs();
    EXPECT_GT(fs::DoneUndoSteps(), steps);
    while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
    EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), before) << "every step undone";
  }
  // Long enough for a run that goes on with the timer.
  static constexpr uint32_t kRunTime = 3000;
};

// An empty measure the notes cross into gets hidden rests that fill it: one
// when an entry holds the measure (4/4, and 32767 EDU), else as many double
// whole rests as it takes, the smallest values first. Each of the 4396 rests
// of a 6000/6000edu measure is a value a record holds.
TEST_F(LongMeasuresTest, CrossStaffFillsALongEmptyMeasureWithRestsThatFitTheirRecords) {
  RunTwiceAndUndo(
      {"Cross-Staff, its defaults",
       R"({"measures": [{"time": "32/4"}, {"time": "6000/6000edu"}, {"time": "32767/1edu"}, {}],
           "staves": [{"staff": 1, "name": "Right"}, {"staff": 2, "name": "Left", "clef": "bass"}],
           "music": [{"staff": 1, "measures": "e5/q | e5/q | e5/q | e5/q"}]})",
       u"QD Cr&oss-Staff...", 1, 4, 1, 1, [](TDActOpt&) {}, {}, {},
       [] {
         EXPECT_EQ(Durations(2, 1), std::vector<int32_t>(4, 8192));
         const std::vector<int32_t> long2 = Durations(2, 2);
         ASSERT_EQ(long2.size(), 4396u);
         EXPECT_EQ(Sum(long2), 36000000);
         EXPECT_EQ(std::vector<int32_t>(long2.begin(), long2.begin() + 3), (std::vector<int32_t>{256, 4096, 8192}));
         EXPECT_EQ(Durations(2, 3), std::vector<int32_t>{32767}) << "an entry holds it: one rest";
         EXPECT_EQ(testkit::MusicOf(2, 4), "r/w@8000");
         for (const EXENTRY& rest : fs::GetCell(2, 2, 0)) {
           ASSERT_EQ(+rest.actualDuration, +rest.duration);
           ASSERT_EQ(rest.flags & (kEntryHasNotes | kEntryHidden), kEntryHidden) << "a hidden rest";
         }
       }});
}

// A pattern digit of 9 units of 4096 EDU lasts 36864 EDU: written as double
// whole notes tied one to the next, the last holding what is left, then the
// unit's whole note.
TEST_F(LongMeasuresTest, FillWritesAPatternNoteLongerThanAnEntryAsTiedNotes) {
  RunTwiceAndUndo(
      {"Fill, Rhythms page",
       R"({"measures": [{"time": "40/4"}, {"time": "40/4"}],
           "staves": [{"staff": 1, "name": "Right"}],
           "music": [{"staff": 1, "measures": "c5/q"}]})",
       u"QD &Fill...", 1, 2, 1, 1,
       [](TDActOpt& d) {
         ShowPage(d, kRhythmsPage);
         SetText(d, RowField(FillPatternOptionRows(), "initialOrder"), u"1");
         SetCheck(d, RowField(FillPatternOptionRows(), "rotate"), false);
         SetText(d, RowField(FillPatternOptionRows(), "labelFont"), u"");
         SetText(d, RowField(FillPatternOptionRows(), "unit"), u"4096");
         SetText(d, RowField(FillPatternOptionRows(), "pattern1"), u"9,1");
       },
       {u"OkBtn"},
       {u"OkBtn"},  // the measure is no model of one entry any more
       [] {
         EXPECT_EQ(testkit::MusicOf(1, 1),
                   "c5/8192~ c5@20000000/8192~ c5@20000000/8192~ c5@20000000/8192~ c5@20000000/w c5/w");
       }});
}

// Trills held for half their length before they start: the held note of a
// trill over twenty 4/4 measures lasts ten of them, and goes on tied from
// measure to measure; in a 64/4 measure it is cut into tied double whole
// notes. Every playback note fits its measure.
TEST_F(LongMeasuresTest, PlaybackCarriesALongHeldTrillNoteOverBarlinesAndCutsItIntoEntries) {
  const auto trills = [](TDActOpt& d) {
    ShowPage(d, kTrillsPage);
    SetCheck(d, RowField(PlaybackOptionRows(), "trills"), true);
    SetText(d, RowField(PlaybackOptionRows(), "trillStart"), u"50");
  };
  std::string twenty = R"({"measures": [)";
  for (int m = 1; m <= 20; ++m) twenty += m == 1 ? "{}" : ", {}";
  twenty += R"(], "staves": [{"staff": 1, "name": "Flute"}], "music": [{"staff": 1, "measures": ")";
  for (int m = 1; m <= 20; ++m) twenty += m == 1 ? "c5/w" : " | c5/w";
  twenty += R"("}], "smartShapes": [{"number": 1, "type": 14, "start": {"staff": 1, "measure": 1, "entry": 1},
              "end": {"staff": 1, "measure": 20, "entry": 20}, "flags2": "0x4000"}]})";
  RunTwiceAndUndo({"a trill line over twenty measures", twenty.c_str(), u"QD Play&back...", 1, 20, 1, 1, trills, {},
                   {u"YesBtn"},  // the second Go replaces the first one's playback notes
                   [] {
                     EXPECT_EQ(Durations(1, 1, 4), std::vector<int32_t>{4096});
                     for (int m = 2; m <= 9; ++m) {
                       SCOPED_TRACE(m);
                       EXPECT_EQ(testkit::MusicOf(1, m, 4), "d5@a0200000/w~@8000") << "tied from and on";
                     }
                     for (int m = 10; m <= 19; ++m) EXPECT_EQ(Sum(Durations(1, m, 4)), 4096) << m;
                   }});
  RunTwiceAndUndo({"a trill line over a 64/4 measure",
                   R"({"measures": [{"time": "64/4"}], "staves": [{"staff": 1, "name": "Flute"}],
                       "music": [{"staff": 1, "measures": "c5/32767 d5/32767 e5/2"}],
                       "smartShapes": [{"number": 1, "type": 14, "start": {"staff": 1, "measure": 1, "entry": 1},
                                        "end": {"staff": 1, "measure": 1, "entry": 3}, "flags2": "0x4000"}]})",
                   u"QD Play&back...", 1, 1, 1, 1, trills, {}, {u"YesBtn"}, [] {
                     const std::vector<int32_t> layer4 = Durations(1, 1, 4);
                     ASSERT_GE(layer4.size(), 5u);
                     EXPECT_EQ(std::vector<int32_t>(layer4.begin(), layer4.begin() + 4),
                               std::vector<int32_t>(4, 8192))
                         << "32767 / 2 held, as double whole notes";
                     EXPECT_EQ(Sum(layer4), 65536);
                   }});
}

// A note past 65535 EDU gets its name there: the expression's position keeps
// its upper word.
TEST_F(LongMeasuresTest, AddPitchNamesNamesANoteFarIntoALongMeasureWhereItStands) {
  RunTwiceAndUndo({"Add Pitch Names, its defaults",
                   R"({"measures": [{"time": "80/4"}], "staves": [{"staff": 1, "name": "Flute"}],
                       "music": [{"staff": 1, "measures": "c5/q r/32767 r/31745 d5/q e5/q"}]})",
                   u"QD Add Pitch Names...", 1, 1, 1, 1, [](TDActOpt&) {}, {}, {},
                   [] { EXPECT_EQ(ExpressionPositions(1), (std::vector<int32_t>{0, 65536, 66560})); }});
}

// Positions multiplied by 3 pass 65535 EDU in a 96/4 measure.
TEST_F(LongMeasuresTest, ExpressionsMultiplyPositionsPastSixteenBits) {
  RunTwiceAndUndo({"Expressions, More page",
                   R"({"measures": [{"time": "96/4"}], "staves": [{"staff": 1, "name": "Flute"}],
                       "textExpressions": [{"number": 1, "text": "dolce", "font": "Times New Roman", "size": 12}],
                       "expressions": [{"measure": 1, "position": 30000, "staff": 1, "definition": 1}],
                       "music": [{"staff": 1, "measures": "c5/q"}]})",
                   u"QD E&xpressions...", 1, 1, 1, 1,
                   [](TDActOpt& d) {
                     ShowPage(d, kExpressionsMorePage);
                     SetText(d, RowField(ExpressionsOptionRows(), "factor"), u"3");
                   },
                   {}, {}, [] { EXPECT_EQ(ExpressionPositions(1), std::vector<int32_t>{90000}); }});
}

// The right hand's low E moves down; the note that launches voice 2 and the
// off-beat quarter after it would together make 32768 EDU, which no entry
// holds: the note keeps its length.
TEST_F(LongMeasuresTest, SmartSplitPointKeepsANoteAnEntryHolds) {
  RunTwiceAndUndo(
      {"Smart Split Point, expanding voice 1",
       R"({"measures": [{"time": "33/4"}],
           "staves": [{"staff": 1, "name": "Right"}, {"staff": 2, "name": "Left", "clef": "bass"}],
           "music": [{"staff": 1, "measures": "e3/e c5/31744 {e5/15872 f5/15872} g5/q d5/e"},
                     {"staff": 2, "measures": "c3/31744 c3/h"}]})",
       u"QD &Smart Split Point...", 1, 1, 1, 2,
       [](TDActOpt& d) { SetCheck(d, RowField(SmartSplitPointOptionRows(), "expandV1"), true); }, {}, {},
       [] { EXPECT_EQ(testkit::MusicOf(1, 1), "r/e c5/31744 {e5/15872 f5/15872} g5/q d5/e"); }});
}

}  // namespace
