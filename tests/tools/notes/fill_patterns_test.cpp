// Fill with rhythmic patterns: the permutations and their rotations, the
// rhythm text, and writing it from the model entry, with labels, repeats,
// notes cut at the barlines, slurs at the repeats, and what is refused
// before anything is written.
#include "tools/notes/fill_patterns.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "menu_driver.h"

namespace {

using testkit::MusicOf;

// The number of the page within the dialog; the direct runs set it as the mode, and the menu test
// opens that page.
constexpr int kRhythmsPage = 2;
// Patterns 1 to 6 joined without a separator. Each digit is one note and its length in units, and
// t marks a tie, so "3,1" and "1,3" become "3,11,3", four notes. The digits add up to 24 units,
// which at 512 a unit is 12288, or three measures of 4/4.
const std::string kDefaultBody = "3,11,32,2t1,2,1tt1,1,2tt2,1,1t";

// The two dialog pages are checked by utility and field number, so a caption that moved to another
// field fails even if its text is right.
TEST(FillPatternsCaptionsTest, GermanCaptionsOfThePatternPagesAndTheSlursDialog) {
  struct Row {
    int utility, field;
    std::u16string german;
  } rows[] = {
      {kUtilityFill, 6,
       u"/Rhythmen/Diese Funktion f\u00FCllt mit rhythmischen Patterns, die auf dem\n"
       u"n\u00E4" u"chsten Registerblatt definiert werden. Der erste Takt muss einen Eintrag\n"
       u"enthalten, der entsprechend den Rhythmen vervielf\u00E4ltigt wird.\nMit Rhythmus f\u00FCllen?"},
      {kUtilityFill, 7, u"Alle Permutationen angeben?"},
      {kUtilityFill, 8, u"Erste Reihenfolge der Patterns"},
      {kUtilityFill, 9, u"Max. Anzahl der Permutationen?"},
      {kUtilityFill, 10, u"Liste der Permutationen (kommagetrennt)"},
      {kUtilityFill, 11, u"Jede Permutation rotieren, um Variationen zu erzeugen?"},
      {kUtilityFill, 12, u"Anzahl der Rotationen:"},
      {kUtilityFill, 13, u"Musik um wieviele Grundeinheiten rotieren?"},
      {kUtilityFill, 14, u"Schriftart f\u00FCr Beschriftungen (leer=keine)"},
      {kUtilityFill, 15, u"Schriftgr\u00F6\u00DF" u"e"},
      {kUtilityFill, 16, u"Position"},
      {kUtilityFill, 17, u"/Definitionen/Bitte definieren Sie die Patterns hier.\n\n\nEVPU-Wert der rhythmischen Grundeinheit?"},
      {kUtilityFill, 18, u"Pattern 1:"},
      {kUtilityFill, 26, u"Pattern 9:"},
      {kUtilitySlursPage, 0,
       u"/Definitionen/Bestimmen Sie hier die Verwendung von B\u00F6gen.\n\n\n"
       u"Intell. B\u00F6gen statt Halteb\u00F6gen bei Wdh.-Zchn. verwenden?"},
      {kUtilitySlursPage, 1, u"L\u00E4nge des Bogens nach links"},
      {kUtilitySlursPage, 2, u"Vertikale Position des Bogens nach links"},
      {kUtilitySlursPage, 3, u"L\u00E4nge des Bogens nach rechts"},
      {kUtilitySlursPage, 4, u"Vertikale Position des Bogens nach rechts"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.utility << " field " << row.field);
    EXPECT_EQ(std::u16string(Dialog[static_cast<size_t>(row.utility)][static_cast<size_t>(row.field)].CaptionDE),
              row.german);
  }
  // The pattern captions start at field 18, so k = 8 is field 26 and reads "Pattern 9:". The
  // number is built as one character from '1' + k, which works for up to nine patterns.
  for (int k = 0; k < kFillPatterns; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(std::u16string(Dialog[kUtilityFill][static_cast<size_t>(18 + k)].CaptionDE),
              u"Pattern " + std::u16string(1, static_cast<char16_t>(u'1' + k)) + u":");
  }
}

// Units are taken from the front and put at the end. Turning "r2,2" by 3 moves the rest r2 whole
// and cuts one unit off the next note: the remaining 1 gets a t in front, and the moved 1 a t
// behind, giving "t,1r21t". Turning by the full length, 4 units for "3,1", gives the text back,
// and a text without digits stays as it is.
TEST(FillPatternsTest, RotationsMoveNotesToTheEndAndSplitWhatTheyCut) {
  struct Row {
    std::string body;
    int units;
    std::string rotated;
  } rows[] = {
      {"3,1", 0, "3,1"},
      {"3,1", 1, "t2,11t"},
      {"3,1", 3, ",13"},
      {"3,1", 4, "3,1"},
      {"t1,2,1t", 2, "t,1,1tt11t"},
      {"r2,2", 3, "t,1r21t"},
      {"", 5, ""},
      {"t,r", 2, "t,r"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body + " by " + std::to_string(row.units));
    EXPECT_EQ(RotateRhythm(row.body, row.units), row.rotated);
  }
  // A long body keeps every character however far it turns.
  std::string longBody;
  // 150 notes of one unit make 300 characters. Turning by 1 moves a whole note, so its digit goes
  // to the end while its comma stays at the front.
  for (int k = 0; k < 150; ++k) longBody += "1,";
  EXPECT_EQ(RotateRhythm(longBody, 1), longBody.substr(1) + "1");
  // Whole notes are moved and none is cut, so no t is added and the length cannot change.
  EXPECT_EQ(RotateRhythm(longBody, 149).size(), longBody.size());
}

// The result is a label in brackets, then the body, and with rotation a braced section for the
// body and for each rotated copy. The default options give three copies, turned by 1, 2 and 3
// units. The leading 3 becomes t2, then t1, and is gone in the last one, where it stands whole at
// the end.
TEST(FillPatternsTest, APermutationGivesItsLabelBodyAndRotatedCopies) {
  FillPatternOptions o;
  std::string rhythm;
  ASSERT_TRUE(HandlePermutation("123456", rhythm, 6, o));
  EXPECT_EQ(rhythm, "[123456]{" + kDefaultBody + "}{t2,11,32,2t1,2,1tt1,1,2tt2,1,1t1t}{t1,11,32,2t1,2,1tt1,1,2tt2,1,1t2t}{" +
                        ",11,32,2t1,2,1tt1,1,2tt2,1,1t3}");
  // Without rotation the braces are left out too, as there is no section to repeat.
  o.rotate = false;
  rhythm.clear();
  ASSERT_TRUE(HandlePermutation("21", rhythm, 0, o));
  EXPECT_EQ(rhythm, "[21]1,33,1");
  struct Row {
    const char* permutation;
    // How many characters of the permutation to use; 0 takes them all. A permutation of n digits
    // must hold each of 1 to n once, so "13" fails for want of a 2, "1123" for its double 1, and
    // ten digits are too many.
    int n;
    bool valid;
  } rows[] = {{"13", 0, false}, {"1123", 0, false}, {"", 0, false}, {"1234567890", 0, false},
              {"213", 2, true}, {"1", 0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.permutation);
    // Starts with some text, so the check can tell an append that did not happen from one that
    // did.
    std::string text = "x";
    EXPECT_EQ(HandlePermutation(row.permutation, text, row.n, o), row.valid);
    EXPECT_EQ(text == "x", !row.valid) << "an invalid one appends nothing";
  }
  rhythm.clear();
  HandlePermutation("213", rhythm, 2, o);
  EXPECT_EQ(rhythm, "[213]1,33,1") << "n characters of it name the patterns";
}

// The initial number need not be a permutation itself: 112 starts with 123, the next one of three
// digits. The number of digits sets the length, so 700000, which is above 654321, finds nothing.
// When fewer are left than asked for, the list is just shorter: 123 has six, although ten were
// allowed.
TEST(FillPatternsTest, PermutationsAreEnumeratedInOrderFromTheInitialOne) {
  struct Row {
    int64_t initial;
    int most;
    std::vector<std::string> found;
  } rows[] = {
      {123456, 1, {"123456"}},
      {123, 10, {"123", "132", "213", "231", "312", "321"}},
      {132, 2, {"132", "213"}},
      {112, 2, {"123", "132"}},
      {700000, 5, {}},
      {1234567890, 1, {}},  // ten digits: no permutation of 1..10 can be written
      {987654321, 3, {"987654321"}},
      {1, 4, {"1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.initial);
    EXPECT_EQ(PermutationsFrom(row.initial, row.most), row.found);
  }
  // Nine digits go straight from one permutation to the next.
  const auto start = std::chrono::steady_clock::now();
  // Nine digits have 362880 permutations, so the full number asked for must be found. The last of
  // them begins with 3, so trying every integer on the way would take more than 180 million steps;
  // the time limit below rules that out.
  EXPECT_EQ(PermutationsFrom(123456789, 100000).size(), 100000u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// The result is rounded up: "4,4" is 8 units of 512, or 4096, which needs two measures of 3072. An
// opening brace starts a new measure, so a trailing one adds a measure too. Digits in the label do
// not count, which is why "[99]1" needs one measure, and an empty rhythm still takes one.
TEST(FillPatternsTest, MeasuresTheRhythmFills) {
  struct Row {
    std::string rhythm;
    int unit;
    int32_t length;
    int measures;
  } rows[] = {
      {"[123456]{" + kDefaultBody + "}", 512, 4096, 3},
      {"[1]4,4", 512, 3072, 2},
      {"[1]{4,4t}{4,4t}", 512, 4096, 2},
      {"[1]4,4{", 512, 4096, 2},
      {"[99]1", 512, 4096, 1},
      {"", 512, 4096, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rhythm);
    EXPECT_EQ(MeasuresOfRhythm(row.rhythm, row.unit, row.length), row.measures);
  }
}

// Fills a real score from the model entry in measure 1. Tests whose run succeeds prepare an answer
// first, since a box with the number of permutations opens at the end.
class FillPatternsRunTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Runs the "Rhythms" page on measure 1 of staff 1 with the defaults and
  // `texts` / `values` over them.
  int Run(RowValues values, const RowValues& texts = {}) {
    // The slur settings belong to a dialog of their own and are kept apart from the page's values,
    // so they are filled separately before each run.
    EXPECT_TRUE(SetRows(run_.ExtraValues[0], FillSlurOptionRows(),
                        {{"slursAtRepeats", 1}, {"leftLength", 40}, {"leftVertical", -11}, {"rightLength", 60},
                         {"rightVertical", -11}}));
    // Appended so that one list goes to RunTool; the parameter is taken by value because it is
    // extended here.
    values.insert(values.end(), texts.begin(), texts.end());
    run_.Mode = kRhythmsPage;
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    return RunTool(run_, FillPatternOptionRows(), values);
  }
  // Keeps the two repeat bits of the measure's flags. As the tests below show, 0x0008 stands on
  // the first measure of a section and 0x0004 on the last, so a section of one measure has both,
  // 0x000C.
  static uint16_t RepeatFlags(int measure) {
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(measure), spec);
    return spec.flags & 0x000C;
  }
};

TEST_F(FillPatternsRunTest, DefaultsWriteTheLabelledPermutationAndItsRotationsInRepeats) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q").Build();
  boxes_.clear();
  AnswerBox(u"OkBtn");
  ASSERT_EQ(Run({}), 1);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Number of permutations created: 1"});
  // The body and its three rotations are four sections of three measures each, so eleven measures
  // were added to the one that was there.
  EXPECT_EQ(finale_standin::MeasureCount(), 12);
  // The start of the default body, 3, 1, 1 and 3 units of an eighth: eight units, exactly one
  // measure.
  EXPECT_EQ(MusicOf(1, 1), "c4/q. c4/e c4/e c4/q.");
  EXPECT_EQ(Expressions(1).size(), 1u) << "the label";
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    // With three measures to a section, measures 1, 4, 7 and 10 begin a repeat and 3, 6, 9 and 12
    // end one; those between have neither bit.
    const uint16_t expected = (m % 3 == 1 ? 0x0008 : 0) | (m % 3 == 0 ? 0x0004 : 0);
    EXPECT_EQ(RepeatFlags(m), expected);
    EXPECT_EQ(finale_standin::GetMeasure(static_cast<int16_t>(m)).beats, 4);
  }
  ASSERT_EQ(finale_standin::RebarCalls().size(), 1u);
  EXPECT_EQ(finale_standin::RebarCalls()[0].option1, 32);
}

// Five units of 1000 are 5000: a whole note of 4096 and a tied rest of 904, which is kept although
// it is shorter than one unit. Nine eighths are 4608, so in 2/8 they fill four measures of 1024
// and leave 512. The part of a rest that is carried over is simply a rest, without a tie.
TEST_F(FillPatternsRunTest, ANoteOverTheBarlineIsCutAndTiedWhateverItsRemainder) {
  struct Row {
    const char* what;
    const char* time;
    std::string pattern;
    int unit;
    std::vector<std::string> measures;
  } rows[] = {
      {"3/4, '4,4': 1024 plus a tied 1024", "3/4", "4,4", 512, {"c4/h c4/q~", "c4@20000000/q"}},
      {"a remainder below one unit keeps its time", "4/4", "5", 1000, {"c4/w~", "c4@20000000/904"}},
      {"a note over several barlines", "2/8", "9", 512, {"c4/q~", "c4@20000000/q~", "c4@20000000/q~", "c4@20000000/q~", "c4@20000000/e"}},
      {"a rest's remainder is a rest", "3/4", "4,r4", 512, {"c4/h r/q", "r/q"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1, row.time).Staff("One").Layer(1, "c4/q").Build();
    AnswerBox(u"OkBtn");  // the permutation made
    // Initial order 1 makes a permutation of pattern 1 alone, and without rotation there are no
    // repeats, so the measures hold just the pattern under test.
    ASSERT_EQ(Run({{"initialOrder", 1}, {"rotate", 0}, {"unit", row.unit}}, {{"pattern1", row.pattern}}), 1);
    // Asserted before the loop, which reads as many measures as the row expects.
    ASSERT_EQ(finale_standin::MeasureCount(), static_cast<int>(row.measures.size()));
    for (size_t m = 0; m < row.measures.size(); ++m) EXPECT_EQ(MusicOf(1, static_cast<int>(m) + 1), row.measures[m]) << m;
  }
}

// Refusals before anything is written: the score stays as it was and the
// frames are freed.
TEST_F(FillPatternsRunTest, RefusalsChangeNothing) {
  struct Row {
    const char* what;
    std::string music;  // measures 1 and 2
    RowValues values;
    std::u16string message;
  } rows[] = {
      {"an empty first measure", "| ", {},
       u"The first measure of the selected measure region must contain exactly one entry which is taken as a model."},
      {"two entries in the first measure", "c4/q d4/q |", {},
       u"The first measure of the selected measure region must contain exactly one entry which is taken as a model."},
      {"music in the second measure", "c4/q | d4/q", {},
       u"The measures after the first one of the selected region must be empty."},
      {"more measures than a document holds", "c4/q |", {{"maxPermutations", 14}, {"rotations", 100}, {"unit", 4196}},
       u"The patterns need more measures than a document can hold."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder builder;
    builder.Measures(2).Staff("One");
    // A text of nothing but spaces and barlines has no entry to write, so the layer is left out
    // and both measures stay empty.
    if (row.music.find_first_not_of(" |") != std::string::npos) builder.Layer(1, row.music);
    builder.Build();
    const std::string before = MusicOf(1, 1) + "|" + MusicOf(1, 2);
    LogFrames();
    // Cleared after the score was built, so that the two checks on the log speak about the refused
    // run alone.
    Frames() = FrameLog{};
    boxes_.clear();
    AnswerBox(u"OkBtn");
    Run(row.values);
    EXPECT_EQ(boxes_, std::vector<std::u16string>{row.message});
    EXPECT_EQ(MusicOf(1, 1) + "|" + MusicOf(1, 2), before);
    EXPECT_EQ(finale_standin::MeasureCount(), 2);
    EXPECT_TRUE(Frames().saves.empty());
    EXPECT_TRUE(Frames().open.empty());
  }
}

TEST_F(FillPatternsRunTest, AListNamesThePermutationsAndAnEmptyFontNoLabels) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q").Build();
  boxes_.clear();
  AnswerBox(u"OkBtn");
  // The list is split at the commas. "13" has no 2 and is dropped without a message, the spaces in
  // "3 1 2" are ignored, and so two permutations are counted.
  ASSERT_EQ(Run({{"listed", 1}, {"rotate", 0}}, {{"list", "21, 13, 3 1 2"}, {"labelFont", ""}}), 1);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Number of permutations created: 2"});
  // '21' then '312': patterns 2 1 and 3 1 2, 20 units of an eighth.
  EXPECT_EQ(MusicOf(1, 1), "c4/e c4/q. c4/q. c4/e");
  EXPECT_EQ(MusicOf(1, 2), "c4/q c4/q c4/q. c4/e");
  EXPECT_EQ(MusicOf(1, 3), "c4/e c4/q.");
  EXPECT_TRUE(Expressions(1).empty() && Expressions(2).empty()) << "no font, no label";
}

// A trailing tie or repeat end opens no measure; ties out of and into a
// repeated section become slurs.
TEST_F(FillPatternsRunTest, RepeatEndsOpenNoMeasureAndTheirTiesBecomeSlurs) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q").Build();
  AnswerBox(u"OkBtn");  // the permutation made
  // A rotation by 0 units gives the same body again, so the rhythm is two equal sections "4,4t".
  // Each is 8 units of 512, one full measure of 4/4, and the tie at the end of each adds no
  // measure.
  ASSERT_EQ(Run({{"initialOrder", 1}, {"rotations", 1}, {"rotationUnits", 0}}, {{"pattern1", "4,4t"}}), 1);
  EXPECT_EQ(finale_standin::MeasureCount(), 2);
  EXPECT_EQ(RepeatFlags(1), 0x000C);
  EXPECT_EQ(RepeatFlags(2), 0x000C);
  for (int m = 1; m <= 2; ++m) {
    SCOPED_TRACE(m);
    const std::vector<EXENTRY> cell = finale_standin::GetCell(1, static_cast<int16_t>(m), 0);
    ASSERT_EQ(cell.size(), 2u);
    // The note must not be tied as well: the slur replaces the tie.
    EXPECT_EQ(cell[1].notes[0].flags & kNoteTiedForward, 0u) << "the tie out of the section is a slur";
    EXPECT_NE(cell[1].flags2 & kEntry2HasSmartShapes, 0);
    EXPECT_NE(cell[0].flags2 & kEntry2HasSmartShapes, 0) << "the section's first note gets a slur from the left";
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(m), spec);
    EXPECT_NE(spec.flags12 & 0x2000, 0);
  }
}

// A measure whose time Finale does not know counts as a whole note: the
// notes are not all cut to nothing, and the fill ends.
TEST_F(FillPatternsRunTest, AMeasureOfUnknownLengthCountsAsAWholeNote) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q").Build();
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(1, spec));
  spec.beats = 0;
  ASSERT_TRUE(fx_savemeasurespec(1, spec));
  // Confirms that the measure really reports no length, as otherwise the test would pass without
  // reaching its case.
  ASSERT_EQ(FX_GetMeasureDuration(0, 1, kVersionCurrent), 0);
  AnswerBox(u"OkBtn");  // the permutation made
  ASSERT_EQ(Run({{"initialOrder", 1}, {"rotate", 0}}, {{"pattern1", "4,4,4"}}), 1);
  // Three notes of 2048 are 6144, one and a half whole notes, so they take two measures, with two
  // uncut half notes in the first.
  EXPECT_EQ(finale_standin::MeasureCount(), 2);
  EXPECT_EQ(finale_standin::GetCell(1, 1, 0).size(), 2u);
  EXPECT_EQ(finale_standin::GetCell(1, 1, 0)[0].duration, 2048);
}

TEST_F(FillPatternsRunTest, ACancelLeavesTheFrameInHandUnsaved) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q").Build();
  LogFrames();
  Frames() = FrameLog{};
  // Set before the run, so that the cancel comes at the first progress report, while a frame is
  // loaded.
  finale_standin::CancelMassEditAtProgressCall(1);
  Run({});
  EXPECT_EQ(MusicOf(1, 1), "c4/q");
  EXPECT_TRUE(Frames().saves.empty());
  // The frame is not saved but still has to be freed.
  EXPECT_TRUE(Frames().open.empty());
}

TEST_F(FillPatternsRunTest, TheRhythmsPageFromTheMenuIsOneUndoStep) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/q").Build();
  StartPluginIn(finale_standin::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  boxes_.clear();
  // The message opens while the click on Go is being handled, so its answer must be ready by then.
  AnswerBox(u"OkBtn");
  ASSERT_TRUE(ChooseMenuItem(u"QD &Fill..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  // Has to come before Go, because the button runs the page that is showing.
  ShowPage(*dialog, kRhythmsPage);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Number of permutations created: 1"});
  EXPECT_EQ(finale_standin::MeasureCount(), 12);
  // The full list is compared: the added measures, notes, label and repeats are undone together in
  // one step.
  EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{u"QD Fill"});
}

}  // namespace
