// Smart Split Point and the smart shapes on a note it moves to the staff
// below: the tool saves the measure's frames, then hands the shapes of the
// entry the note left to the entry the note joined. The rest the note leaves
// is joined to the note before it and leaves the document at that save; the
// shapes still follow the note, as the entries leaving take theirs only when
// the run ends.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "saved_document.h"

namespace {

namespace fs = finale_standin;

class SmartSplitPointShapesTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
};

// The Flute's e4 goes down into the Voice's c4, whose chord it joins; g5
// takes the Flute's rest over. A slur from e4 to a5 naming no note, and a
// glissando drawn from the note e4 to the note a5, follow e4 to the Voice.
TEST_F(SmartSplitPointShapesTest, TheShapesOfAMovedNoteFollowItWhereTheRestItLeavesIsJoined) {
  using S = scoredoc::SmartShape;
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Flute")
      .Layer(1, "g5/q e4/q a5/h")
      .Staff("Voice")
      .Layer(1, "c4/q c4/q c4/h")
      .SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 1, 3}})
      .SmartShape(S{.number = 2, .type = 25, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 1, 3}})
      .Build();
  testkit::NameShapeNotes(2, 1, 1);
  const std::vector<std::string> before{"slur staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m1 entry 2",
                                        "glissando staff 1 layer 1 m1 entry 1 e4 .. staff 1 layer 1 m1 entry 2 a5"};
  ASSERT_EQ(testkit::ShapePlaces(), before);
  const std::string original = SavedText();
  const size_t steps = fs::DoneUndoSteps();
  StartPluginIn(fs::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 2);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Smart Split Point..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  for (const char* run : {"first run", "run again"}) {
    SCOPED_TRACE(run);
    ClickButton(*dialog, u"Go");
    ASSERT_EQ(testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(2, 1), "g5/h a5/h | c4/q <c4 e4>/q c4/h");
    ExpectTheSameOnceSavedAndOpened([] {
      EXPECT_EQ(testkit::ShapePlaces(),
                (std::vector<std::string>{"slur staff 2 layer 1 m1 entry 1 .. staff 1 layer 1 m1 entry 1",
                                          "glissando staff 2 layer 1 m1 entry 1 e4 .. staff 1 layer 1 m1 entry 1 a5"}));
      EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    });
  }
  while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
  EXPECT_EQ(SavedText(), original) << "undone";
  EXPECT_EQ(testkit::ShapePlaces(), before) << "undone";
}

}  // namespace
