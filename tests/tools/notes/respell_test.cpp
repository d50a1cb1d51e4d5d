// Respell Notes the way the user runs it: "QD &Respell Notes" from the
// Plug-ins menu, no dialog, one undo step; the spellings it chooses from the
// notes around each one, and how often it loads a frame. Beside it the
// interval rating it chooses by.
#include "tools/notes/respell.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <map>
#include <string>
#include <tuple>

#include "engine_fixture.h"
#include "menu_driver.h"
#include "replaced_export.h"

namespace {

EXNOTE Spelled(int displacement, int alteration) {
  EXNOTE note{};
  note.displacement = static_cast<int16_t>(displacement);
  note.alteration = static_cast<int16_t>(alteration);
  return note;
}

TEST(RateInterval, PlainIntervalsRateOneOthersZeroAndContradictionsMinusOne) {
  struct Row {
    const char* name;
    EXNOTE x;
    int kx;
    EXNOTE y;
    int ky;
    int rate;
  } rows[] = {
      {"unison", Spelled(0, 0), 60, Spelled(0, 0), 60, 1},
      {"minor second up", Spelled(1, -1), 61, Spelled(0, 0), 60, 1},
      {"augmented unison", Spelled(0, 1), 61, Spelled(0, 0), 60, 0},
      {"major third", Spelled(2, 0), 64, Spelled(0, 0), 60, 1},
      {"diminished fourth", Spelled(3, -1), 64, Spelled(0, 0), 60, 0},
      {"tritone as a fourth", Spelled(3, 1), 66, Spelled(0, 0), 60, 1},
      {"tritone as a fifth", Spelled(4, -1), 66, Spelled(0, 0), 60, 1},
      {"minor sixth, an inverted third", Spelled(5, -1), 68, Spelled(0, 0), 60, 1},
      {"augmented fifth", Spelled(4, 1), 68, Spelled(0, 0), 60, 0},
      {"minor second down", Spelled(-1, 0), 59, Spelled(0, 0), 60, 1},
      {"written above, sounding below", Spelled(1, -2), 60, Spelled(0, 1), 61, -1},
      {"written apart, sounding alike", Spelled(2, 1), 65, Spelled(3, 0), 65, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RateInterval(row.x, row.kx, row.y, row.ky), row.rate);
  }
  EXPECT_EQ(dPitch(61, 72), 1);
  EXPECT_EQ(dSteps(-1, 0), 6);
}

class RespellTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // The plug-in started in English, the region selected, the command chosen.
  void RespellFromMenu(int from, int to, int lastSlot = 1) {
    if (!finale_standin::PluginRunning()) StartPluginIn(finale_standin::Language::English);
    Select(from, 0, to, kEndOfMeasure, 1, lastSlot);
    ASSERT_TRUE(ChooseMenuItem(u"QD &Respell Notes"));
  }
};

TEST_F(RespellTest, ChoosesEachSpellingFromTheNotesAroundIt) {
  struct Row {
    const char* name;
    std::string music;     // measures 1 and 2 of one staff
    std::string measure1;  // measure 1 after the run
    std::string measure2;
  } rows[] = {
      {"white keys written with accidentals become naturals", "e#4/q b#3/q cb4/q f##4/q | r/w",
       "f4/q c4/q b3/q g4/q", "r/w"},
      {"a rising chromatic line keeps its sharp", "r/w | c4/q c#4/q d4/q r/q", "r/w", "c4/q c#4/q d4/q r/q"},
      {"and a flat there becomes a sharp", "r/w | c4/q db4/q d4/q r/q", "r/w", "c4/q c#4/q d4/q r/q"},
      {"a pitch two notes back is spelled as there", "f#4/q g4/q gb4/q r/q | r/w", "f#4/q g4/q f#4/q r/q", "r/w"},
      {"across a bar line", "r/h f#4/q g4/q | gb4/h r/h", "r/h f#4/q g4/q", "f#4/h r/h"},
      {"as respelled in the measure before", "r/q f#4/q g4/q gb4/q | g4/q gb4/q r/h", "r/q f#4/q g4/q f#4/q",
       "g4/q f#4/q r/h"},
      {"a first note has no notes before: only the white-key rule", "db4/q e#4/q r/h | r/w", "db4/q f4/q r/h",
       "r/w"},
      {"one pitch in a chord is spelled alike", "d4/q <c4 d#4 eb4>/h r/q | r/w", "d4/q <c4 eb4 eb4>/h r/q", "r/w"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(2).Staff("Flute").Layer(1, row.music).Build();
    RespellFromMenu(1, 2);
    EXPECT_EQ(testkit::MusicOf(1, 1), row.measure1);
    EXPECT_EQ(testkit::MusicOf(1, 2), row.measure2);
    StopPluginAndDialogs();
  }
}

TEST_F(RespellTest, EntriesFromTheFirstRespelledOnAreMarkedForAnAccidentalCheck) {
  testkit::ScoreBuilder().Measures(2).Staff("Flute").Layer(1, "c4/q d4/q e#4/q g4/q | a4/q b#4/q c5/q d5/q").Build();
  RespellFromMenu(1, 2);
  std::vector<bool> marked;
  for (int16_t measure : {1, 2})
    for (const EXENTRY& entry : finale_standin::GetCell(1, measure, 0))
      marked.push_back((entry.flags2 & kEntry2CheckAccidentals) != 0);
  EXPECT_EQ(marked, (std::vector<bool>{false, false, true, true, false, true, true, true}));
}

TEST_F(RespellTest, OneUndoStepThatCtrlZTakesBack) {
  struct Case {
    finale_standin::Language menu;
    std::u16string item, title;
  } cases[] = {{finale_standin::Language::English, u"QD &Respell Notes", u"QD Respell Notes"},
               {finale_standin::Language::German, u"QD &Enharmonik korrigieren", u"QD Enharmonik korrigieren"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title.begin(), c.title.end()));
    testkit::ScoreBuilder().Measures(2).Staff("Flute").Layer(1, "e#4/q c4/q db4/q d4/q | cb5/w").Build();
    const std::string before = testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(1, 2);
    StartPluginIn(c.menu);
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(c.item));
    EXPECT_EQ(testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(1, 2), "f4/q c4/q c#4/q d4/q | b4/w");
    ASSERT_EQ(finale_standin::UndoSteps().size(), 1u);
    EXPECT_EQ(finale_standin::UndoSteps()[0], c.title);
    TypeKey('Z', VK_CONTROL);
    EXPECT_EQ(testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(1, 2), before);
    StopPluginAndDialogs();
  }
}

// The tritone rule may respell N1, the next note, in a later measure that the
// walk holds only in its look-ahead cache: that frame is saved, so the
// respelling stays even where the walk does not come (the selection ends
// before it), and Ctrl+Z takes it back with the rest.
TEST_F(RespellTest, ANextNoteRespelledInALaterMeasureIsKept) {
  struct Row {
    const char* name;
    int lastMeasure;  // of the selection
    std::string measure1, measure2;
  } rows[] = {
      {"the selection ends before the next note", 1, "c4/h gb4/h", "bb4/h c5/h"},
      {"the walk comes to it", 2, "c4/h gb4/h", "bb4/h c5/h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(2).Staff("Flute").Layer(1, "c4/h f#4/h | a#4/h c5/h").Build();
    RespellFromMenu(1, row.lastMeasure);
    EXPECT_EQ(testkit::MusicOf(1, 1), row.measure1);
    EXPECT_EQ(testkit::MusicOf(1, 2), row.measure2);
    ASSERT_EQ(finale_standin::UndoSteps().size(), 1u);
    TypeKey('Z', VK_CONTROL);
    EXPECT_EQ(testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(1, 2), "c4/h f#4/h | a#4/h c5/h");
    StopPluginAndDialogs();
  }
}

// The walk and the layer's two caches share the frames of a voice: each frame
// is loaded once, however far apart the notes are, and every one is freed.
TEST_F(RespellTest, NoFrameIsLoadedTwiceInAWholeRun) {
  testkit::ScoreBuilder()
      .Measures(8)
      .Staff("Flute")
      .Layer(1, "c4/q c#4/q d4/q eb4/q | r/w | r/w | f#4/h gb4/h | r/w | ab4/q g4/q r/h | r/w | bb4/w")
      .Layer(2, "r/w | db5/w | r/w | r/w | c#5/w | r/w | d#5/w | r/w")
      .Staff("Cello", "bass")
      .Layer(1, "c3/w | c#3/w | db3/w | d3/w | eb3/w | e3/w | f#3/w | gb3/w")
      .Build();
  LogFrames();
  RespellFromMenu(1, 8, 2);
  std::map<std::tuple<int, int, int>, int> loads;
  for (const auto& load : Frames().loads) ++loads[load];
  for (const auto& [frame, count] : loads) {
    const auto& [measure, slot, layer] = frame;
    EXPECT_EQ(count, 1) << "measure " << measure << " slot " << slot << " layer " << layer;
  }
  EXPECT_EQ(loads.size(), 8u * 4u * 2u) << "the walk comes to every measure of every layer of both staves";
  EXPECT_EQ(Frames().frees, static_cast<int>(Frames().loads.size()));
}

// After a voice's last notes, the last note looks ahead over every later
// measure for the notes that follow: a run holds a few frames at a time,
// however many measures of rests follow, and loads none more than twice. A
// second run finds nothing to change, and Ctrl+Z takes the first back.
TEST_F(RespellTest, RestsAfterTheLastNotesKeepAFewFramesLoadedHoweverLong) {
  constexpr int kMeasures = 150;
  constexpr size_t kFewFrames = 6;
  std::string music = "c4/s d#4/s r/s r/s r/q r/h";
  for (int m = 2; m <= kMeasures; ++m) music += " | r/w";
  testkit::ScoreBuilder().Measures(kMeasures).Staff("Flute").Layer(1, music).Build();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    LogFrames();
    Frames() = FrameLog{};
    RespellFromMenu(1, kMeasures);
    EXPECT_EQ(testkit::MusicOf(1, 1), "c4/s eb4/s r/s r/s r/q r/h") << "no notes follow: a minor third";
    EXPECT_LE(Frames().mostOpen, kFewFrames);
    std::map<std::tuple<int, int, int>, int> loads;
    for (const auto& load : Frames().loads) ++loads[load];
    for (const auto& [frame, count] : loads) {
      const auto& [measure, slot, layer] = frame;
      EXPECT_LE(count, 2) << "measure " << measure << " slot " << slot << " layer " << layer;
    }
    EXPECT_EQ(loads.size(), static_cast<size_t>(kMeasures) * 4) << "every measure of every layer";
    EXPECT_EQ(Frames().frees, static_cast<int>(Frames().loads.size()));
  }
  TypeKey('Z', VK_CONTROL);
  TypeKey('Z', VK_CONTROL);
  EXPECT_EQ(testkit::MusicOf(1, 1), "c4/s d#4/s r/s r/s r/q r/h");
}

// Finale's key numbers, counted as the run asks them.
PFX_NoteToMidi gHostNoteToMidi = nullptr;
int gKeyNumberQuestions = 0;
int16_t CountedNoteToMidi(const EXNOTE* note, uint16_t key, EVERSION ver) {
  ++gKeyNumberQuestions;
  return gHostNoteToMidi(note, key, ver);
}

// A black key is looked at again as a neighbour of the notes around it, in
// its measure and across bar lines, and a spelling stands for other pitches
// under other keys. What Finale answers about a spelling under a key is
// worked out once a run: a passage played four times asks Finale no more
// than played twice (where it already meets every key change and bar line it
// has), and each key's answers stay its own.
TEST_F(RespellTest, APassagePlayedFourTimesAsksFinaleNoMoreThanPlayedTwice) {
  const std::string once = "c4/q db4/q d4/q f#4/q | c4/q db4/q d4/q f#4/q | c4/q db4/q d4/q gb4/q | ";
  const std::string lower = "f#4/q g4/q gb4/q r/q | a#4/q b4/q c5/q c#5/q | d5/q db5/q c5/q r/q | ";
  std::vector<int> questions;
  for (int times : {2, 4}) {
    SCOPED_TRACE(times);
    std::string upper, second;
    testkit::ScoreBuilder builder;
    builder.Measures(3 * times);
    for (int i = 0; i < times; ++i) {
      upper += once;
      second += lower;
      builder.Key("G major", 3 * i + 2, 3 * i + 2).Key("Eb major", 3 * i + 3, 3 * i + 3);
    }
    builder.Staff("Flute").Layer(1, upper.substr(0, upper.size() - 3)).Layer(2, second.substr(0, second.size() - 3));
    builder.Build();
    ReplacedExport counted("FX_NoteToMidi", &CountedNoteToMidi);
    gHostNoteToMidi = counted.Original<PFX_NoteToMidi>();
    gKeyNumberQuestions = 0;
    RespellFromMenu(1, 3 * times);
    counted.Restore();
    questions.push_back(gKeyNumberQuestions);
    // A rising chromatic line in sharps under C and G major.
    for (int i = 0; i < times; ++i)
      for (int16_t measure : {1, 2}) {
        SCOPED_TRACE(measure);
        const std::string music = testkit::MusicOf(1, static_cast<int16_t>(3 * i + measure));
        EXPECT_EQ(music.substr(0, music.rfind(' ')), "c4/q c#4/q d4/q");
      }
    StopPluginAndDialogs();
  }
  ASSERT_GT(questions[0], 0);
  EXPECT_EQ(questions[1], questions[0]);
}

}  // namespace
