// The smart shapes on music that Finale's own clear, copy and paste move:
// typed directly, and behind Smart Distribution and Smart Explosion, which
// move a staff's music down by those keys to make room for the parts they
// spread. A shape whose ends both stand on the music copied comes along,
// made anew on the pasted entries, naming the notes it named, as does a
// shape placed by position on it (which the plug-in's own copy then finds
// there: never doubled); one with an end outside stays where it stands, and
// follows the pasted copy of its entry where the clear takes the entry. No
// shape is left naming an entry that is gone; the document saves, opens and
// saves again as the same text; Go pressed again leaves it as it is;
// undoing every step gives back the document as it was, and redoing them
// all the document as they left it.
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/keyboard.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <win_standin.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "saved_document.h"

namespace {

namespace fs = finale_standin;

constexpr uint32_t kRunTime = 5000;  // a distribution's steps all run in it
constexpr uint32_t kLongRunTime = 20000;  // those of a distribution onto 35 staves too

enum class Command { Keys, Distribution, Explosion };

class ShapesOnMovedMusicTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }

  // Measures 1-2 of the staves at slots first..last.
  static void SelectMeasures(int firstSlot, int lastSlot) { Select(1, 0, 2, kEndOfMeasure, firstSlot, lastSlot); }

  // Measures 1-2 of a staff copied and pasted into staff 3 by the keys, as
  // the commands type them; then cleared where they were.
  static void MoveByKeys(int staff) {
    fs::MainWindow();
    SelectMeasures(staff, staff);
    testkit::TypeKey('C', VK_CONTROL);
    SelectMeasures(3, 3);
    testkit::TypeKey('V', VK_CONTROL);
  }
  static void ClearByKeys(int staff) {
    SelectMeasures(staff, staff);
    testkit::TypeKey(VK_BACK);
  }

  // Chooses the command over measures 1-2 (the Violins' staff for the
  // explosion, both staves for the distribution) and presses Go, answering
  // Yes when the explosion asks for more staves (where it does).
  void Go(Command command, bool first, bool explosionAsks = true) {
    SelectMeasures(1, command == Command::Distribution ? 2 : 1);
    if (first) {
      ASSERT_TRUE(ChooseMenuItem(command == Command::Distribution ? u"QD &Smart Distribution of grouped parts ..."
                                                                  : u"QD Smart &Explosion of multi-part staves..."));
    }
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    if (first && command == Command::Explosion && explosionAsks) AnswerBox(u"YesBtn");
    ClickButton(*dialog, u"Go");
    win_standin::Advance(kRunTime);
    EXPECT_TRUE(dialog->OKBtn->Enabled()) << "the run ended";
  }

  // The shapes stand there and their marks agree with the entries, after
  // the run and in the document saved and opened again, whose save is the
  // text saved.
  static void ExpectShapesSavedAndOpened(const std::vector<std::string>& shapes) {
    ExpectTheSameOnceSavedAndOpened([&shapes] {
      EXPECT_EQ(testkit::ShapePlaces(), shapes);
      EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    });
  }

  // Undoes every step done since `steps`: the document saves as `before`
  // and `places` lists `shapesBefore`; then redoes them all: it saves as it
  // did before the undos.
  template <class Places>
  static void ExpectEveryStepUndoneAndRedone(size_t steps, const std::string& before,
                                             const std::vector<std::string>& shapesBefore, Places places) {
    const std::string after = SavedText();
    const size_t done = fs::DoneUndoSteps();
    while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
    EXPECT_EQ(SavedText(), before) << "every step undone";
    EXPECT_EQ(places(), shapesBefore) << "every step undone";
    while (fs::DoneUndoSteps() < done) ASSERT_TRUE(fs::Redo());
    EXPECT_EQ(SavedText(), after) << "every step redone";
  }
};

// Violins in triple stops over a Cello, three measures, and for the keys an
// empty staff below to paste into (the commands add one); shapes on either,
// attached to entries or placed by position, each naming the notes `notes`
// gives for it (start and end note IDs). Entries as opened: the Violins'
// <g4 b4 d5> 1 (d5 ID 3) and b4 2 in measure 1, c5 3 in measure 2, d5
// 4 in measure 3; the Cello's c3 5, g3 6, c3 7 in measure 1, g2 8 in
// measure 2, c3 9 in measure 3.
struct Shape {
  scoredoc::SmartShape shape;
  int16_t startNote = 0;
  int16_t endNote = 0;
};
void BuildStrings(const std::vector<Shape>& shapes, bool emptyStaff) {
  testkit::ScoreBuilder b;
  b.Measures(3, "4/4")
      .Staff("Violins")
      .Layer(1, "<g4 b4 d5>/h b4/h | c5/w | d5/w")
      .Staff("Cello", "bass")
      .Layer(1, "c3/q g3/q c3/h | g2/w | c3/w");
  if (emptyStaff) b.Staff("Basses", "bass");
  for (const Shape& s : shapes) b.SmartShape(s.shape);
  b.Build();
  for (const Shape& s : shapes) testkit::NameShapeNotes(s.shape.number, s.startNote, s.endNote);
}

// Each row: the shapes, and where they stand before and after each way the
// music moves. The keys copy measures 1-2 of the staff the first shape
// starts on, paste them into the empty staff and clear them where they were.
// Smart Distribution adds two staves, moves the Cello down to the last and
// copies the Violins onto the other three; Smart Explosion asks to add
// staves for their three parts (Yes) and copies the Violins onto the two it
// adds below them; then each staff keeps its part.
TEST_F(ShapesOnMovedMusicTest, EachShapeOnTheMusicGoesWhereItsEntriesGo) {
  using S = scoredoc::SmartShape;
  struct Row {
    const char* what;
    std::vector<Shape> shapes;
    std::vector<std::string> before, pasted, cleared, distributed, exploded;
  } rows[] = {
      {"a slur over two entries of a measure",
       {{S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}}}},
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1"},
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
        "slur staff 3 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 1"},
       {"slur staff 3 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 1"},
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
        "slur staff 3 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 1",
        "slur staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 1"},
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
        "slur staff 4 layer 1 m1 entry 0 .. staff 4 layer 1 m1 entry 1",
        "slur staff 3 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 1"}},
      {"a glissando naming a note at each end, over the barline",
       {{S{.number = 1, .type = 25, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 2, 3}}, 3, 1}},
       {"glissando staff 1 layer 1 m1 entry 0 d5 .. staff 1 layer 1 m2 entry 0 c5"},
       {"glissando staff 1 layer 1 m1 entry 0 d5 .. staff 1 layer 1 m2 entry 0 c5",
        "glissando staff 3 layer 1 m1 entry 0 d5 .. staff 3 layer 1 m2 entry 0 c5"},
       {"glissando staff 3 layer 1 m1 entry 0 d5 .. staff 3 layer 1 m2 entry 0 c5"},
       // The lower parts keep b4 and g4 of the chord: the end there names no
       // note.
       {"glissando staff 1 layer 1 m1 entry 0 d5 .. staff 1 layer 1 m2 entry 0 c5",
        "glissando staff 3 layer 1 m1 entry 0 .. staff 3 layer 1 m2 entry 0 c5",
        "glissando staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m2 entry 0 c5"},
       {"glissando staff 1 layer 1 m1 entry 0 d5 .. staff 1 layer 1 m2 entry 0 c5",
        "glissando staff 4 layer 1 m1 entry 0 .. staff 4 layer 1 m2 entry 0 c5",
        "glissando staff 3 layer 1 m1 entry 0 .. staff 3 layer 1 m2 entry 0 c5"}},
      {"a hairpin attached to entries",
       {{S{.number = 1, .type = 3, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 2, 3}, .width = 36}}},
       {"crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m2 entry 0"},
       {"crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m2 entry 0",
        "crescendo staff 3 layer 1 m1 entry 1 .. staff 3 layer 1 m2 entry 0"},
       {"crescendo staff 3 layer 1 m1 entry 1 .. staff 3 layer 1 m2 entry 0"},
       {"crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m2 entry 0",
        "crescendo staff 3 layer 1 m1 entry 1 .. staff 3 layer 1 m2 entry 0",
        "crescendo staff 2 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0"},
       {"crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m2 entry 0",
        "crescendo staff 4 layer 1 m1 entry 1 .. staff 4 layer 1 m2 entry 0",
        "crescendo staff 3 layer 1 m1 entry 1 .. staff 3 layer 1 m2 entry 0"}},
      {"a slur from the copied music past its last measure",
       {{S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 2, 3}, .end = {1, 3, 4}}}},
       {"slur staff 1 layer 1 m2 entry 0 .. staff 1 layer 1 m3 entry 0"},
       // Not copied: it stays, and where the clear takes its start, the
       // start follows the pasted copy.
       {"slur staff 1 layer 1 m2 entry 0 .. staff 1 layer 1 m3 entry 0"},
       {"slur staff 3 layer 1 m2 entry 0 .. staff 1 layer 1 m3 entry 0"},
       {"slur staff 1 layer 1 m2 entry 0 .. staff 1 layer 1 m3 entry 0"},
       {"slur staff 1 layer 1 m2 entry 0 .. staff 1 layer 1 m3 entry 0"}},
      {"a hairpin placed by position on the Violins",
       {{S{.number = 1, .type = 3, .start = {1, 1, 0}, .end = {1, 2, 2048}, .width = 36}}},
       {"crescendo staff 1 m1 0 .. staff 1 m2 2048"},
       {"crescendo staff 1 m1 0 .. staff 1 m2 2048", "crescendo staff 3 m1 0 .. staff 3 m2 2048"},
       {"crescendo staff 3 m1 0 .. staff 3 m2 2048"},
       {"crescendo staff 1 m1 0 .. staff 1 m2 2048", "crescendo staff 3 m1 0 .. staff 3 m2 2048",
        "crescendo staff 2 m1 0 .. staff 2 m2 2048"},
       {"crescendo staff 1 m1 0 .. staff 1 m2 2048", "crescendo staff 4 m1 0 .. staff 4 m2 2048",
        "crescendo staff 3 m1 0 .. staff 3 m2 2048"}},
      {"a hairpin placed by position on the Cello, which the distribution moves",
       {{S{.number = 1, .type = 2, .start = {2, 1, 0}, .end = {2, 2, 2048}, .width = 36}}},
       {"decrescendo staff 2 m1 0 .. staff 2 m2 2048"},
       {"decrescendo staff 2 m1 0 .. staff 2 m2 2048", "decrescendo staff 3 m1 0 .. staff 3 m2 2048"},
       {"decrescendo staff 3 m1 0 .. staff 3 m2 2048"},
       {"decrescendo staff 4 m1 0 .. staff 4 m2 2048"},
       {"decrescendo staff 2 m1 0 .. staff 2 m2 2048"}},
      {"a slur and a glissando on the Cello",
       {{S{.number = 1, .type = 15, .entryAttached = true, .start = {2, 1, 5}, .end = {2, 1, 6}}},
        {S{.number = 2, .type = 25, .entryAttached = true, .start = {2, 1, 6}, .end = {2, 2, 8}}}},
       {"slur staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 1",
        "glissando staff 2 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0"},
       {"slur staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 1",
        "glissando staff 2 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0",
        "slur staff 3 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 1",
        "glissando staff 3 layer 1 m1 entry 1 .. staff 3 layer 1 m2 entry 0"},
       {"slur staff 3 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 1",
        "glissando staff 3 layer 1 m1 entry 1 .. staff 3 layer 1 m2 entry 0"},
       // The distribution moves the Cello down; the explosion adds its
       // staves above it.
       {"slur staff 4 layer 1 m1 entry 0 .. staff 4 layer 1 m1 entry 1",
        "glissando staff 4 layer 1 m1 entry 1 .. staff 4 layer 1 m2 entry 0"},
       {"slur staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 1",
        "glissando staff 2 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0"}},
  };
  for (const Row& row : rows) {
    for (const Command command : {Command::Keys, Command::Distribution, Command::Explosion}) {
      SCOPED_TRACE(std::string(row.what) + (command == Command::Keys           ? ", by the keys"
                                            : command == Command::Distribution ? ", Smart Distribution"
                                                                               : ", Smart Explosion"));
      BuildStrings(row.shapes, command == Command::Keys);
      ASSERT_EQ(testkit::ShapePlaces(), row.before);
      const std::string before = SavedText();
      const size_t steps = fs::DoneUndoSteps();
      if (command == Command::Keys) {
        const int staff = row.shapes.front().shape.start.staff;
        MoveByKeys(staff);
        {
          SCOPED_TRACE("copied and pasted");
          EXPECT_EQ(testkit::MusicOf(3, 1) + " | " + testkit::MusicOf(3, 2),
                    testkit::MusicOf(staff, 1) + " | " + testkit::MusicOf(staff, 2));
          ExpectShapesSavedAndOpened(row.pasted);
        }
        ClearByKeys(staff);
        SCOPED_TRACE("cleared where it was");
        EXPECT_EQ(testkit::MusicOf(staff, 1), "");
        ExpectShapesSavedAndOpened(row.cleared);
      } else {
        boxes_.clear();
        StartPluginIn(fs::Language::English);
        for (const bool first : {true, false}) {
          SCOPED_TRACE(first ? "Go" : "Go again");
          Go(command, first);
          ExpectShapesSavedAndOpened(command == Command::Distribution ? row.distributed : row.exploded);
        }
        if (command == Command::Explosion) {
          ASSERT_EQ(boxes_.size(), 1u) << "the first run asks for staves, the second has none to add";
          EXPECT_NE(boxes_[0].find(u"Add more stave(s)?"), std::u16string::npos);
        } else {
          EXPECT_TRUE(boxes_.empty());
        }
        StopPluginAndDialogs();
      }
      ExpectEveryStepUndoneAndRedone(steps, before, row.before, testkit::ShapePlaces);
      for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
    }
  }
}

// A Piano in four-note chords over a Cello, with shapes reaching out of the
// music a command moves: a slur from the Piano's first chord to the Cello's
// g2, a slur from that g2 into measure 2, and a crescendo from the Cello's
// c3 into measure 2. Entries as opened: the Piano's chords 1 and 2, its c5
// 3; the Cello's c3 4 and g2 5 in measure 1, c3 6 in measure 2.
void BuildPianoAndCello(bool emptyStaff) {
  using S = scoredoc::SmartShape;
  testkit::ScoreBuilder b;
  b.Measures(2, "4/4")
      .Staff("Piano")
      .Layer(1, "<c4 e4 g4 c5>/h <d4 f4 a4 d5>/h | c5/w")
      .Staff("Cello", "bass")
      .Layer(1, "c3/h g2/h | c3/w");
  if (emptyStaff) b.Staff("Bass", "bass");
  b.SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {2, 1, 5}})
      .SmartShape(S{.number = 2, .type = 15, .entryAttached = true, .start = {2, 1, 5}, .end = {2, 2, 6}})
      .SmartShape(S{.number = 3, .type = 3, .entryAttached = true, .start = {2, 1, 4}, .end = {2, 2, 6}, .width = 36})
      .Build();
}

// Each way the Cello's music moves, of the whole score or of measure 1
// alone, by the commands and by the keys: every shape whose notes are in the
// score afterwards stands on them, as opened again from its save, and every
// step undone gives the document back. Smart Explosion spreads the Piano
// over staves 1-4 and moves the Cello to staff 5; Smart Distribution of
// both staves as one group does the same; both ask for the staves they add
// (Yes), the first run alone. The keys paste the Cello's measure 1 onto itself, or into the
// empty staff below and clear it where it was.
TEST_F(ShapesOnMovedMusicTest, NoShapeGoesWhileTheNotesItStandsOnAreInTheScore) {
  enum class Way { Explosion, Distribution, PasteOntoItself, PasteBelowThenClear };
  struct Row {
    const char* what;
    Way way;
    int lastMeasure;
    std::vector<std::string> shapes;
  };
  // The Cello's slur and crescendo are copied whole; the slur from the Piano
  // follows the g2 to staff 5. Where measure 1 alone moves, the shapes reach
  // from there to measure 2 on staff 2, where the Cello's music stays.
  const std::vector<std::string> whole{"slur staff 1 layer 1 m1 entry 0 .. staff 5 layer 1 m1 entry 1",
                                       "slur staff 5 layer 1 m1 entry 1 .. staff 5 layer 1 m2 entry 0",
                                       "crescendo staff 5 layer 1 m1 entry 0 .. staff 5 layer 1 m2 entry 0"};
  const std::vector<std::string> measureOne{"slur staff 1 layer 1 m1 entry 0 .. staff 5 layer 1 m1 entry 1",
                                            "slur staff 5 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0",
                                            "crescendo staff 5 layer 1 m1 entry 0 .. staff 2 layer 1 m2 entry 0"};
  const Row rows[] = {
      {"Smart Explosion of the whole score", Way::Explosion, 2, whole},
      {"Smart Explosion of measure 1", Way::Explosion, 1, measureOne},
      {"Smart Distribution of the whole score", Way::Distribution, 2, whole},
      {"Smart Distribution of measure 1", Way::Distribution, 1, measureOne},
      {"Ctrl+C and Ctrl+V of the Cello's measure 1 onto itself", Way::PasteOntoItself, 1,
       {"slur staff 1 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 1",
        "slur staff 2 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0",
        "crescendo staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m2 entry 0"}},
      {"the Cello's measure 1 pasted below, then cleared where it was", Way::PasteBelowThenClear, 1,
       {"slur staff 1 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 1",
        "slur staff 3 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0",
        "crescendo staff 3 layer 1 m1 entry 0 .. staff 2 layer 1 m2 entry 0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const bool keys = row.way == Way::PasteOntoItself || row.way == Way::PasteBelowThenClear;
    BuildPianoAndCello(keys);
    const std::string before = SavedText();
    const std::vector<std::string> shapesBefore = testkit::ShapePlaces();
    const size_t steps = fs::DoneUndoSteps();
    const auto select = [&row](int firstSlot, int lastSlot) {
      Select(1, 0, row.lastMeasure, kEndOfMeasure, firstSlot, lastSlot);
    };
    if (keys) {
      fs::MainWindow();
      select(2, 2);
      testkit::TypeKey('C', VK_CONTROL);
      select(row.way == Way::PasteOntoItself ? 2 : 3, row.way == Way::PasteOntoItself ? 2 : 3);
      testkit::TypeKey('V', VK_CONTROL);
      if (row.way == Way::PasteBelowThenClear) {
        select(2, 2);
        testkit::TypeKey(VK_BACK);
      }
      ExpectShapesSavedAndOpened(row.shapes);
    } else {
      boxes_.clear();
      StartPluginIn(fs::Language::English);
      select(1, 2);
      const bool explosion = row.way == Way::Explosion;
      ASSERT_TRUE(ChooseMenuItem(explosion ? u"QD Smart &Explosion of multi-part staves..."
                                           : u"QD &Smart Distribution of grouped parts ..."));
      TDActOpt* dialog = ModelessOptionsDialog();
      ASSERT_NE(dialog, nullptr);
      AnswerBox(u"YesBtn");  // the Piano's four parts and the Cello need a fifth staff
      for (const char* run : {"Go", "Go again"}) {
        SCOPED_TRACE(run);
        select(1, 2);
        ClickButton(*dialog, u"Go");
        win_standin::Advance(kRunTime);
        EXPECT_TRUE(dialog->OKBtn->Enabled()) << "the run ended";
        EXPECT_EQ(fs::Staves().size(), 5u);
        ExpectShapesSavedAndOpened(row.shapes);
      }
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_NE(boxes_[0].find(u"Add more stave(s)?"), std::u16string::npos);
      StopPluginAndDialogs();
    }
    ExpectEveryStepUndoneAndRedone(steps, before, shapesBefore, testkit::ShapePlaces);
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}

// Horns in two layers over a Cello, two measures, and a slur from a note
// of the first layer to one of the second: later, or at the same beat.
// Smart Explosion (which adds the staff it needs without asking) and Smart
// Distribution of both staves spread the two layers over two staves, each
// keeping one: the slur runs from the note on the Horns' staff to the note
// on the staff below it, once, the way it ran in time (at one time on two
// staves is still at one time), as Go leaves it and Go again; saved and
// opened the same; every step undone gives the document back, and redone
// the document the runs left.
TEST_F(ShapesOnMovedMusicTest, ASlurBetweenTheLayersOfAStaffStaysWhenTheLayersGoToSeparateStaves) {
  using S = scoredoc::SmartShape;
  // Entries as opened: c5 1, d5 2, e4 3, f4 4 in measure 1; e5 5, f5 6, g4
  // 7, a4 8 in measure 2.
  struct Row {
    const char* what;
    S slur;
    const char* before;
    const char* exploded;     // the second layer on staff 3
    const char* distributed;  // the second layer on staff 2
  } rows[] = {
      {"from beat 1 to beat 3",
       S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 4}},
       "slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 2 m1 entry 1",
       "slur staff 1 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 1",
       "slur staff 1 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 1"},
      {"at beat 1", S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 3}},
       "slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 2 m1 entry 0",
       "slur staff 1 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 0",
       "slur staff 1 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 0"},
      {"at beat 3", S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 1, 4}},
       "slur staff 1 layer 1 m1 entry 1 .. staff 1 layer 2 m1 entry 1",
       "slur staff 1 layer 1 m1 entry 1 .. staff 3 layer 1 m1 entry 1",
       "slur staff 1 layer 1 m1 entry 1 .. staff 2 layer 1 m1 entry 1"},
      {"at measure 2's beat 1", S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 2, 5}, .end = {1, 2, 7}},
       "slur staff 1 layer 1 m2 entry 0 .. staff 1 layer 2 m2 entry 0",
       "slur staff 1 layer 1 m2 entry 0 .. staff 3 layer 1 m2 entry 0",
       "slur staff 1 layer 1 m2 entry 0 .. staff 2 layer 1 m2 entry 0"},
      {"at measure 2's beat 3, from the second layer to the first",
       S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 2, 8}, .end = {1, 2, 6}},
       "slur staff 1 layer 2 m2 entry 1 .. staff 1 layer 1 m2 entry 1",
       "slur staff 3 layer 1 m2 entry 1 .. staff 1 layer 1 m2 entry 1",
       "slur staff 2 layer 1 m2 entry 1 .. staff 1 layer 1 m2 entry 1"},
  };
  for (const Row& row : rows) {
    for (const Command command : {Command::Explosion, Command::Distribution}) {
      SCOPED_TRACE(std::string(row.what) + (command == Command::Explosion ? ", Smart Explosion" : ", Smart Distribution"));
      testkit::ScoreBuilder()
          .Measures(2, "4/4")
          .Staff("Horns")
          .Layer(1, "c5/h d5/h | e5/h f5/h")
          .Layer(2, "e4/h f4/h | g4/h a4/h")
          .Staff("Cello", "bass")
          .Layer(1, "c3/w | c3/w")
          .SmartShape(row.slur)
          .Build();
      const std::vector<std::string> shapesBefore{row.before};
      ASSERT_EQ(testkit::ShapePlaces(), shapesBefore);
      const std::string before = SavedText();
      const size_t steps = fs::DoneUndoSteps();
      boxes_.clear();
      StartPluginIn(fs::Language::English);
      for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "Go" : "Go again");
        Go(command, first, false);
        EXPECT_EQ(testkit::MusicOf(2, 1), command == Command::Explosion ? "c3/w" : "e4/h f4/h");
        EXPECT_EQ(testkit::MusicOf(3, 1), command == Command::Explosion ? "e4/h f4/h" : "c3/w");
        ExpectShapesSavedAndOpened({command == Command::Explosion ? row.exploded : row.distributed});
      }
      EXPECT_TRUE(boxes_.empty());
      StopPluginAndDialogs();
      ExpectEveryStepUndoneAndRedone(steps, before, shapesBefore, testkit::ShapePlaces);
      for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
    }
  }
}

// Oboes in two layers over a Cello, with a decrescendo from the first
// layer's e5 in measure 1 to the second layer's b4 in measure 2. Smart
// Explosion (which adds the staff it needs without asking) and Smart
// Distribution of both staves, with their defaults, spread the layers over
// two staves; the b4 leaves the Oboes' staff and Finale moves the
// decrescendo's end onto its copy below. The dynamics are then aligned: the
// decrescendo takes the aligned height at both ends and keeps the end Finale
// gave it, as Go leaves it and Go again, saved and opened the same. Every
// step undone gives the document back, and redone the document the two runs
// left.
TEST_F(ShapesOnMovedMusicTest, AHairpinAlignedAfterTheLayersWentToSeparateStavesKeepsTheEndFinaleMoved) {
  using S = scoredoc::SmartShape;
  constexpr uint16_t kStartAligned = 0x400D;  // the context words the alignment gives entry-attached ends
  constexpr uint16_t kEndAligned = 0x400C;
  struct Row {
    const char* what;
    Command command;
    const char* aligned;
  } rows[] = {
      {"Smart Explosion", Command::Explosion,
       "decrescendo staff 1 layer 1 m1 entry 1 .. staff 3 layer 1 m2 entry 0"},
      {"Smart Distribution", Command::Distribution,
       "decrescendo staff 1 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Entries as opened: f5 1, e5 2, a4 3 and g4 4 in measure 1; d5 5 and
    // b4 6 in measure 2.
    testkit::ScoreBuilder()
        .Measures(2, "4/4")
        .Staff("Oboes")
        .Layer(1, "f5/h e5/h | d5/w")
        .Layer(2, "a4/h g4/h | b4/w")
        .Staff("Cello", "bass")
        .Layer(1, "c3/w | c3/w")
        .SmartShape(S{.number = 1,
                      .type = 2,
                      .entryAttached = true,
                      .start = {1, 1, 2},
                      .end = {1, 2, 6},
                      .startHeight = -40,
                      .endHeight = -70,
                      .width = 36})
        .Build();
    const std::vector<std::string> shapesBefore{"decrescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 2 m2 entry 0"};
    ASSERT_EQ(testkit::ShapePlaces(), shapesBefore);
    const std::string before = SavedText();
    const size_t steps = fs::DoneUndoSteps();
    boxes_.clear();
    StartPluginIn(fs::Language::English);
    for (const bool first : {true, false}) {
      SCOPED_TRACE(first ? "Go" : "Go again");
      Go(row.command, first, false);
      const std::vector<std::u16string> titles = fs::UndoSteps();
      EXPECT_NE(std::find(titles.begin(), titles.end(), u"QD Align Dynamics"), titles.end());
      const std::optional<EDTSmartShapeNative> decrescendo = testkit::ShapeRecord(1);
      ASSERT_TRUE(decrescendo.has_value());
      // Copies: the record is packed.
      const uint16_t startContext = decrescendo->start.endPointAdj.context;
      const uint16_t endContext = decrescendo->end.endPointAdj.context;
      const int startHeight = decrescendo->start.endPointAdj.vOffset;
      const int endHeight = decrescendo->end.endPointAdj.vOffset;
      EXPECT_EQ(startContext, kStartAligned);
      EXPECT_EQ(endContext, kEndAligned);
      EXPECT_EQ(startHeight, endHeight) << "both ends at the aligned height";
      ExpectShapesSavedAndOpened({row.aligned});
    }
    EXPECT_TRUE(boxes_.empty());
    StopPluginAndDialogs();
    ExpectEveryStepUndoneAndRedone(steps, before, shapesBefore, testkit::ShapePlaces);
    EXPECT_EQ(testkit::ShapePlaces(), std::vector<std::string>{row.aligned}) << "every step redone";
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}

// Hairpins placed by position on music that Smart Distribution moves,
// region by region of its plan, by Finale's clear, copy and paste, and on
// music Smart Explosion spreads over the staves it adds. Each row: the
// command, the staves with their music, the measures selected, the hairpins
// (each from `from` EDU in its first measure to `to` in its last), whether
// the run asks to add staves, and where the hairpins stand after it. The
// distribution runs over the selected measures of every staff, the
// explosion over those of the first staff, from the menu, with the dialog's
// defaults, Go pressed twice; every hairpin stands once, whole (an
// assignment in each measure it spans, a center shape in each inner one,
// as Finale draws it), as the dump shows it and as saved and opened again:
// on the staff that took the music it starts on, or, where the run's own
// copy of the shapes placed by position did not take it along, where it
// stood. Every step undone gives the document back, and redone the document
// the two runs left.
struct StaffMusic {
  const char* name;
  const char* clef;
  const char* music;
};
struct Hairpin {
  int type;  // 2 decrescendo, 3 crescendo
  int staff;
  int firstMeasure;
  int32_t from;
  int lastMeasure;
  int32_t to;
};
// The smart shapes the dump shows, one line each ("shape 1 decrescendo m1 0
// .. m3 2048, heights -144 -144, width 36"), sorted.
std::vector<std::string> ShownShapes() {
  const scoredoc::ScoreDocument shown = scoredoc::CaptureShownDocument();
  std::istringstream dump(scoredoc::DumpMusic(shown, 1, static_cast<int>(shown.measures.size())));
  std::vector<std::string> shapes;
  for (std::string line; std::getline(dump, line);)
    if (line.rfind("  shape ", 0) == 0) shapes.push_back(line.substr(2));
  std::sort(shapes.begin(), shapes.end());
  return shapes;
}
TEST_F(ShapesOnMovedMusicTest, EachHairpinPlacedByPositionStandsOnceOnTheStaffItsMusicGoesTo) {
  struct Row {
    const char* what;
    Command command;  // Distribution or Explosion
    int measures;
    int firstSelected, lastSelected;  // measures of every staff, or of the first to explode
    std::vector<StaffMusic> staves;
    std::vector<Hairpin> hairpins;
    bool addsStaves;
    std::vector<std::string> placed;
  };
  // Eighteen staves in double stops in measure 1, every fourth also in
  // measures 2-4, the seventeenth in a triple stop in measure 4: each staff's
  // two parts go to two staves, one below the other. A decrescendo from
  // measure 2 into measure 3 stands on every other staff of the first
  // sixteen, and goes with both parts of its staff's music.
  const auto eighteen = [] {
    const char* const doubleStop = "<c4 e4>/w | d4/w | e4/w | f4/w";
    std::vector<StaffMusic> staves;
    for (int four = 0; four < 4; ++four)
      for (const char* music : {doubleStop, doubleStop, "<c4 e4>/w | <d4 f4>/w | <e4 g4>/w | <f4 a4>/w", doubleStop})
        staves.push_back({"Strings", "treble", music});
    staves.push_back({"Strings", "treble", "c4/w | d4/w | e4/w | <f4 a4 c5>/w"});
    staves.push_back({"Strings", "treble", doubleStop});
    return staves;
  };
  const auto decrescendos = [](const std::vector<int>& staves) {
    std::vector<Hairpin> hairpins;
    for (const int staff : staves) hairpins.push_back({2, staff, 2, 0, 3, 30000});
    return hairpins;
  };
  const auto decrescendosOn = [](const std::vector<int>& staves) {
    std::vector<std::string> places;
    for (const int staff : staves) {
      const std::string on = "staff " + std::to_string(staff);
      places.push_back("decrescendo " + on + " m2 0 .. " + on + " m3 30000");
    }
    std::sort(places.begin(), places.end());
    return places;
  };
  // Measures 1-2 of a Flute, an Oboe and a Cello need four staves, the
  // Cello's music going to the staff added below; measure 3 is not selected.
  const std::vector<StaffMusic> windsAndCello{{"Flute", "treble", "<c5 e5>/w | c5/w | c5/w"},
                                              {"Oboe", "treble", "e5/w | <d5 f5>/w | d5/w"},
                                              {"Cello", "bass", "c3/w | g2/w | c3/w"}};
  // The same a measure later, with a fourth measure: measures 2-3 need four
  // staves.
  const std::vector<StaffMusic> windsAndCelloLater{{"Flute", "treble", "c5/w | <c5 e5>/w | c5/w | c5/w"},
                                                   {"Oboe", "treble", "e5/w | e5/w | <d5 f5>/w | d5/w"},
                                                   {"Cello", "bass", "c3/w | c3/w | g2/w | c3/w"}};
  const auto D = Command::Distribution;
  const Row rows[] = {
      {"Flute, Cello and Choir: a crescendo in each of the Cello's measures, which go to staff 5 in measure 3 and "
       "to staff 3 in measure 4",
       D,
       4,
       1,
       4,
       {{"Flute", "treble", "c5/h d5/h | e5/w | <c5 e5 g5 b5>/w | <d5 f5>/w"},
        {"Cello", "bass", "c3/w | g2/w | a2/w | g2/w"},
        {"Choir", "treble", "<c4 e4 g4>/w | <d4 f4>/w | <e4 g4>/w | <c4 e4 g4 b4>/w"}},
       {{3, 2, 1, 0, 1, 3072}, {3, 2, 2, 0, 2, 3072}, {3, 2, 3, 0, 3, 3072}, {3, 2, 4, 0, 4, 3072}},
       true,
       {"crescendo staff 2 m1 0 .. staff 2 m1 3072", "crescendo staff 2 m2 0 .. staff 2 m2 3072",
        "crescendo staff 3 m4 0 .. staff 3 m4 3072", "crescendo staff 5 m3 0 .. staff 5 m3 3072"}},
      {"eighteen staves, each split in two, a decrescendo from measure 2 into measure 3 on every other one",
       D,
       4,
       1,
       4,
       eighteen(),
       decrescendos({1, 3, 5, 7, 9, 11, 13, 15}),
       false,
       decrescendosOn({1, 2, 5, 6, 9, 10, 13, 14, 17, 18, 21, 22, 25, 26, 29, 30})},
      {"a decrescendo over the two regions of the Cello's music, which both go to the staff added below",
       D,
       2,
       1,
       2,
       {{"Flute", "treble", "<c5 e5>/w | c5/w"}, {"Oboe", "treble", "e5/w | <d5 f5>/w"}, {"Cello", "bass", "c3/w | g2/w"}},
       {{2, 3, 1, 0, 2, 2048}},
       false,
       {"decrescendo staff 4 m1 0 .. staff 4 m2 2048"}},
      // Finale's copy of the Cello's measures 1-2 leaves the decrescendo,
      // which reaches past them; the run's own copy takes it with the music
      // it starts on, measure 2, to the staff added below, which took the
      // Cello's measures 1-2 in one paste. There it stands, and no longer on
      // the Cello's staff, whose measure 2 now holds the Oboe's lower part.
      {"a decrescendo from the Cello's last selected measure into the next, which the selection leaves",
       D,
       3,
       1,
       2,
       windsAndCello,
       {{2, 3, 2, 0, 3, 2048}},
       false,
       {"decrescendo staff 4 m2 0 .. staff 4 m3 2048"}},
      // The same beside a decrescendo of the Flute's, alike but for the
      // staff: that one is no copy of the Cello's, and stays (the Flute
      // keeps its music on its staff).
      {"the same decrescendo on the Flute and the Cello",
       D,
       3,
       1,
       2,
       windsAndCello,
       {{2, 1, 2, 0, 3, 2048}, {2, 3, 2, 0, 3, 2048}},
       false,
       {"decrescendo staff 1 m2 0 .. staff 1 m3 2048", "decrescendo staff 4 m2 0 .. staff 4 m3 2048"}},
      // The same music, the decrescendo from measure 1 into measure 3: the
      // first region holds its start, and the run's own copy takes it with
      // the Cello's music to the staff added below, whole, with the center
      // shape of measure 2. There it stands, and no longer on the Cello's
      // staff.
      {"a decrescendo from the Cello's first selected measure past the selection",
       D,
       3,
       1,
       2,
       windsAndCello,
       {{2, 3, 1, 2048, 3, 1024}},
       false,
       {"decrescendo staff 4 m1 2048 .. staff 4 m3 1024"}},
      {"a decrescendo over the Cello's three measures, from beat 1 to beat 3, two of them selected",
       D,
       3,
       1,
       2,
       windsAndCello,
       {{2, 3, 1, 0, 3, 2048}},
       false,
       {"decrescendo staff 4 m1 0 .. staff 4 m3 2048"}},
      {"the same decrescendo, measure 1 alone selected",
       D,
       3,
       1,
       1,
       windsAndCello,
       {{2, 3, 1, 0, 3, 2048}},
       false,
       {"decrescendo staff 4 m1 0 .. staff 4 m3 2048"}},
      {"measures 2-3 selected, a decrescendo over the Cello's measures 2-4",
       D,
       4,
       2,
       3,
       windsAndCelloLater,
       {{2, 3, 2, 0, 4, 2048}},
       false,
       {"decrescendo staff 4 m2 0 .. staff 4 m4 2048"}},
      // The Oboe's measure 1 goes to staff 3, the Cello's music to staff 4.
      {"a crescendo over the Oboe's three measures and a decrescendo over the Cello's",
       D,
       3,
       1,
       2,
       windsAndCello,
       {{3, 2, 1, 0, 3, 2048}, {2, 3, 1, 0, 3, 2048}},
       false,
       {"crescendo staff 3 m1 0 .. staff 3 m3 2048", "decrescendo staff 4 m1 0 .. staff 4 m3 2048"}},
      // Finale's paste takes the decrescendo inside measure 1 along, and
      // the run's own copy finds it there; the one reaching past the
      // selection it copies still.
      {"a decrescendo inside the Cello's measure 1 and one from there past the selection",
       D,
       3,
       1,
       2,
       windsAndCello,
       {{2, 3, 1, 0, 1, 3072}, {2, 3, 1, 2048, 3, 1024}},
       false,
       {"decrescendo staff 4 m1 0 .. staff 4 m1 3072", "decrescendo staff 4 m1 2048 .. staff 4 m3 1024"}},
      // The explosion puts the Oboes' lower part on a staff it adds below
      // the Cello: each part takes the decrescendo.
      {"Smart Explosion of Oboes in double stops, a decrescendo over their three measures, two of them selected",
       Command::Explosion,
       3,
       1,
       2,
       {{"Oboes", "treble", "<c5 e5>/w | <d5 f5>/w | <e5 g5>/w"}, {"Cello", "bass", "c3/w | g2/w | c3/w"}},
       {{2, 1, 1, 0, 3, 2048}},
       false,
       {"decrescendo staff 1 m1 0 .. staff 1 m3 2048", "decrescendo staff 3 m1 0 .. staff 3 m3 2048"}},
  };
  int document = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row a document of its own, with a title of its own: the plug-in
    // keeps the shapes it read of a document from one command to the next,
    // and reads them afresh for another.
    testkit::ScoreBuilder b;
    b.Title("Hairpins " + std::to_string(++document)).Measures(row.measures, "4/4");
    for (const StaffMusic& staff : row.staves) b.Staff(staff.name, staff.clef).Layer(1, staff.music);
    int number = 0;
    for (const Hairpin& h : row.hairpins)
      b.SmartShape(scoredoc::SmartShape{.number = ++number,
                                        .type = h.type,
                                        .start = {h.staff, h.firstMeasure, h.from},
                                        .end = {h.staff, h.lastMeasure, h.to},
                                        .width = 36});
    b.Build();
    const std::string before = SavedText();
    const std::vector<std::string> shapesBefore = testkit::ShapePlaces();
    const size_t steps = fs::DoneUndoSteps();
    const auto selectMeasures = [&row] {
      const int lastSlot = row.command == Command::Distribution ? static_cast<int>(row.staves.size()) : 1;
      Select(row.firstSelected, 0, row.lastSelected, kEndOfMeasure, 1, lastSlot);
    };
    boxes_.clear();
    StartPluginIn(fs::Language::English);
    selectMeasures();
    ASSERT_TRUE(ChooseMenuItem(row.command == Command::Distribution ? u"QD &Smart Distribution of grouped parts ..."
                                                                    : u"QD Smart &Explosion of multi-part staves..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    if (row.addsStaves) AnswerBox(u"YesBtn");
    for (const char* run : {"Go", "Go again"}) {
      SCOPED_TRACE(run);
      selectMeasures();
      ClickButton(*dialog, u"Go");
      win_standin::Advance(kLongRunTime);
      ASSERT_TRUE(dialog->OKBtn->Enabled()) << "the run ended";
      ExpectTheSameOnceSavedAndOpened([&row] {
        std::vector<std::string> shapes = testkit::ShapePlaces();
        std::sort(shapes.begin(), shapes.end());
        EXPECT_EQ(shapes, row.placed);
        EXPECT_EQ(testkit::MeasureAssignmentFaults(), std::vector<std::string>{});
        const std::vector<std::string> shown = ShownShapes();
        EXPECT_EQ(shown.size(), shapes.size()) << "the dump shows every hairpin";
        for (const std::string& line : shown) EXPECT_EQ(line.find("raw records"), std::string::npos) << line;
      });
    }
    EXPECT_EQ(boxes_.size(), row.addsStaves ? 1u : 0u);
    StopPluginAndDialogs();
    ExpectEveryStepUndoneAndRedone(steps, before, shapesBefore, testkit::ShapePlaces);
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}

// Shapes that are one shape, and shapes that are not, on music Smart
// Explosion and Smart Distribution spread over staves. Oboes in two layers
// over a Cello, three measures, of which the runs take measures 1-2: where
// the first layer holds two slurs from f5 to measure 3's c5 (the second
// below) and the second layer two crescendos from a4 to measure 3's a4 (the
// second higher), all four stand, the crescendos from the staff the second
// layer goes to, back to measure 3 where it stays; where the second layer
// holds one slur below from g4 to b4, it stands once on the staff the layer
// goes to, whatever type the run gives the copy it pastes. Each run from
// the menu, Go pressed twice, saved and opened again, every step undone
// and redone.
TEST_F(ShapesOnMovedMusicTest, AShapeStandsOnceAndShapesTheUserWroteNeverMerge) {
  using S = scoredoc::SmartShape;
  struct Row {
    const char* what;
    std::vector<S> shapes;
    std::vector<std::string> exploded, distributed;
  };
  // Entries as opened: f5 1, e5 2, a4 3, g4 4 in measure 1; d5 5, b4 6 in
  // measure 2; c5 7, a4 8 in measure 3.
  // Both runs align their dynamics last, which lays the crescendo written
  // at no height under its staff (-96); the one written higher keeps its
  // height.
  const auto pairsFrom = [](int secondLayersStaff) {
    const std::string from = "staff " + std::to_string(secondLayersStaff) + " layer 1 m1 entry 0 .. ";
    return std::vector<std::string>{"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m3 entry 0",
                                    "slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m3 entry 0 height -40",
                                    "crescendo " + from + "staff 1 layer 2 m3 entry 0 height -96",
                                    "crescendo " + from + "staff 1 layer 2 m3 entry 0 height 60"};
  };
  const Row rows[] = {
      {"two slurs of the first layer and two crescendos of the second on the same notes",
       {S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 3, 7}},
        S{.number = 2, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 3, 7}, .startHeight = -40,
          .endHeight = -40},
        S{.number = 3, .type = 3, .entryAttached = true, .start = {1, 1, 3}, .end = {1, 3, 8}},
        S{.number = 4, .type = 3, .entryAttached = true, .start = {1, 1, 3}, .end = {1, 3, 8}, .startHeight = 60,
          .endHeight = 60}},
       // The explosion puts the second layer on the staff it adds below the
       // Cello, the distribution on the Cello's, moving the Cello down.
       pairsFrom(3),
       pairsFrom(2)},
      {"a slur below within the second layer",
       {S{.number = 1, .type = 0, .entryAttached = true, .start = {1, 1, 4}, .end = {1, 2, 6}}},
       {"slur staff 3 layer 1 m1 entry 1 .. staff 3 layer 1 m2 entry 0"},
       {"slur staff 2 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0"}},
  };
  for (const Row& row : rows) {
    for (const Command command : {Command::Explosion, Command::Distribution}) {
      SCOPED_TRACE(std::string(row.what) + (command == Command::Explosion ? ", Smart Explosion" : ", Smart Distribution"));
      testkit::ScoreBuilder b;
      b.Measures(3, "4/4")
          .Staff("Oboes")
          .Layer(1, "f5/h e5/h | d5/w | c5/w")
          .Layer(2, "a4/h g4/h | b4/w | a4/w")
          .Staff("Cello", "bass")
          .Layer(1, "c3/w | c3/w | c3/w");
      for (const S& shape : row.shapes) b.SmartShape(shape);
      b.Build();
      const std::string before = SavedText();
      const std::vector<std::string> shapesBefore = testkit::ShapePlacesAndHeights();
      const size_t steps = fs::DoneUndoSteps();
      boxes_.clear();
      StartPluginIn(fs::Language::English);
      const std::vector<std::string>& expected = command == Command::Explosion ? row.exploded : row.distributed;
      for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "Go" : "Go again");
        Go(command, first, false);
        ExpectTheSameOnceSavedAndOpened([&expected] {
          EXPECT_EQ(testkit::ShapePlacesAndHeights(), expected);
          EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
        });
      }
      StopPluginAndDialogs();
      ExpectEveryStepUndoneAndRedone(steps, before, shapesBefore, testkit::ShapePlacesAndHeights);
      for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
    }
  }
}

}  // namespace
