// Explode to Layers: which voice each note of a chord goes to (the simple
// distribution, the ranges of the configuration and the nearest centre), the
// staves and layers the voices live in, what the tool refuses before it
// changes anything, and the command from the menu.
#include "tools/parts/explode_layers.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <climits>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "menu_driver.h"
#include "tools/parts/join_rests.h"

namespace {

using testkit::MusicOf;

class ExplodeTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    Host.PSelRegion = nullptr;
    EngineTest::TearDown();
  }
  // Runs the tool on measures from..to of the staff at `slot`, as the
  // dispatch hands it its region.
  bool Explode(const ExplodeOptions& options, int from = 1, int to = 1, int slot = 1) {
    region_ = EREGION{};
    region_.start = {0, static_cast<int16_t>(slot), static_cast<int16_t>(from), 0};
    region_.end = {0, static_cast<int16_t>(slot), static_cast<int16_t>(to), kEndOfMeasure};
    Host.PSelRegion = &region_;
    return ExplodeToLayers(options);
  }
  EREGION region_{};
};

// The voices the rows of one chord (MIDI notes, lowest first) go to: per row
// from the top, the voices that take it.
std::vector<std::vector<int>> Voices(const ExplodeOptions& options, const std::vector<std::vector<int>>& entries,
                                     size_t k = 0) {
  VoiceAssignment table(options);
  table.Assign(entries, k);
  std::vector<std::vector<int>> rows;
  for (int r = 0; r < static_cast<int>(entries[k].size()); ++r) {
    rows.emplace_back();
    for (int v = 0; v < options.voices; ++v)
      if (table.Takes(r, v)) rows.back().push_back(v);
  }
  return rows;
}

TEST(SATBOfsTest, TheLetterAtTheVoicesPlaceNamesItsRange) {
  struct Row {
    int voice;
    const char* configuration;
    int range;
  } rows[] = {{0, "SATB", 0}, {1, "SATB", 1}, {2, "SATB", 2}, {3, "SATB", 3}, {4, "SATB", 1},
              {0, "sATB", 1}, {3, "SATb", 1}, {0, "XB", 1},   {1, "XB", 3},   {0, "", 1},
              {2, "BBS", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "voice " << row.voice << " of \"" << row.configuration << '"');
    EXPECT_EQ(SATBOfs(row.voice, row.configuration), row.range);
  }
}

TEST(VoiceAssignmentTest, RowsGoToVoicesByCountRangeAndCentre) {
  struct Row {
    const char* what;
    int voices;
    const char* configuration;
    int extraNotesVoice;
    std::vector<std::vector<int>> entries;  // the chord to place is the first
    std::vector<std::vector<int>> rows;
  } rows[] = {
      {"as many notes as voices: from the top", 2, "SATB", 1, {{60, 64}}, {{0}, {1}}},
      {"five notes, four voices, the second takes the surplus", 4, "SATB", 2, {{48, 52, 55, 60, 64}},
       {{0}, {1}, {1}, {2}, {3}}},
      {"the surplus voice beyond the voices: the last takes it", 2, "SATB", 7, {{48, 52, 55, 60, 64}},
       {{0}, {1}, {1}, {1}, {1}}},
      {"\"SAB\" is too short for four voices: the top voices, rests below", 4, "SAB", 1, {{55, 64}}, {{0}, {1}}},
      {"each row fits one range only: soprano and bass", 4, "SATB", 1, {{36, 81}}, {{0}, {3}}},
      {"every range fits: the nearest centres, tenor and bass", 4, "SATB", 1, {{48, 60}}, {{2}, {3}}},
      {"G3 is below the soprano: the alto takes it", 2, "SA", 1, {{55}}, {{1}}},
      {"a lowercase s sings alto: both fit, the upper voice wins the tie", 2, "sA", 1, {{55}}, {{0}}},
      {"two rows at one centre are pulled apart", 4, "SATB", 1, {{71, 72}}, {{0}, {1}}},
      {"the window looks ahead until a note settles the voices", 4, "SATB", 1, {{60}, {}, {81}}, {{0}}},
      {"a window settled by a smaller chord: the row it leaves by its centre", 4, "SATB", 1, {{60, 72}, {84}},
       {{0}, {2}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ExplodeOptions options;
    options.voices = row.voices;
    options.configuration = row.configuration;
    options.extraNotesVoice = row.extraNotesVoice;
    EXPECT_EQ(Voices(options, row.entries), row.rows);
  }
}

TEST(ExplodeCaptionsTest, GermanCaptionsFieldByField) {
  const std::u16string german[] = {
      u"/Haupteinstellungen/Verteilung auf existierende Systeme unterhalb des Quellsystems.\n"
      u"Tonumf\u00E4nge werden nur bei weniger Tonh\u00F6hen als Stimmen benutzt.\nEbenen pro Zielsystem",
      u"Zielstimmen",
      u"Quelle \u00FCberschreiben",
      u"Besetzung",
      u"Welche Stimme erh\u00E4lt \u00FCberz\u00E4hlige Tonh\u00F6hen",
      u"Pausen mehrerer Ebenen vereinigen",
      u"Einzelt\u00F6ne in wieviele Stimmen \u00FCbertragen",
      u"/Tonumfang/SOPRAN - min. Tonh\u00F6he",
      u"max.",
      u"ALT - min. Tonh\u00F6he",
      u"max.",
      u"TENOR - min. Tonh\u00F6he",
      u"max.",
      u"BASS - min. Tonh\u00F6he",
      u"max.",
  };
  ASSERT_EQ(DialogFieldCount(kUtilityExplodeToLayers), 15);
  for (int field = 0; field < 15; ++field) {
    SCOPED_TRACE(field);
    EXPECT_EQ(std::u16string(Dialog[kUtilityExplodeToLayers][static_cast<size_t>(field)].CaptionDE),
              german[field]);
  }
}

// Defaults: two voices in layers 1 and 2 of the source staff itself.
TEST_F(ExplodeTest, DefaultsSplitTwoNoteChordsIntoTheSourcesFirstTwoLayers) {
  testkit::ScoreBuilder().Measures(1).Staff("Choir").Layer(1, "<c4 e4>/q <d4 f4>/q g4/q r/q").Build();
  EXPECT_TRUE(Explode(ExplodeOptions{}));
  EXPECT_EQ(MusicOf(1, 1, 1), "e4/q f4/q g4/q r/q@1000000");
  EXPECT_EQ(MusicOf(1, 1, 2), "c4/q d4/q g4/q r/q@1000000");
}

TEST_F(ExplodeTest, WithoutOverwriteTheVoicesFillTheStavesBelow) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Piano").Layer(1, "<c4 e4 g4 c5>/h r/h")
      .Staff("S/A")
      .Staff("T/B")
      .Build();
  ExplodeOptions options;
  options.voices = 4;
  options.overwriteSource = false;
  options.joinRests = false;
  EXPECT_TRUE(Explode(options));
  EXPECT_EQ(MusicOf(1, 1, 1), "<c4 e4 g4 c5>/h r/h") << "the source stays";
  EXPECT_EQ(MusicOf(2, 1, 1), "c5/h r/h");
  EXPECT_EQ(MusicOf(2, 1, 2), "g4/h r/h");
  EXPECT_EQ(MusicOf(3, 1, 1), "e4/h r/h");
  EXPECT_EQ(MusicOf(3, 1, 2), "c4/h r/h");
}

// The checks before anything is written: each refusal says why and leaves
// the score as it was.
TEST_F(ExplodeTest, RefusalsLeaveTheScoreAsItWas) {
  struct Row {
    const char* what;
    int staves;
    std::string layer2;  // of the source staff, from measure 2
    std::string below;   // layer 1 of the staff below, from measure 2
    int voices, layersPerStaff;
    bool overwrite;
    std::u16string message;
  } rows[] = {
      {"eleven voices of one layer need eleven staves", 3, "", "", 11, 1, true,
       u"Can explode to a maximum of 10 staves"},
      {"four voices below, one staff below", 2, "", "", 4, 2, false,
       u"Cannot find destination staff - please check that enough empty staves are present to match the option "
       u"settings in the plug-in's dialog."},
      {"music on the staff below in measure 2", 2, "", "c4/w", 2, 2, false,
       u"Exploding would overwrite music in measure 2 of a destination staff. Please choose empty staves or layers."},
      {"music in the source's second layer", 1, "c4/w", "", 2, 2, true,
       u"Exploding would overwrite music in measure 2 of a destination staff. Please choose empty staves or layers."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder builder;
    builder.Measures(2).Staff("One").Layer(1, "<c4 e4>/w | <d4 f4>/w");
    if (!row.layer2.empty()) builder.Layer(2, row.layer2, 2);
    for (int s = 2; s <= row.staves; ++s) {
      builder.Staff("Below");
      if (s == 2 && !row.below.empty()) builder.Layer(1, row.below, 2);
    }
    builder.Build();
    const std::string before = MusicOf(1, 1) + MusicOf(1, 2) + MusicOf(1, 2, 2) + MusicOf(2, 1) + MusicOf(2, 2);
    ExplodeOptions options;
    options.voices = row.voices;
    options.layersPerStaff = row.layersPerStaff;
    options.overwriteSource = row.overwrite;
    boxes_.clear();
    AnswerBox(u"OkBtn");
    EXPECT_FALSE(Explode(options, 1, 2));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], row.message);
    EXPECT_EQ(MusicOf(1, 1) + MusicOf(1, 2) + MusicOf(1, 2, 2) + MusicOf(2, 1) + MusicOf(2, 2), before);
  }
}

TEST_F(ExplodeTest, AMeasureWithAnEmptySourceIsLeftAlone) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("One").Layer(1, "<c4 e4>/w").Layer(2, "", 1).Layer(3, "r/w | g4/w")
      .Build();
  ExplodeOptions options;
  options.layersPerStaff = 4;
  EXPECT_TRUE(Explode(options, 1, 1));
  EXPECT_EQ(MusicOf(1, 1, 1), "e4/w");
  EXPECT_EQ(MusicOf(1, 1, 2), "c4/w");
  EXPECT_EQ(MusicOf(1, 2, 3), "g4/w");
}

// Only rests for a voice: a voice elsewhere is not written, the source
// layer itself is, so that its chord does not stay beside the notes.
TEST_F(ExplodeTest, AVoiceOfRestsIsWrittenOnlyWhereItReplacesTheSource) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/w").Staff("Two").Staff("Three").Build();
  ExplodeOptions options;
  options.singleNoteCopies = 1;  // C4 sings alto by the nearest centre: voice 1
  options.layersPerStaff = 1;
  options.overwriteSource = false;
  EXPECT_TRUE(Explode(options));
  EXPECT_EQ(MusicOf(2, 1), "") << "voice 0 got only a rest: not saved";
  EXPECT_EQ(MusicOf(3, 1), "c4/w");

  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/w").Build();
  options.overwriteSource = true;
  options.layersPerStaff = 2;
  EXPECT_TRUE(Explode(options));
  EXPECT_EQ(MusicOf(1, 1, 1), "r/w");
  EXPECT_EQ(MusicOf(1, 1, 2), "c4/w");
}

// The source's tuplets reach every voice, also when the first voice
// replaces the source layer itself.
TEST_F(ExplodeTest, TupletsReachEveryVoiceAlsoOverTheSource) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "3:2(<c4 e4>/e <d4 f4>/e <e4 g4>/e) r/q r/h").Build();
  EXPECT_TRUE(Explode(ExplodeOptions{}));
  EXPECT_EQ(MusicOf(1, 1, 1), "3:2(e4/e f4/e g4/e) r/q@1000000 r/h@1000000");
  EXPECT_EQ(MusicOf(1, 1, 2), "3:2(c4/e d4/e e4/e) r/q@1000000 r/h@1000000");
}

// A voice's entries last as their tuplets say, whether or not rests are
// joined afterwards: three eighths in the time of two take a third of 1024
// each, the last ending where the triplet does, and the rests follow them.
TEST_F(ExplodeTest, TupletNotesOfTheVoicesLastAsTheTupletSays) {
  const std::vector<std::pair<int32_t, int32_t>> timing{{0, 341}, {341, 341}, {682, 342}, {1024, 1024}, {2048, 2048}};
  for (const bool joinRests : {false, true}) {
    SCOPED_TRACE(joinRests ? "rests joined" : "rests not joined");
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "3:2(<c4 e4>/e <d4 f4>/e <e4 g4>/e) r/q r/h").Build();
    ExplodeOptions options;
    options.joinRests = joinRests;
    EXPECT_TRUE(Explode(options));
    for (int16_t layer : {0, 1}) {
      SCOPED_TRACE(layer + 1);
      std::vector<std::pair<int32_t, int32_t>> voice;  // position, actual duration
      for (const EXENTRY& e : finale_standin::GetCell(1, 1, layer))
        voice.emplace_back(int32_t{e.position}, int32_t{e.actualDuration});
      EXPECT_EQ(voice, timing);
    }
  }
}

// Every field of every entry of staves 1 to 4 in measures 1 to 3, with
// the music as read back (tuplets, floating rests), one line a cell.
std::vector<std::string> EveryCell() {
  std::vector<std::string> cells;
  for (int16_t staff = 1; staff <= 4; ++staff)
    for (int16_t m = 1; m <= 3; ++m)
      for (int16_t layer = 0; layer < 4; ++layer) {
        std::ostringstream cell;
        cell << "staff " << staff << " measure " << m << " layer " << layer + 1 << ": " << MusicOf(staff, m, layer + 1);
        for (const EXENTRY& e : finale_standin::GetCell(staff, m, layer)) {
          cell << " [#" << e.entryNumber << std::hex << " f" << e.flags << " f2 " << e.flags2 << std::dec << " d"
               << e.duration << " h" << e.hOffset << " p" << e.position << " a" << e.actualDuration << " n"
               << e.noteCount;
          for (const EXNOTE& n : e.notes)
            cell << " (" << n.displacement << ',' << n.alteration << ',' << n.noteID << ',' << std::hex << n.flags
                 << std::dec << ')';
          cell << ']';
        }
        cells.push_back(cell.str());
      }
  return cells;
}

int JoinedRests() {
  int joined = 0;
  for (int16_t staff = 1; staff <= 4; ++staff)
    for (int16_t m = 1; m <= 3; ++m)
      for (int16_t layer = 0; layer < 4; ++layer)
        for (const EXENTRY& e : finale_standin::GetCell(staff, m, layer))
          joined += (e.flags & (kEntryHasNotes | kEntryFloatingRest)) == 0 && e.noteCount == 0 ? 1 : 0;
  return joined;
}

// Exploding joins the rests in the voices' frames before it saves them. The
// score it leaves is the one that exploding without joining, then joining
// each destination staff of each measure from its saved frames gives: every
// byte of every entry, the tuplets, the rests of layers that are no voice.
TEST_F(ExplodeTest, RestsJoinedBeforeSavingAsJoiningTheSavedVoices) {
  struct Row {
    const char* what;
    int voices, layersPerStaff;
    bool overwrite;
    const char* configuration;
    int singleNoteCopies;
    bool joins;  // whether any rests meet: never on staves of one layer with music
  } rows[] = {
      {"defaults", 2, 2, true, "SATB", 2, true},
      {"four voices on the two staves below, by the ranges", 4, 2, false, "SATB", 2, true},
      {"three voices in the source's layers 1 to 3, single notes once", 3, 4, true, "SAT", 1, true},
      {"one layer a staff: the source and the staff below", 2, 1, true, "SATB", 2, true},
      {"three staves below, voices of rests only", 3, 1, false, "SAT", 1, false},
  };
  auto build = [] {
    testkit::ScoreBuilder()
        .Measures(3)
        .Staff("One")
        .Layer(1, "<c4 e4>/q r/q <d4 f4 a4>/q g4/q | 3:2(<c4 e4>/e <d4 f4>/e e4/e) r/q r/h")
        .Layer(2, "c4/h r/h", 3)
        .Layer(4, "r/q r/q r/h | r/q r/q c5/h | e4/h r/h")
        .Staff("Two")
        .Staff("Three")
        .Staff("Four")
        .Build();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ExplodeOptions options;
    options.voices = row.voices;
    options.layersPerStaff = row.layersPerStaff;
    options.overwriteSource = row.overwrite;
    options.configuration = row.configuration;
    options.singleNoteCopies = row.singleNoteCopies;

    build();
    options.joinRests = false;
    ASSERT_TRUE(Explode(options, 1, 3));
    const int staves = (row.voices + row.layersPerStaff - 1) / row.layersPerStaff;
    for (int m = 1; m <= 3; ++m)
      for (int g = 0; g < staves; ++g) JoinRests(m, 1 + g + (row.overwrite ? 0 : 1), 0, INT_MAX);
    const std::vector<std::string> joinedAfterwards = EveryCell();
    EXPECT_EQ(JoinedRests() > 0, row.joins);

    build();
    options.joinRests = true;
    ASSERT_TRUE(Explode(options, 1, 3));
    const std::vector<std::string> joinedInHand = EveryCell();
    ASSERT_EQ(joinedInHand.size(), joinedAfterwards.size());
    for (size_t cell = 0; cell < joinedInHand.size(); ++cell) EXPECT_EQ(joinedInHand[cell], joinedAfterwards[cell]);
    EXPECT_TRUE(Host.CanAddNoteRecordToRests) << "later saves give rests their record again";
  }
}

// Each frame of a measure is loaded once and saved only when it changes:
// the check loads the destination layer of every measure, which the
// measure's turn then writes; there the source (the first voice's frame) and
// the two layers joining looks at are loaded, and the two voices are saved,
// the empty layers beside them not.
TEST_F(ExplodeTest, EachFrameOfAMeasureIsLoadedOnceAndSavedWhenItChanges) {
  testkit::ScoreBuilder().Measures(2).Staff("Choir").Layer(1, "<c4 e4>/h r/h | g4/h r/h").Build();
  LogFrames();
  EXPECT_TRUE(Explode(ExplodeOptions{}, 1, 2));
  using Frame = std::tuple<int, int, int>;  // measure, slot, layer
  const std::vector<Frame> loads{{1, 1, 1}, {2, 1, 1}, {1, 1, 0}, {1, 1, 2}, {1, 1, 3},
                                 {2, 1, 0}, {2, 1, 2}, {2, 1, 3}};
  const std::vector<Frame> saves{{1, 1, 0}, {1, 1, 1}, {2, 1, 0}, {2, 1, 1}};
  EXPECT_EQ(Frames().loads, loads);
  EXPECT_EQ(Frames().saves, saves);
  EXPECT_TRUE(Frames().open.empty()) << "every frame freed";
  EXPECT_EQ(MusicOf(1, 2, 1), "g4/h r/h@1000000");
  EXPECT_EQ(MusicOf(1, 2, 2), "g4/h r/h@1000000");
}

TEST_F(ExplodeTest, TheCommandExplodesAndIsOneUndoStep) {
  testkit::ScoreBuilder().Measures(2).Staff("Choir").Layer(1, "<c4 e4>/h <d4 f4>/h | g4/h r/h").Build();
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(GoFromMenu(u"QD Exp&lode to Layers..."));
  EXPECT_EQ(MusicOf(1, 1, 1), "e4/h f4/h");
  EXPECT_EQ(MusicOf(1, 1, 2), "c4/h d4/h");
  EXPECT_EQ(MusicOf(1, 2, 1), "g4/h r/h@1000000");
  EXPECT_EQ(MusicOf(1, 2, 2), "g4/h r/h@1000000");
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Explode to Layers");
}

}  // namespace
