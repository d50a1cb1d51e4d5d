// Rests run by the engine with the options a user ticks: rests split in
// triple metres, notes halved by inserted rests, whole-measure rests
// centred, and the minimised frame handed to Finale's rhythm simplification.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "menu_driver.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "tools/notes/rests.h"

namespace {

// Options of Rests by field.

// The cell as "n1024 r512 ...": note or rest and notated duration.
std::string Shape(int measure = 1) {
  // Durations count 1024 to the quarter note, so an eighth note and a dotted quarter rest read
  // "n512 r1536". The blank goes in only when something stands before it, so an empty cell gives
  // an empty string.
  std::string shape;
  for (const EXENTRY& e : finale_standin::GetCell(1, static_cast<int16_t>(measure), 0)) {
    if (!shape.empty()) shape += ' ';
    shape += ((e.flags & kEntryHasNotes) != 0 ? "n" : "r") + std::to_string(e.duration);
  }
  return shape;
}

// Most tests here call the tool directly, with its options by name and no dialog. The last one
// starts the plug-in instead and goes through the menu and the options page.
class RestsTest : public EngineTest {
 protected:
  // Runs Rests with these options set (value, or text for option 8) and
  // every other option off.
  static int Run(const RowValues& options, const std::string& onlyDuration = "") {
    TFMisc run;
    // The duration text is added as one more row, so the callers' lists hold only numbers. Left
    // empty it sets no limit: with splitNotes, both half notes of "c4/h d4/h" are split.
    RowValues values = options;
    values.emplace_back("onlyDuration", onlyDuration);
    // The answer is kept while the open edits are ended, so a caller can assert it and then read
    // the cell with nothing left open.
    const int result = RunTool(run, RestsOptionRows(), values, StartFrom::AsTheyStand);
    FX_EndAllFinaleEdit();
    return result;
  }
};

// Each result fills the same time as its music. In 6/8 the quarter rest of 1024 becomes 512 + 512;
// in 3/2 the whole rest of 4096 becomes 2048 + 2048 beside the half rest already there. The text
// "x" acts as "4", so only the quarter e4 is cut, to n512 r512.
TEST_F(RestsTest, SplitsRestsAndNotesAsTheOptionsSay) {
  struct Row {
    const char* what;
    const char* time;
    const char* music;
    RowValues options;
    const char* onlyDuration;
    const char* after;
  } rows[] = {
      {"6/8 quarter rest, option 2: two eighths", "6/8", "r/q c4/e c4/q.", {{"splitQuarterRests", 1}}, "",
       "r512 r512 n512 n1536"},
      {"the same rest in 2/4 stays", "2/4", "r/q c4/q", {{"splitQuarterRests", 1}}, "", "r1024 n1024"},
      {"3/2 whole and half rest, option 0: halves", "3/2", "r/w r/h", {{"splitWholeRests", 1}}, "",
       "r2048 r2048 r2048"},
      {"3/4 half rest, option 1: quarters", "3/4", "r/h c4/q", {{"splitHalfRests", 1}}, "", "r1024 r1024 n1024"},
      {"half note before a rest, options 7 and 11: stays", "4/4", "c4/h r/h",
       {{"splitNotes", 1}, {"keepBeforeRests", 1}}, "", "n2048 r2048"},
      {"notes halved, the rest after each", "4/4", "c4/h d4/h", {{"splitNotes", 1}}, "", "n1024 r1024 n1024 r1024"},
      {"option 12 puts the rest first", "4/4", "c4/h d4/h", {{"splitNotes", 1}, {"restFirst", 1}}, "",
       "r1024 n1024 r1024 n1024"},
      {"option 8 \"8\" splits only eighths", "4/4", "c4/e d4/e e4/q f4/h", {{"splitNotes", 1}}, "8",
       "n256 r256 n256 r256 n1024 n2048"},
      {"an option-8 text that is no number counts as 4", "4/4", "c4/e d4/e e4/q f4/h", {{"splitNotes", 1}}, "x",
       "n512 n512 n512 r512 n2048"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1, row.time).Staff("One").Layer(1, row.music).Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run(row.options, row.onlyDuration), 1);
    EXPECT_EQ(Shape(), row.after);
  }
}

// A note whose notated duration is 0 (damaged data) is never used as a divisor.
TEST_F(RestsTest, ANoteOfNotatedDurationZeroIsLeftAlone) {
  // Tried without a limit and with a duration to compare against, as the text decides which notes
  // are split.
  for (const char* onlyDuration : {"", "4"}) {
    SCOPED_TRACE(onlyDuration);
    testkit::ScoreBuilder().Measures(1).Staff("One").Build();
    // The zero-length note comes first and a whole note of 4096 follows, so a rest inserted after
    // the first would show at index 1.
    finale_standin::SetCell(1, 1, 0,
                            {finale_standin::MakeEntry(0, {finale_standin::MakeNote(0)}),
                             finale_standin::MakeEntry(4096, {finale_standin::MakeNote(2)})});
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_EQ(Run({{"splitNotes", 1}}, onlyDuration), 1);
    const std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
    // The count is a minimum because with no limit the whole note may itself be halved and add a
    // rest. It also guards the index used below.
    ASSERT_GE(cell.size(), 2u);
    EXPECT_EQ(cell[0].duration, 0);
    EXPECT_NE(cell[1].flags & kEntryHasNotes, 0u) << "no rest was put after it";
  }
}

// The offset is half the scaled width less 44, with a scaling of 10000 standing for 100 %. For 300
// at 8000 that is 120 - 44 = 76. For 30000 at 25000 it would be 37500 - 44 = 37456, more than an
// int16_t holds, so 32767 is expected.
TEST_F(RestsTest, ALoneRestIsCentredByTheMeasureWidthAndItsSystemsScaleAWholeRestNever) {
  struct Row {
    const char* what;
    const char* time;
    const char* music;
    int16_t offset;
    int width = 300;
    int16_t scaling = 8000;
  } rows[] = {
      {"a dotted half filling 3/4", "3/4", "r/h.", 300 * 8000 / 20000 - 44},
      {"a whole rest", "4/4", "r/w", 0},
      {"a rest beside a note", "3/4", "r/h c4/q", 0},
      {"30000 EVPU at 250 %: the offset stops at the field's end", "3/4", "r/h.", 32767, 30000, 25000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1, row.time).Width(row.width).Staff("One").Layer(1, row.music).Build();
    // The end measure is the first one after the system, so 1 and 2 cover measure 1 alone.
    EDTStaffSystemSpec2005 system{};
    system.startMeasure = 1;
    system.endMeasure = 2;
    system.scaling = row.scaling;
    std::vector<uint8_t> bytes(sizeof system);
    std::memcpy(bytes.data(), &system, sizeof system);
    finale_standin::PutRecord(MakeExtag('S', 'O', 'S', 'S'), finale_standin::OtherKey(1), bytes);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    // Both centring options are on in every row, so the zeros come from the music itself: the
    // whole rest, or the note beside the rest.
    ASSERT_EQ(Run({{"centre", 1}, {"centreOthers", 1}}), 1);
    EXPECT_EQ(finale_standin::GetCell(1, 1, 0)[0].hOffset, row.offset);
  }
}

// With "Simplify rhythm" a frame the minimiser changed is reduced before it
// is saved.
TEST_F(RestsTest, MinimisedFramesAreReducedBeforeTheyAreSavedWithSimplifyRhythm) {
  for (const bool simplify : {true, false}) {
    SCOPED_TRACE(simplify);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "r/q r/e r/e c4/q r/q").Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    // Only the growth of this list is compared, so frames reduced earlier do not matter.
    const size_t reduced = finale_standin::ReducedFrames().size();
    ASSERT_EQ(Run({{"minimize", 1}, {"simplifyRhythm", simplify ? 1 : 0}}), 1);
    EXPECT_EQ(finale_standin::ReducedFrames().size(), reduced + (simplify ? 1 : 0));
    // The minimiser turns c4/q r/q into one half note either way. The leading rests of 1024 + 512
    // + 512 become a single 2048 only when the frame is reduced as well.
    EXPECT_EQ(Shape(), simplify ? "r2048 n2048" : "r1024 r512 r512 n2048");
  }
}

// With ties the note on beat 1.5 takes up the rests after it: 512 for the first rest, then 1024 +
// 1024 + 1536, together the 4096 of a 4/4 measure.
TEST_F(RestsTest, FromTheMenuMinimizeLengthensTheNotesBeforeRests) {
  struct Row {
    const char* name;
    std::string music;
    bool ties;
    std::string result;
  } rows[] = {
      {"a quarter with rests on beat 1 becomes a whole note", "c4/q r/q r/h", false, "c4/w"},
      {"on beat 1.5 it stays", "r/e c4/q r/q r/q r/e", false, "r/e c4/q r/q r/q r/e"},
      {"on beat 1.5 with ties: tied notes", "r/e c4/q r/q r/q r/e", true, "r/e c4/q~ c4@20000000/q~ c4@20000000/q."},
      {"a note a tuplet governs stays, also when it lasts as written", "2:1/q(c4/h 1:1/h(d4/e)) r/q r/h", true,
       "2:1/q(c4/h 1:1/h(d4/e)) r/q r/h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, row.music).Build();
    StartPluginIn(finale_standin::Language::English);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(u"QD R&ests..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    ShowPage(*dialog, 2);
    SetCheck(*dialog, RowField(RestsOptionRows(), "minimize"), true);
    // Set both ways, not just ticked, so that a row does not depend on what the dialog shows when
    // it opens.
    SetCheck(*dialog, RowField(RestsOptionRows(), "allowTies"), row.ties);
    ClickButton(*dialog, u"Go");
    EXPECT_EQ(testkit::MusicOf(1, 1), row.result);
    // One undo step when the music changed; a run that left it leaves none.
    if (row.result == row.music) {
      // A row whose result equals its music also states that no undo step may appear. Both are
      // compared as text, so a row must spell its music just as MusicOf does.
      EXPECT_TRUE(finale_standin::UndoSteps().empty());
    } else {
      EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{u"QD Rests"});
      ASSERT_TRUE(finale_standin::Undo());
    }
    // For a changed row this shows that the single undo restored the music; for the others it
    // repeats that nothing moved.
    EXPECT_EQ(testkit::MusicOf(1, 1), row.music);
    StopPluginAndDialogs();
  }
}

}  // namespace
