// Smart Split Point the way the user runs it: "QD &Smart Split Point..." from
// the Plug-ins menu and Go pressed in its options dialog, twice, each result
// saved and opened again, then every run undone. Tuplets stay as full as
// they were written, whatever moves through them, and the tidy-up after the
// moves loses no note to a voice-2 run; a measure too long or too crowded to
// be split is left as it was, said once, and the measures after it are split
// all the same.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/score_builder.h>
#include <vcl_standin.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "named_options.h"
#include "saved_document.h"
#include "tools/notes/smart_split_point.h"

namespace {

class SmartSplitPointCommandTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Both staves of a measure, "upper || lower".
  static std::string Staves(int measure) {
    return testkit::MusicOf(1, measure) + " || " + testkit::MusicOf(2, measure);
  }
  // Go ("&Start" with German menus) in the options dialog with its defaults,
  // opened from the menu the first time, over every measure of both staves.
  // With `expandV1` the box "Expand V1 note values by moving accomp. into
  // V2" is ticked.
  static void Go(const char16_t* button = u"Go", bool expandV1 = false) {
    if (ModelessOptionsDialog() == nullptr) {
      ASSERT_TRUE(ChooseMenuItem(u"QD &Smart Split Point..."));
    }
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    vcl_standin::UserClick(dialog->DefaultBtn);
    if (expandV1) SetCheck(*dialog, RowField(SmartSplitPointOptionRows(), "expandV1"), true);
    finale_standin::SetSelection(finale_standin::DocumentRegion());
    ClickButton(*dialog, button);
  }
  // The document as it stands now is what a save writes and an opening
  // reads back: no measure of it is refused, none over or short.
  static void ExpectSavedAndOpenedAgain() {
    const scoredoc::ScoreDocument edited = scoredoc::CaptureCurrentDocument(true);
    const std::string dump = scoredoc::DumpMusic(edited, 1, static_cast<int>(edited.measures.size()));
    EXPECT_EQ(dump.find("EDU)"), std::string::npos) << dump;
    ExpectSavedAndReadBack(edited);
  }
  // A measure of a piano, run twice from the menu: both staves after each
  // run, saved and opened again, then both runs undone. `expandV1` as for Go.
  static void RunTwiceOnOneMeasure(const std::string& upper, const std::string& lower, const std::string& after,
                                   bool expandV1 = false) {
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("Piano RH").Layer(1, upper)
        .Staff("Piano LH", "bass").Layer(1, lower)
        .Build();
    const scoredoc::ScoreDocument before = scoredoc::CaptureCurrentDocument(true);
    const size_t steps = finale_standin::DoneUndoSteps();
    StartPluginIn(finale_standin::Language::English);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      Go(u"Go", expandV1);
      EXPECT_EQ(Staves(1), after);
      ExpectSavedAndOpenedAgain();
    }
    ExpectUndoneAndOpened(before, steps);
  }
  // Every run undone gives `before` back; the last result, saved and opened
  // again, is what it was.
  static void ExpectUndoneAndOpened(const scoredoc::ScoreDocument& before, size_t steps) {
    const scoredoc::ScoreDocument edited = scoredoc::CaptureCurrentDocument(true);
    StopPluginAndDialogs();
    while (finale_standin::DoneUndoSteps() > steps) ASSERT_TRUE(finale_standin::Undo());
    EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), before) << "every run undone";
    ASSERT_NO_THROW(scoredoc::InstallScoreDocument(
        scoredoc::ReadScoreDocument(scoredoc::WriteScoreDocument(edited), "saved.json"), "saved.json"));
    EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), edited) << "the saved document opens as it was saved";
  }
};

// Notes move through tuplets of every shape and leave each as full as it
// was: the rests after a tuplet are not taken into its notes, also where a
// note lasts as long as it is written although a tuplet governs it (one note
// in the time of one, or one given back its time inside a faster tuplet),
// which the rest minimiser once lengthened over the rest behind it. A second
// run finds nothing more to do.
TEST_F(SmartSplitPointCommandTest, TupletsStayFullWhateverMovesThroughThem) {
  struct Row {
    const char* what;
    std::string upper, lower;
    std::string after;  // both staves, after each run
    bool expandV1 = false;
  } rows[] = {
      {"an eighth in the time of a half inside two halves in the time of a quarter",
       "2:1/q(c5/h 1:1/h(d5/e)) r/q r/h", "c3/w", "2:1/q(c5/h 1:1/h(d5/e)) r/q r/h || c3/w"},
      {"the same, a note coming up into it", "2:1/q(c5/h 1:1/h(d5/e)) r/q r/h", "<c3 b4>/e r/e r/q r/h",
       "2:1/q(<b4 c5>/h 1:1/h(d5/e)) r/q r/h || c3/w"},
      {"a quarter in the time of a quarter", "1:1(c5/q) r/q r/h", "c3/w", "1:1(c5/q) r/q r/h || c3/w"},
      {"a plain triplet gives its low note down", "3:2(<e3 c5>/e d5/e e5/e) r/q r/h", "c3/w",
       "3:2(c5/e d5/e e5/e) r/q r/h || <c3 e3>/w"},
      {"a triplet in a triplet", "3:2(c5/q 3:2(<e3 d5>/e e5/e f5/e) g5/q) r/h", "c3/w",
       "3:2(c5/q 3:2(d5/e e5/e f5/e) g5/q) r/h || c3/682 e3/3414"},
      {"two tuplets starting on one entry", "3/e:2(2:1/e(<e3 c5>/e d5/e) e5/e f5/e) r/q r/h", "c3/w",
       "3:2(2:1(c5/e d5/e) e5/e f5/e) r/q r/h || <c3 e3>/w"},
      {"faster than written", "2:1/q(<e3 c5>/h d5/h) r/q r/h", "c3/w", "2:1/q(c5/h d5/h) r/q r/h || <c3 e3>/w"},
      {"slower than written", "2:3/e(<e3 c5>/e d5/e) r/e r/h", "c3/w", "2:3(c5/e d5/e) r/e r/h || <c3 e3>/w"},
      {"chords both ways over the eighth in the time of a half",
       "3:2(<e3 c5>/q <f3 d5>/q <g3 e5>/q) r/h", "2:1/q(c3/h 1:1/h(<d3 b4>/e)) r/q r/h",
       "3/q:2(c5/769 b4/255 d5/q e5/q) r/h || 2:1/q(<c3 e3>/h 1/e:1/h(d3/170 f3/342)) r/341 g3/683 r/h"},
      {"a triplet takes the top note of a chord", "3:2(c5/q d5/q e5/q) r/h", "<c3 b4>/e r/e r/q r/h",
       "3:2(<b4 c5>/q d5/q e5/q) r/h || c3/w"},
      {"voice 1 expanded: a dotted quarter in the time of itself keeps its length",
       "1:1(<e3 c5>/q. {d5/q e5/e}) f5/e r/h", "c3/w", "1:1(c5/q. {d5/q e5/e}) f5/e r/h || <c3 e3>/w", true},
      {"voice 1 expanded: a follower in the time of itself stays", "<e3 c5>/q. {d5/q e5/e} 1:1(f5/e) r/h", "c3/w",
       "c5/q. {d5/q e5/e} 1:1(f5/e) r/h || <c3 e3>/w", true},
      {"voice 1 expanded outside tuplets", "<e3 c5>/q. {1:1(d5/q) e5/e} f5/e r/h", "c3/w",
       "c5/w {1:1(d5/q) e5/e f5/e} || <c3 e3>/w", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunTwiceOnOneMeasure(row.upper, row.lower, row.after, row.expandV1);
  }
}

// The tidy-up after the moves lets a voice-2 run under a rest take the
// rest's place in voice 1 only where it fits there. A rest that starts a
// tuplet, or lies in one that plays it faster than written, keeps its run
// (the tuplet stays whole, where the run in its place once left it without
// its start or with more notes than it holds, and the save refused it); so
// does a rest whose run lasts longer than it, which once covered the note
// after it, and the tidy-up deleted that note.
TEST_F(SmartSplitPointCommandTest, AVoice2RunTakesThePlaceOfItsRestOnlyWhereItFits) {
  struct Row {
    const char* what;
    std::string upper;
    std::string after;  // both staves, after each run
  } rows[] = {
      {"under the rest that starts a triplet", "3:2(r/q {<e3 c5>/e d5/e} e5/q f5/q) r/h",
       "3:2(r/q {c5/e d5/e} e5/q f5/q) r/h || <c3 e3>/w"},
      {"under a rest in a triplet", "3:2(<e3 c5>/q r/q {d5/e e5/e} f5/q) r/h",
       "3:2(c5/q r/q {d5/e e5/e} f5/q) r/h || <c3 e3>/w"},
      {"a half under a quarter rest", "<e3 c5>/q r/q {d5/h} e5/q f5/q",
       "c5/q r/q {d5/h} e5/q f5/q || <c3 e3>/w"},
      {"an eighth under a quarter rest takes its place", "<e3 c5>/q r/q {d5/e} e5/q f5/q",
       "c5/q d5/q e5/q f5/q || <c3 e3>/w"},
      {"a triplet under a quarter rest takes its place", "<e3 c5>/q r/q {3:2(d5/e e5/e f5/e)} f5/h",
       "c5/q 3:2(d5/e e5/e f5/e) f5/h || <c3 e3>/w"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunTwiceOnOneMeasure(row.upper, "c3/w", row.after);
  }
}

// A measure of 4000 beats between two ordinary ones. Where its upper staff
// is empty it would take a thousand rests in the lower staff's rhythm, more
// points in time than the tool follows: it is left as it was, the user is
// told so, and the measure after it is split all the same. Where both staves
// hold notes a whole note there lasts a thousand whole notes, and splitting
// it shares out the written length in the ratio of two such lengths.
TEST_F(SmartSplitPointCommandTest, ALongMeasureBetweenTwoOrdinaryOnes) {
  struct Row {
    const char* what;
    std::string upper, lower;
    std::string middle;  // both staves of measure 2 after each run
    std::vector<std::u16string> told;
    finale_standin::Language language = finale_standin::Language::English;
    const char16_t* go = u"Go";
  } rows[] = {
      {"left as it was", "<c3 c5>/w | | <c3 c5>/w", "c2/w | 1:1000(c3/w) | c2/w", " || 1:1000(c3/w)",
       {u"Smart Split Point left measure 2 as it was: the measure is too long or too crowded for it."}},
      {"split", "<c3 c5>/w | 1:500(<e3 c5>/w) 1:500(c5/w) | <c3 c5>/w", "c2/w | 1:1000(r/w) | c2/w",
       "1:500(c5/w) 1:500(c5/w) || 1/w:1000(e3/h r/h)", {}},
      // Last: the linked plug-in, never unloaded between rows, stays German once
      // it has found German menus.
      {"left as it was, told in German", "<c3 c5>/w | | <c3 c5>/w", "c2/w | 1:1000(c3/w) | c2/w",
       " || 1:1000(c3/w)",
       {u"Smart Split Point hat Takt 2 unver\u00E4ndert gelassen: der Takt ist daf\u00FCr zu lang oder zu dicht "
        u"besetzt."},
       finale_standin::Language::German, u"&Start"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder()
        .Measures(3)
        .Time("4000/4", 2, 2)
        .Staff("Piano RH").Layer(1, row.upper)
        .Staff("Piano LH", "bass").Layer(1, row.lower)
        .Build();
    const scoredoc::ScoreDocument before = scoredoc::CaptureCurrentDocument(true);
    const size_t steps = finale_standin::DoneUndoSteps();
    StartPluginIn(row.language);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      boxes_.clear();
      for (size_t i = 0; i < row.told.size(); ++i) AnswerBox(u"OkBtn");
      Go(row.go);
      EXPECT_EQ(boxes_, row.told);
      EXPECT_EQ(Staves(1), "c5/w || <c2 c3>/w");
      EXPECT_EQ(Staves(2), row.middle);
      EXPECT_EQ(Staves(3), "c5/w || <c2 c3>/w");
      ExpectSavedAndOpenedAgain();
    }
    ExpectUndoneAndOpened(before, steps);
  }
}

}  // namespace
