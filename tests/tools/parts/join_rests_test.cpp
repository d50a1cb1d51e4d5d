// Join Rests the way the user runs it: "QD &Join rests of multiple layers"
// acts at once on the selection; which rests lose their placement and
// floating bit, and what is saved.
#include "tools/parts/join_rests.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine_fixture.h"
#include "host/host_globals.h"
#include "menu_driver.h"

namespace {

const std::u16string kCommand = u"QD &Join rests of multiple layers";

class JoinRestsTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
};

// One letter per entry of a layer of staff 1, measure 1: 'n' notes, 'r' a
// rest as Finale places it, 'j' a joined rest (no note record, not floating).
std::string Shape(int layer) {
  std::string shape;
  for (const EXENTRY& e : finale_standin::GetCell(1, 1, static_cast<int16_t>(layer))) {
    if ((e.flags & kEntryHasNotes) != 0)
      shape += 'n';
    else
      shape += e.noteCount == 0 && (e.flags & kEntryFloatingRest) == 0 ? 'j' : 'r';
  }
  return shape;
}

TEST_F(JoinRestsTest, CoincidingRestsOfTheSameLengthAreJoined) {
  struct Row {
    const char* what;
    std::array<const char*, 4> layers;
    int32_t from, to;  // the selected positions of the measure
    std::array<const char*, 4> shapes;
  } rows[] = {
      {"beat 2 in layers 1 and 2", {"c4/q r/q c4/h", "e4/q r/q e4/h", "", ""}, 0, kEndOfMeasure,
       {"njn", "njn", "", ""}},
      {"a quarter against a half: left alone", {"c4/q r/q c4/h", "e4/q r/h e4/q", "", ""}, 0, kEndOfMeasure,
       {"nrn", "nrn", "", ""}},
      {"a lone rest where layer 2 has no entry", {"c4/h r/q c4/q", "e4/w", "", ""}, 0, kEndOfMeasure,
       {"njn", "n", "", ""}},
      {"rest, note, rest in layers 1 to 3: the note stays", {"r/q c4/q c4/h", "e4/q e4/q e4/h", "r/q g4/q g4/h", ""},
       0, kEndOfMeasure, {"jnn", "nnn", "jnn", ""}},
      {"a rest against a note only: left alone", {"r/q c4/q c4/h", "e4/q e4/q e4/h", "", ""}, 0, kEndOfMeasure,
       {"rnn", "nnn", "", ""}},
      {"one layer with entries: nothing", {"c4/q r/q c4/h", "", "", ""}, 0, kEndOfMeasure, {"nrn", "", "", ""}},
      {"the reference is the first layer with entries", {"", "c4/q r/q c4/h", "", "e4/q r/q e4/h"}, 0,
       kEndOfMeasure, {"", "njn", "", "njn"}},
      {"a partial selection leaves the rests before it", {"r/q r/q c4/h", "r/q r/q e4/h", "", ""}, 1024,
       kEndOfMeasure, {"rjn", "rjn", "", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder builder;
    builder.Measures(1).Staff("Choir");
    for (int layer = 0; layer < 4; ++layer)
      if (*row.layers[static_cast<size_t>(layer)] != '\0') builder.Layer(layer + 1, row.layers[static_cast<size_t>(layer)]);
    builder.Build();
    Select(1, row.from, 1, row.to, 1, 1);
    StartPluginIn(finale_standin::Language::English);
    ASSERT_TRUE(ChooseMenuItem(kCommand));
    for (int layer = 0; layer < 4; ++layer) {
      SCOPED_TRACE(layer + 1);
      EXPECT_EQ(Shape(layer), row.shapes[static_cast<size_t>(layer)]);
    }
    EXPECT_TRUE(Host.CanAddNoteRecordToRests) << "later saves give rests their record again";
    // An undo step when rests were joined; none when the music is left alone.
    const bool joined = std::any_of(row.shapes.begin(), row.shapes.end(),
                                    [](const char* shape) { return std::string(shape).find('j') != std::string::npos; });
    EXPECT_EQ(finale_standin::UndoSteps(), joined ? std::vector<std::u16string>{u"QD Join rests of multiple layers"}
                                                  : std::vector<std::u16string>{});
    StopPluginAndDialogs();
  }
}

// A staff with one layer of music is not written at all; a joined one writes
// its four layers, and saves made while joining keep the rests note-less.
TEST_F(JoinRestsTest, SavesOnlyWhatItJoined) {
  testkit::ScoreBuilder().Measures(1).Staff("Choir").Layer(1, "c4/q r/q c4/h").Build();
  LogFrames();
  Host.PSelRegion = &Host._SelRegion;
  EXPECT_FALSE(JoinRests(1, 1, 0, kEndOfMeasure));
  EXPECT_TRUE(Frames().saves.empty());
  EXPECT_EQ(Frames().loads.size(), 4u);
  EXPECT_TRUE(Frames().open.empty()) << "every frame freed";

  testkit::ScoreBuilder().Measures(1).Staff("Choir").Layer(1, "c4/q r/q c4/h").Layer(2, "e4/q r/q e4/h").Build();
  Frames() = FrameLog{};
  LogFrames();
  EXPECT_TRUE(JoinRests(1, 1, 0, kEndOfMeasure));
  EXPECT_EQ(Frames().saves.size(), 4u);
  EXPECT_TRUE(Frames().open.empty());
  EXPECT_TRUE(Host.CanAddNoteRecordToRests);
  EXPECT_EQ(Shape(0), "njn");
  EXPECT_EQ(Shape(1), "njn");
}

}  // namespace
