// Combine Rhythms and Pitches: the pitches of one staff on the rhythm of
// another; which staves are combined, ties on either side, the options, what
// a failed load leaves, and the command from the menu.
#include "tools/notes/combine.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "menu_driver.h"

namespace {

using testkit::MusicOf;

// The refusal text must match character for character, because the boxes shown during a run are
// compared with it as whole strings.
const std::u16string kTwoStaves = u"Please select 0 or 2 staves";

// Runs CombineStuff directly, without menu or dialog. A test builds the score first, then fills
// run_ with options and the list selection, and calls Combine last.
class CombineTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    // The global points at region_, a member of this fixture. Each test has its own fixture
    // object, so the pointer is cleared before that object goes and cannot dangle into the next
    // test.
    Host.PSelRegion = nullptr;
    EngineTest::TearDown();
  }
  // Selects from the start of measure 1 to the end of toMeasure on the slots firstSlot to
  // lastSlot, then returns what CombineStuff returns. The options and the list selection are not
  // touched here, so run_ must be filled before the call.
  bool Combine(int firstSlot, int lastSlot, int toMeasure = 1) {
    region_ = EREGION{};
    region_.start = {0, static_cast<int16_t>(firstSlot), 1, 0};
    region_.end = {0, static_cast<int16_t>(lastSlot), static_cast<int16_t>(toMeasure), kEndOfMeasure};
    Host.PSelRegion = &region_;
    // Taken anew at each call, after the score is built, since some rows depend on whether the
    // selection spans the whole document.
    Host._DocRegion = finale_standin::DocumentRegion();
    return CombineStuff(run_);
  }
  EREGION region_{};
};

TEST(CombineCaptionsTest, GermanCaptionsFieldByField) {
  // The index in this array is the field number in the dialog table, so the order matters as much
  // as the wording.
  const std::u16string german[] = {
      u"Dieser Plug-In kombiniert die Tonh\u00F6hen eines Systems mit den Rhythmen eines\n"
      u"anderen. Wenn Sie hier kein System w\u00E4hlen, werden die zwei oberen Systeme\n"
      u"des Dokuments oder des  mit dem 'Bewegen'-Werkzeug ausgew\u00E4hlten Bereichs\n"
      u"verarbeitet. Das Ergebnis erscheint immer im Quellsystem f\u00FCr den Rhythmus.\n"
      u"Bitte w\u00E4hlen Sie 0 oder 2 Systeme:",
      u"Die Tonh\u00F6hen sind im obersten System",
      u"Tonh\u00F6hen im Rhythmus-System ersetzen",
      u"Jeden Takt getrennt verarbeiten",
      u"Pausen im Tonh\u00F6hensystem ignorieren",
  };
  // Stops the test when the number of fields differs, because the loop below indexes both tables
  // with the fixed count 5.
  ASSERT_EQ(DialogFieldCount(kUtilityCombineRhythmsAndPitches), 5);
  for (int field = 0; field < 5; ++field) {
    SCOPED_TRACE(field);
    EXPECT_EQ(std::u16string(Dialog[kUtilityCombineRhythmsAndPitches][static_cast<size_t>(field)].CaptionDE),
              german[field]);
  }
}

// Pitches are dealt out in order to the rhythm's notes and run on over the barline. In the first
// row C5 and D5 fill measure 1, the rhythm's rest takes none, and E5 lands in measure 2, so F5 is
// left over. In the third row the tied C5 counts once, E5 is used up in measure 1 and the G4 of
// measure 2 stays. With eachMeasure the count starts again at the barline: the last row has three
// pitches for five notes, and measure 2 still begins with its own F5.
TEST_F(CombineTest, TheUpperStavesPitchesOnTheLowerStavesRhythm) {
  struct Row {
    const char* what;
    std::string pitches, rhythm;
    bool replace = true, eachMeasure = false;
    std::string result;  // the rhythm staff, measures 1 and 2
  } rows[] = {
      {"rests of the pitch staff are skipped, rests of the rhythm stay", "c5/q r/q d5/q e5/q | f5/w",
       "g4/h g4/q r/q | g4/w", true, false, "c5/h d5/q r/q|e5/w"},
      {"a tied rhythm note passes its pitch on", "c5/q d5/q e5/h | f5/w", "g4/q~ g4/q g4/h | g4/w", true, false,
       "c5/q~ c5/q d5/h|e5/w"},
      {"the second half of a pitch tie is never used", "c5/q~ c5@20000000/q d5/h | e5/w", "g4/q g4/q g4/h | g4/w", true,
       false, "c5/q d5/q e5/h|g4/w"},
      {"without replacing, the pitches join the rhythm's notes", "<c5 e5 g5>/w | r/w", "g4/w | g4/w", false, false,
       "<g4 c5 e5 g5>/w|g4/w"},
      {"measure by measure: surplus rhythm notes keep their pitches", "c5/q d5/q e5/h | f5/w",
       "g4/e g4/e g4/e g4/e g4/h | g4/w", true, true, "c5/e d5/e e5/e g4/e g4/h|f5/w"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder()
        .Measures(2)
        .Staff("Pitches").Layer(1, row.pitches)
        .Staff("Rhythm").Layer(1, row.rhythm)
        .Build();
    // Kept from before the run, to show afterwards that the staff that gives the pitches is only
    // read.
    const std::string pitches = MusicOf(1, 1) + MusicOf(1, 2);
    Defaults(kUtilityCombineRhythmsAndPitches);
    // With nothing chosen in the list, the region of slots 1 and 2 decides which staves are
    // combined.
    run_.ListSelection.clear();
    ASSERT_TRUE(SetRows(run_.OptionValues, CombineOptionRows(),
                        {{"replacePitches", row.replace ? 1 : 0}, {"eachMeasure", row.eachMeasure ? 1 : 0}}));
    LogFrames();
    // Emptied right before the run, so that a frame still listed as open afterwards can only be
    // one the run itself loaded.
    Frames() = FrameLog{};
    EXPECT_TRUE(Combine(1, 2, 2));
    EXPECT_EQ(MusicOf(2, 1) + "|" + MusicOf(2, 2), row.result);
    EXPECT_EQ(MusicOf(1, 1) + MusicOf(1, 2), pitches) << "the pitch staff is not changed";
    EXPECT_TRUE(Frames().open.empty()) << "every frame freed";
  }
}

// Which staves: the two chosen in the list, else the region's; a region over
// the whole document of more than three staves gives its top two. Any other
// count is refused with the message, nothing changed.
TEST_F(CombineTest, TwoStavesFromTheListOrTheRegion) {
  struct Row {
    const char* what;
    // One flag per staff from the top: {0, 1, 0, 1} chooses staves 2 and 4. That row passes a
    // region of staff 1 alone, so it succeeds only if the list goes before the region. Staff 4
    // then ends with the C4 of staff 2.
    std::vector<int> chosen;
    int firstSlot, lastSlot;
    bool done;
    std::string second, fourth;  // staves 2 and 4 afterwards
  } rows[] = {
      {"two chosen in the list: the upper gives the pitches", {0, 1, 0, 1}, 1, 1, true, "c4/w", "c4/w"},
      {"three chosen in the list", {1, 1, 1, 0}, 1, 4, false, "c4/w", "g4/w"},
      {"none chosen, a region of one staff", {}, 2, 2, false, "c4/w", "g4/w"},
      {"none chosen, the whole document of four staves: its top two", {}, 1, 4, true, "c5/w", "g4/w"},
      {"none chosen, three staves", {}, 2, 4, false, "c4/w", "g4/w"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("One").Layer(1, "c5/w")
        .Staff("Two").Layer(1, "c4/w")
        .Staff("Three").Layer(1, "d4/w")
        .Staff("Four").Layer(1, "g4/w")
        .Build();
    Defaults(kUtilityCombineRhythmsAndPitches);
    run_.ListSelection = row.chosen;
    boxes_.clear();
    // The box opens inside the run, so its answer has to be waiting before Combine is called. Rows
    // that succeed prepare none, because no box is expected there.
    if (!row.done) AnswerBox(u"OkBtn");
    EXPECT_EQ(Combine(row.firstSlot, row.lastSlot), row.done);
    // Compares the full list of boxes, so a success that shows any message fails as well.
    EXPECT_EQ(boxes_, row.done ? std::vector<std::u16string>{} : std::vector<std::u16string>{kTwoStaves});
    EXPECT_EQ(MusicOf(2, 1), row.second);
    EXPECT_EQ(MusicOf(4, 1), row.fourth);
  }
}

// A frame that does not load ends the run; the rhythm measure in hand is
// still written and both frames are freed.
TEST_F(CombineTest, AFailedLoadWritesTheRhythmInHandAndFreesBoth) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Pitches").Layer(1, "c5/w | d5/w")
      .Staff("Rhythm").Layer(1, "g4/h g4/h | g4/w")
      .Build();
  Defaults(kUtilityCombineRhythmsAndPitches);
  LogFrames();
  Frames() = FrameLog{};
  // Calls 1 and 2 load the first measure of either staff. The rhythm's second half note then needs
  // a new pitch, and the load for it is the one that fails.
  finale_standin::FailFrameLoadAtCall(3);  // the pitch staff's second measure
  EXPECT_FALSE(Combine(1, 2, 2));
  // The first half note had already taken C5 and is saved with it; the second never got a pitch
  // and keeps G4.
  EXPECT_EQ(MusicOf(2, 1), "c5/h g4/h");
  EXPECT_TRUE(Frames().open.empty());
}

TEST_F(CombineTest, TheCommandCombinesAndIsOneUndoStep) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Pitches").Layer(1, "c5/q d5/q e5/q f5/q")
      .Staff("Rhythm").Layer(1, "g4/h g4/h")
      .Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 2);
  ASSERT_TRUE(GoFromMenu(u"QD &Combine Rhythms and Pitches..."));
  // Two rhythm notes use up two pitches, so E5 and F5 have no effect.
  EXPECT_EQ(MusicOf(2, 1), "c5/h d5/h");
  // GetCell counts layers from 0 and the score builder from 1, so layer 0 here is the music given
  // to Layer(1).
  for (const EXENTRY& e : finale_standin::GetCell(2, 1, 0)) EXPECT_EQ(e.flags2 & 0x0004, 0x0004) << "took pitches";
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Combine Rhythms and Pitches");
}

}  // namespace
