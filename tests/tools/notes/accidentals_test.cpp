// Accidentals: which notes show their accidentals after each of its steps,
// voice by voice (a table of small passages), the message for keys with a
// custom scale, and the command the way the user runs it: Finale checks the
// selection's accidentals first, then one undo step.
#include "tools/notes/accidentals.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "menu_driver.h"
#include "replaced_export.h"

namespace {

// Options by field.

class AccidentalsTest : public EngineTest {
 protected:
  // The menu tests leave the plug-in running with its dialog open, so both are closed before the
  // base fixture takes its own state down.
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Runs with exactly these options on.
  int Run(const std::set<std::string>& on) {
    // Every option row gets a value, 1 if named and 0 if not, so no default can slip into a run. A
    // name that matches no row is ignored without a message, so names must be spelled as in the
    // option rows.
    RowValues values;
    for (const OptionRow& row : AccidentalsOptionRows().rows) values.emplace_back(row.name, on.count(row.name) ? 1 : 0);
    return RunTool(run_, AccidentalsOptionRows(), values, StartFrom::AsTheyStand);
  }
};

TEST_F(AccidentalsTest, EachStepDecidesWhichNotesShowTheirAccidentals) {
  // With "wholeChord" a chord is compared as a whole: <c4 g4> after <c4 e4> keeps its accidental,
  // and only the second <c4 g4> loses it. Without it the shared c4 is enough.
  const std::set<std::string> repetitions = {"repetitions", "wholeChord"};
  struct Row {
    // In the passages @1000000 marks a note that shows its accidental and a further 2 one that is
    // frozen, so 1000002 is both; a note without @ is neither. What counts as sharp or natural is
    // measured against the key: F sharp in G major behaves like C natural in C major and looks
    // back across the bar line.
    const char* name;
    std::set<std::string> options;
    std::string key;
    std::string music;  // two measures of 4/4
    // For the tied reference, the first c4 of measure 2 goes from 21000000 to 20000000, losing its
    // accidental to the c4 before the bar line. The next c4 keeps its own, because the note it
    // looks back to is tied into the measure.
    std::string after;  // both measures after the run
  } rows[] = {
      {"a sharp repeated in its measure loses its accidental", repetitions, "C major",
       "f#4@1000000/q f#4@1000000/q r/h | r/w", "f#4@1000000/q f#4/q r/h | r/w"},
      {"a sharp looks back only inside its measure", repetitions, "C major",
       "r/h. f#4@1000000/q | f#4@1000000/q r/q r/h", "r/h. f#4@1000000/q | f#4@1000000/q r/q r/h"},
      {"a natural looks back across the bar line", repetitions, "C major",
       "r/h. c4@1000000/q | c4@1000000/q r/q r/h", "r/h. c4@1000000/q | c4/q r/q r/h"},
      {"in G major F sharp is a natural", repetitions, "G major",
       "r/h. f#4@1000000/q | f#4@1000000/q r/q r/h", "r/h. f#4@1000000/q | f#4/q r/q r/h"},
      {"with the whole chord: only an identical chord", repetitions, "C major",
       "<c4@1000000 e4>/q <c4@1000000 g4>/q <c4@1000000 g4>/h | r/w",
       "<c4@1000000 e4>/q <c4@1000000 g4>/q <c4 g4>/h | r/w"},
      {"without: the same note is enough", {"repetitions"}, "C major",
       "<c4@1000000 e4>/q <c4@1000000 g4>/q r/h | r/w", "<c4@1000000 e4>/q <c4 g4>/q r/h | r/w"},
      {"a reference tied into its measure says nothing", {"repetitions"}, "C major",
       "r/h. c4/q~ | c4@21000000/q c4@1000000/q r/h", "r/h. c4/q~ | c4@20000000/q c4@1000000/q r/h"},
      {"a tied note hides its accidental", {"ties"}, "C major", "f#4@1000000/h~ f#4@21000000/h | r/w",
       "f#4@1000000/h~ f#4@20000000/h | r/w"},
      {"also when only the note before is tied on", {"ties"}, "C major", "f#4@1000000/h~ f#4@1000000/h | r/w",
       "f#4@1000000/h~ f#4@20000000/h | r/w"},
      {"checking comes before forcing: shown and frozen", {"check", "sharpsFlats"}, "C major",
       "f#4/q c4@1000000/q r/h | r/w", "f#4@1000002/q c4/q r/h | r/w"},
      {"naturals forced too", {"naturals"}, "C major", "f#4/q c4/q r/h | r/w", "f#4/q c4@1000002/q r/h | r/w"},
      {"unfrozen, and a hidden accidental is never left frozen", {"unfreeze"}, "C major",
       "f#4@1000002/q c4@2/q r/h | r/w", "f#4@1000000/q c4/q r/h | r/w"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row builds its own score, so no flag set by one row reaches the next.
    testkit::ScoreBuilder().Measures(2).Key(row.key).Staff("Violin").Layer(1, row.music).Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run(row.options), 1);
    // Joined with the same bar sign as the table, so one comparison covers both measures,
    // including a second one that must stay as it was.
    EXPECT_EQ(testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(1, 2), row.after);
  }
}

TEST_F(AccidentalsTest, TheFirstNotesOfEachStaffSystemShowTheirAccidentals) {
  // Five measures of the default width make a system: measure 6 starts the second.
  testkit::ScoreBuilder()
      .Measures(7)
      .Staff("Violin").Layer(1, "<c4 f#4>/w | r/w | r/w | r/w | <c4 f#4>/w | <c4 f#4>/w | r/h <c4 f#4>/h")
      .Build();
  // The run takes the system starts from the layout, so the layout has to be made before it.
  FX_UpdateLayout(1, 0, kVersionCurrent);
  Select(1, 0, 7, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run({"systemSharpsFlats"}), 1);
  // Shown but not frozen: the value lacks the 2 that "sharpsFlats" adds in the table above. The c4
  // of the same chord is left alone by this option.
  EXPECT_EQ(testkit::MusicOf(1, 1), "<c4 f#4@1000000>/w");
  EXPECT_EQ(testkit::MusicOf(1, 5), "<c4 f#4>/w") << "inside the first system";
  EXPECT_EQ(testkit::MusicOf(1, 6), "<c4 f#4@1000000>/w");
  EXPECT_EQ(testkit::MusicOf(1, 7), "r/h <c4 f#4>/h") << "only at the measure's start";
  // Runs on the result of the first run, not on a fresh score. The F sharps of measures 1 and 6
  // therefore still show their accidentals, and only the c4 beside each is new.
  ASSERT_EQ(Run({"systemNaturals"}), 1);
  EXPECT_EQ(testkit::MusicOf(1, 1), "<c4@1000000 f#4@1000000>/w");
  EXPECT_EQ(testkit::MusicOf(1, 5), "<c4 f#4>/w");
  EXPECT_EQ(testkit::MusicOf(1, 6), "<c4@1000000 f#4@1000000>/w");
}

TEST_F(AccidentalsTest, AKeyWithACustomScaleIsLeftAloneAndSaidSoOnce) {
  testkit::ScoreBuilder().Measures(1).Key("0x4003").Staff("Violin").Layer(1, "f4/q f4/q r/h").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  const std::string before = testkit::MusicOf(1, 1);
  AnswerBox(u"OkBtn");
  ASSERT_EQ(Run({"check", "sharpsFlats", "naturals"}), 1);
  ASSERT_EQ(Run({"check", "sharpsFlats", "naturals"}), 1);  // a second box would be a modal nobody expects
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"This plug-in works with standard key signatures only"});
  EXPECT_EQ(testkit::MusicOf(1, 1), before);
  // The flag stays set after the first run, and the second run finds it so. Both runs return 1:
  // such a key is not a failure.
  EXPECT_TRUE(Tools.warnedNonLinearKey);
}

// The open edit depth at every menu command Finale is sent.
std::vector<std::pair<int32_t, int>>& CommandsSent() {
  static std::vector<std::pair<int32_t, int>> sent;
  return sent;
}
// The replacement is a plain function and cannot carry the original with it, so the original is
// kept here. It must be filled before any command is sent, as RecordingExecute calls through it
// without a check.
PFX_ExecuteMenuItem realExecute = nullptr;
FXBOOL RecordingExecute(int32_t command, EVERSION ver) {
  // Noted before the command is passed on, so the depth is the one at the moment of sending,
  // whatever the command itself opens or closes.
  CommandsSent().emplace_back(command, finale_standin::OpenEditDepth());
  return realExecute(command, ver);
}

TEST_F(AccidentalsTest, FromTheMenuFinaleChecksTheSelectionFirstThenOneUndoStep) {
  testkit::ScoreBuilder().Measures(2).Staff("Violin").Layer(1, "f#4@1000000/q f#4@1000000/q r/h | r/w").Build();
  StartPluginIn(finale_standin::Language::English);
  ReplacedExport recording("FX_ExecuteMenuItem", &RecordingExecute);
  realExecute = recording.Original<PFX_ExecuteMenuItem>();
  // The list is static, so anything noted earlier would stand before the commands of this run.
  CommandsSent().clear();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Accidentals..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  // Switches off these steps and leaves the other options at the dialog's defaults. The repetition
  // step still runs, which is why the second f#4 loses its accidental below.
  for (const char* row : {"unfreeze", "check", "sharpsFlats", "naturals", "ties", "systemSharpsFlats"})
    SetCheck(*dialog, RowField(AccidentalsOptionRows(), row), false);
  ClickButton(*dialog, u"Go");
  // Finale's own function is back before the checks, so nothing they or the closing of the dialog
  // send is recorded.
  recording.Restore();
  // Depth 0 means that no edit was open when the command was sent. Finale's check is sent although
  // the tool's own "check" option is off.
  EXPECT_EQ(CommandsSent(), (std::vector<std::pair<int32_t, int>>{{33000, 0}, {16021, 0}}))
      << "update the layout, check the accidentals, before the undo block";
  EXPECT_EQ(testkit::MusicOf(1, 1), "f#4@1000000/q f#4/q r/h");
  EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{u"QD Accidentals"});
}

TEST_F(AccidentalsTest, TheOptionsReadAsTheirCaptionsSayInBothLanguages) {
  testkit::ScoreBuilder().Measures(1).Staff("Violin").Build();
  StartPluginIn(finale_standin::Language::German);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Vorzeichen..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  // The label is found by the row's name, which does not depend on the language; only the caption
  // does.
  EXPECT_EQ(dialog->FieldLabels[RowField(AccidentalsOptionRows(), "check")]->Caption(),
            UnicodeString(u"Vorzeichen \u00FCberpr\u00FC" u"fen:"));
  EXPECT_EQ(dialog->FieldLabels[RowField(AccidentalsOptionRows(), "repetitions")]->Caption(),
            UnicodeString(u"Vorzeichen bei direkten Repetitionen entfernen:"));
}

}  // namespace
