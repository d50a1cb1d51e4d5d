// Harp Pedaling: the pedals followed through the passage, notes respelled to
// fit them or marked with a pedal change, the diagram of the opening pedals,
// the region it reads past, the options that move the region, a double
// accidental, and the command from the menu.
#include "tools/notes/harp_pedaling.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "menu_driver.h"
#include "textexpr/text_expressions.h"

namespace {

// The number of the definition with this text, font and size (made when
// there is none, which a test then notices in the count).
int Definition(const std::string& text, const char* font, int size) {
  return TE->GetDy(text, font, size, 0, 0, 0, 0, 0);
}

// Run starts the tool with option rows and no dialog, while Passage builds one harp staff and
// selects all of it. A test that needs another region builds its own score and selects for itself.
class HarpPedalingTest : public EngineTest {
 protected:
  // The plugin and its dialogs go before the engine fixture. The menu test has already stopped
  // them by then, so a second stop must do no harm.
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // The defaults (changes, diagram, to the end), with `changes` over them.
  int Run(const RowValues& changes, const std::string& from = "") {
    // The caller's rows are appended behind these, so a row named twice takes the later value: a
    // respell of 1 wins over the 0 here.
    RowValues values = {{"respell", 0},    {"changes", 1}, {"changesHarpFont", 0}, {"diagram", 1},
                        {"diagramHarpFont", 0}, {"fromMeasure", from}, {"toEnd", 1}, {"diagramSize", 12},
                        {"changeSize", 14}};
    values.insert(values.end(), changes.begin(), changes.end());
    // The 1 that the tests expect does not mean success: a run stopped by a double flat returns it
    // too, so those tests look at endedCancelled as well.
    return RunTool(run_, HarpPedalingOptionRows(), values, StartFrom::AsTheyStand);
  }
  static void Passage(int measures, const std::string& music) {
    testkit::ScoreBuilder().Measures(measures).Staff("Harp").Layer(1, music).Build();
    Select(1, 0, measures, kEndOfMeasure, 1, 1);
  }
};

TEST_F(HarpPedalingTest, ANoteIsRespelledToFitAPedalAndTheDiagramShowsTheOpeningPedals) {
  // C sharp and D natural set two pedals. D flat would need the D pedal moved, but it sounds like
  // the C sharp already set, so the note is rewritten and no change is marked, although Run leaves
  // changes on.
  Passage(1, "c#4/q d4/q db4/q r/q");
  ASSERT_EQ(Run({{"respell", 1}}), 1);
  EXPECT_EQ(testkit::MusicOf(1, 1), "c#4/q d4/q c#4/q r/q");
  // The flag is expected on each entry of the measure, the rest and the notes that kept their
  // spelling included.
  for (const EXENTRY& entry : finale_standin::GetCell(1, 1, 0)) EXPECT_NE(entry.flags2 & kEntry2CheckAccidentals, 0);
  const std::vector<EDTScoreExpression2009> expressions = Expressions(1);
  ASSERT_EQ(expressions.size(), 1u) << "no mark, one diagram";
  // Definition makes what it cannot find, so a diagram with another text, font or size would raise
  // this count at the lookup below.
  const int count = TE->Count();
  EXPECT_EQ(expressions[0].definition, Definition("OpoPoooo", "EngraverTextT", 12))
      << "D natural, C sharp, the unknown pedals flat";
  EXPECT_EQ(TE->Count(), count) << "the diagram's definition existed";
  EXPECT_EQ(expressions[0].position, 0);
  EXPECT_EQ(expressions[0].hOffset, 0);
  EXPECT_EQ(expressions[0].vOffset, -170);
  EXPECT_EQ(expressions[0].staff, 1);
  EXPECT_EQ(expressions[0].flags, 0);
  EXPECT_TRUE(HasExpressionsFlag(1));
}

TEST_F(HarpPedalingTest, WithoutRespellingANoteGetsAPedalChangeUnderIt) {
  struct Row {
    const char* name;
    RowValues options;
    std::string text;
    const char* font;
  } rows[] = {{"in letters", {}, "Df", "EngraverTextT"},
              {"in the harp font", {{"changesHarpFont", 1}}, "W", "Harp Pedals 1.1"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The score is built anew for each row, so the expressions of the row before are not counted.
    Passage(1, "c#4/q d4/q db4/q r/q");
    ASSERT_EQ(Run(row.options), 1);
    EXPECT_EQ(testkit::MusicOf(1, 1), "c#4/q d4/q db4/q r/q");
    const std::vector<EDTScoreExpression2009> expressions = Expressions(1);
    ASSERT_EQ(expressions.size(), 2u) << "the mark, then the diagram";
    EXPECT_EQ(expressions[0].definition, Definition(row.text, row.font, 14));
    // A quarter is 1024 units, so the D flat, third in the measure, starts at 2 * 1024 = 2048.
    EXPECT_EQ(expressions[0].position, 2048);
    EXPECT_EQ(expressions[0].hOffset, -14);
    EXPECT_EQ(expressions[0].vOffset, -200);
    EXPECT_EQ(expressions[0].staff, 1);
    EXPECT_EQ(expressions[0].flags, 0);
    // The D pedal ends up flat, yet its place holds the O of a natural: the diagram takes each
    // pedal's first setting, and later changes leave it alone.
    EXPECT_EQ(expressions[1].definition, Definition("OpoPoooo", "EngraverTextT", 12))
        << "the D pedal as it was first met: natural";
    // The mark flags the entry it belongs to, the D flat at index 2, and not the D natural before
    // it.
    const std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
    EXPECT_EQ(cell[2].flags2 & kEntry2HasNoteExpressions, kEntry2HasNoteExpressions);
    EXPECT_EQ(cell[1].flags2 & kEntry2HasNoteExpressions, 0);
    EXPECT_TRUE(HasExpressionsFlag(1));
  }
}

TEST_F(HarpPedalingTest, TwoChangesOnOneEntryStackDownwards) {
  // The first two notes set C and D sharp, so the chord needs both pedals moved to flat. The mark
  // for C stands at -200 and the one for D 50 below it; the third expression is the diagram.
  Passage(1, "c#4/q d#4/q <cb4 db4>/q r/q");
  ASSERT_EQ(Run({}), 1);
  const std::vector<EDTScoreExpression2009> expressions = Expressions(1);
  ASSERT_EQ(expressions.size(), 3u);
  EXPECT_EQ(expressions[0].definition, Definition("Cf", "EngraverTextT", 14));
  EXPECT_EQ(expressions[0].vOffset, -200);
  EXPECT_EQ(expressions[1].definition, Definition("Df", "EngraverTextT", 14));
  EXPECT_EQ(expressions[1].vOffset, -250);
}

TEST_F(HarpPedalingTest, TheDiagramIsWrittenWhenTheSeventhPedalIsKnown) {
  // All seven in measure 1; measure 2 then stops the run with a double flat.
  Passage(2, "c4/e d4/e eb4/e f4/e g4/e ab4/e bb4/e r/e | ebb4/w");
  // The answer is set up before the run, since the message comes up while the tool is working.
  AnswerBox(u"OkBtn");
  ASSERT_EQ(Run({}), 1);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"No double sharps or flats please!"});
  const std::vector<EDTScoreExpression2009> expressions = Expressions(1);
  ASSERT_EQ(expressions.size(), 1u);
  // The order is D, C, B, the divider P, then E, F, G, A, with O for natural, o for flat and p for
  // sharp. Here D and C are natural, B and E flat, F and G natural, A flat. B flat set the seventh
  // pedal, so the diagram was written before measure 2 failed.
  EXPECT_EQ(expressions[0].definition, Definition("OOoPoOOo", "EngraverTextT", 12));
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled) << "the run failed";
}

TEST_F(HarpPedalingTest, ADoubleAccidentalStopsTheRunAfterItsMeasureWithoutADiagram) {
  Passage(2, "c#4/q d4/q db4/q ebb4/q | f4/w");
  AnswerBox(u"OkBtn");
  ASSERT_EQ(Run({{"respell", 1}}), 1);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"No double sharps or flats please!"});
  EXPECT_EQ(testkit::MusicOf(1, 1), "c#4/q d4/q c#4/q ebb4/q") << "the measure is saved";
  // Just C and D were known when the run stopped, so no diagram was due, and respelling the D flat
  // left no change to mark.
  EXPECT_TRUE(Expressions(1).empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
}

TEST_F(HarpPedalingTest, AfterTheRegionTheRunOnlyLearnsThePedals) {
  // Measure 1 sets just C. The other six pedals are found past the region, the last with the B
  // flat of measure 3, so the C sharp of measure 4 has no effect on the diagram.
  testkit::ScoreBuilder().Measures(4).Staff("Harp").Layer(1, "c4/w | d4/q db4/q e4/h | f#4/q g4/q a4/q bb4/q | c#4/w").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run({{"toEnd", 0}, {"respell", 1}}), 1);
  EXPECT_EQ(testkit::MusicOf(1, 2), "d4/q db4/q e4/h") << "nothing changes after the region";
  EXPECT_EQ(testkit::MusicOf(1, 4), "c#4/w");
  // The D flat contradicts the D natural before it, but outside the region it is neither respelled
  // nor marked.
  EXPECT_TRUE(Expressions(2).empty());
  const std::vector<EDTScoreExpression2009> diagram = Expressions(1);
  ASSERT_EQ(diagram.size(), 1u);
  EXPECT_EQ(diagram[0].definition, Definition("OOoPOpOO", "EngraverTextT", 12))
      << "the pedals as first met: D natural, F sharp, B flat";
}

TEST_F(HarpPedalingTest, FromMeasureMovesTheRegionsStartAndToTheEndItsEnd) {
  // A start such as x or 0 leaves the selection's start at measure 2. With 12 and toEnd 0 the end
  // stays at 3, before the start, and the diagram still goes to measure 12.
  struct Row {
    std::string from;
    int toEnd;
    int firstMeasure, lastMeasure;
  } rows[] = {{"12", 1, 12, 13}, {"x", 1, 2, 13}, {"0", 0, 2, 3}, {"12", 0, 12, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.from + " " + std::to_string(row.toEnd));
    std::string music = "c4/q c4/q c4/h";
    for (int m = 2; m <= 13; ++m) music += " | c4/q c4/q c4/h";
    testkit::ScoreBuilder().Measures(13).Staff("Harp").Layer(1, music).Build();
    Select(2, 1024, 3, 2048, 1, 1);
    ASSERT_EQ(Run({{"toEnd", row.toEnd}, {"diagram", 1}}, row.from), 1);
    ASSERT_NE(Host.PSelRegion, nullptr);
    EXPECT_EQ(Host.PSelRegion->start.measure, row.firstMeasure);
    EXPECT_EQ(Host.PSelRegion->end.measure, row.lastMeasure);
    EXPECT_EQ(Expressions(row.firstMeasure).size(), 1u) << "the diagram where the run began";
    // Moving the start to another measure puts its position at 0, while a start left in place
    // keeps the selected 1024.
    const int32_t start = Host.PSelRegion->start.position;
    EXPECT_EQ(start, row.from == "12" ? 0 : 1024);
  }
}

TEST_F(HarpPedalingTest, FromTheMenuOneUndoStepInEitherLanguage) {
  struct Case {
    finale_standin::Language menu;
    std::u16string item, title, respellLabel;
  } cases[] = {{finale_standin::Language::English, u"QD &Harp Pedaling...", u"QD Harp Pedaling", u"respell notes:"},
               {finale_standin::Language::German, u"QD &Harfen-Pedalisierung...", u"QD Harfen-Pedalisierung",
                u"Enharmonik neu bestimmen:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title.begin(), c.title.end()));
    testkit::ScoreBuilder().Measures(1).Staff("Harp").Layer(1, "c#4/q d4/q db4/q r/q").Build();
    StartPluginIn(c.menu);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(c.item));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->FieldLabels[RowField(HarpPedalingOptionRows(), "respell")]->Caption(),
              UnicodeString(c.respellLabel));
    SetCheck(*dialog, RowField(HarpPedalingOptionRows(), "respell"), true);
    SetCheck(*dialog, RowField(HarpPedalingOptionRows(), "changes"), true);
    // The caption is matched with its ampersand, so German needs &Start where English has a plain
    // Go.
    ClickButton(*dialog, c.menu == finale_standin::Language::English ? u"Go" : u"&Start");
    EXPECT_EQ(testkit::MusicOf(1, 1), "c#4/q d4/q c#4/q r/q");
    EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{c.title});
    // Stopped inside the loop so that the next pass can start the plugin in the other language.
    StopPluginAndDialogs();
  }
}

}  // namespace
