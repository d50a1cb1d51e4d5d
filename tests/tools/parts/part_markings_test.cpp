// Part markings: texts read into parts and players, the lone-I question,
// markings written into the note slots of a staff's step table, and the
// markings a run deletes.
#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "message_box_driver.h"
#include "model/layer_frames.h"
#include "textexpr/text_expressions.h"
#include "tools/parts/part_distribution.h"

namespace {

// Exercises the part marking reader of TPartDistribution at two levels. Read hands a bare string
// to MakePA and returns the parts and players it adds; StaffWithMarkings builds a score, fills the
// step table and lets InterpretAssignments write the markings into its slots, which Slots then
// reads back. Both work on an engine made from run_, so a test that changes options or synonyms
// does so before calling Engine(). StaffWithMarkings also leaves the highest and lowest part
// numbers in highest_ and minPart_ for the test to compare.
class PartMarkingsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Defaults fills run_.OptionValues, so this page's values must be copied to ExtraValues[0]
    // before the second call overwrites them with the utility's own options.
    Defaults(kUtilityMore28);
    std::copy(std::begin(run_.OptionValues), std::end(run_.OptionValues), std::begin(run_.ExtraValues[0]));
    Defaults(kUtilitySmartExplosion);
    run_.Utility = kUtilitySmartExplosion;
  }
  std::unique_ptr<TPartDistribution> Engine() {
    // StaffWithMarkings calls this after Build, so the load happens with the score's text
    // expressions already in place.
    TE->Load();
    return std::make_unique<TPartDistribution>(run_);
  }
  // Part and players of each entry MakePA adds for the text.
  static std::vector<std::pair<int, int>> Read(TPartDistribution& engine, const std::string& marking, bool& removed,
                                               bool enclosed = false) {
    std::string text = marking;
    TPartAssList list;
    // The return value tells whether the marking is to be removed from the score. It is assigned
    // on each call, so what the caller's flag held before has no effect.
    removed = engine.MakePA(text, list, 10, 0, enclosed);
    std::vector<std::pair<int, int>> read;
    for (const TPartAss& e : list) read.emplace_back(e.Part, e.Players);
    return read;
  }
  // One staff of chords with markings (text, position, height) in measure 1;
  // its step table filled for the whole measure.
  std::unique_ptr<TPartDistribution> StaffWithMarkings(const std::string& music,
                                                       const std::vector<std::tuple<std::string, int, int>>& marks) {
    testkit::ScoreBuilder b;
    b.Measures(2).Staff("Horns").Layer(1, music).Staff("Horn 2");
    int number = 0;
    for (const auto& [text, position, height] : marks) {
      b.TextExpression({.text = text});
      // Definitions are numbered from 1 in the order of the marks, matching the text expression
      // added just before; the delete test identifies the survivors by these numbers.
      b.Expression({.measure = 1, .position = position, .staff = 1, .vOffset = height, .definition = ++number});
    }
    b.Build();
    auto engine = Engine();
    EREGION group{};
    group.start = {0, 1, 1, 0};
    group.end = {0, 1, 1, kEndOfMeasure};
    engine->InitGroup(group);
    // Makes each staff of the group count as a source staff; it has to follow InitGroup, which
    // sets the group up.
    engine->SourceCount = engine->StaffCount;
    LayerFrames frames{};
    LoadLayers(0, 1, 1, frames, "");
    // The step table must be filled before the markings are interpreted, since they are written
    // into its slots.
    EXPECT_TRUE(FillNInfo(*engine->StepTables[0], 0, kEndOfMeasure, frames, "", false, true, true, true));
    // Starts at the largest int so that any part found is lower. "1." and "2." bring it to 1,
    // while "a2" names no part and leaves it untouched, with 0 returned as the highest.
    minPart_ = 2147483647;
    highest_ = engine->InterpretAssignments(1, 0, frames, false, 0, kEndOfMeasure, minPart_, nullptr);
    // The frames are needed by both calls above and are released only now; Slots later reads plain
    // numbers from the table.
    FreeLayers(frames);
    return engine;
  }
  static std::vector<std::pair<int, int>> Slots(const TPartDistribution& engine, int step, int count) {
    std::vector<std::pair<int, int>> slots;
    for (int k = 0; k < count; ++k) {
      const TStepSlot& s = engine.StepTables[0]->steps[static_cast<size_t>(step)].slots[static_cast<size_t>(k)];
      slots.emplace_back(s.MarkedPart, s.MarkedPlayers);
    }
    return slots;
  }
  int minPart_ = 0;
  int highest_ = 0;
};

using Entries = std::vector<std::pair<int, int>>;

TEST_F(PartMarkingsTest, TextsReadAsPartsAndPlayers) {
  struct Row {
    const char* text;
    // Part 0 means the text gives a player count without naming a part, as "A2" gives {0, 2};
    // players 0 means a part without a count. Tutti is written as 255 players. Repeats are kept,
    // and the list stops at twelve entries: the last row names thirteen numbers and its final 4 is
    // dropped.
    Entries entries;  // (part, players)
    bool removed;     // with the defaults: numbers and 'a n' removed, solo/tutti kept
  } rows[] = {
      {"1.2.", {{1, 0}, {2, 0}}, true},
      {"1. 2.", {{1, 0}, {2, 0}}, true},
      {"1.,2.", {{1, 0}, {2, 0}}, true},
      {"1./2.", {{1, 0}, {2, 0}}, true},
      {"1.&2.", {{1, 0}, {2, 0}}, true},
      {"1.-2.", {{1, 0}, {2, 0}}, true},
      {"II-IV", {{2, 0}, {4, 0}}, true},
      {"1, 2", {}, false},
      {"1. II", {}, false},
      {"1. SOLO", {{1, 0}}, true},
      {"1 SOLO", {}, false},
      {"9.", {{9, 0}}, true},
      {"0.", {}, false},
      {"A.", {{2, 0}}, true},
      {"B.", {{4, 0}}, true},
      {"S.", {{1, 0}}, true},
      {"A2", {{0, 2}}, true},
      {"[A2]", {{0, 2}}, true},
      {"(A2)", {}, false},
      {"[1.]", {{1, 0}}, true},
      {"IIII", {{2, 0}, {2, 0}}, true},
      {"III.", {{3, 0}}, true},
      {"1ST", {{1, 0}}, true},
      {"3RD", {{3, 0}}, true},
      {"4TH", {{4, 0}}, true},
      {"ZTH", {}, false},
      {"!TH", {}, false},
      {"SOLO", {{0, 1}}, false},
      {"SOLA", {{0, 1}}, false},
      {"TUTTI", {{0, 255}}, false},
      {"1.2.3.4.5.6.7.8.9.1.2.3.4.",
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {1, 0}, {2, 0}, {3, 0}},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto engine = Engine();
    bool removed = false;
    EXPECT_EQ(Read(*engine, row.text, removed), row.entries);
    EXPECT_EQ(removed, row.removed);
  }
}

// A synonym only counts where it names a part the plan can hold.
TEST_F(PartMarkingsTest, ASynonymBeyondFortyPartsIsNoMarking) {
  // A synonym's part number is its place in this text: Y is the 40th character and Z the 41st, one
  // past the limit.
  kPageSynonyms.Text(run_.ExtraValues[0]) = std::string(39, 'X') + "YZ";
  auto engine = Engine();
  bool removed = true;
  EXPECT_EQ(Read(*engine, "Y.", removed), (Entries{{40, 0}}));
  EXPECT_EQ(Read(*engine, "Z.", removed), Entries{});
  EXPECT_FALSE(removed);
}

TEST_F(PartMarkingsTest, SoloAndPlayersFollowTheirOptions) {
  // Both options are set opposite to their defaults, under which TUTTI stays and "A2" is removed.
  kDistSoloTutti.Slot(run_.OptionValues).Value = 1;
  kDistPlayers.Slot(run_.OptionValues).Value = 0;
  auto engine = Engine();
  bool removed = false;
  Read(*engine, "TUTTI", removed);
  EXPECT_TRUE(removed);
  Read(*engine, "A3", removed);
  EXPECT_FALSE(removed);
}

TEST_F(PartMarkingsTest, ALoneIAsksOncePerRunAndABoxedOneNever) {
  testkit::ScoreBuilder().Measures(1).Staff("Horns").Build();
  auto engine = Engine();
  bool removed = true;
  EXPECT_EQ(Read(*engine, "I", removed, true), Entries{});
  EXPECT_FALSE(removed);
  AnswerBox(u"YesBtn");
  EXPECT_EQ(Read(*engine, "I", removed), (Entries{{1, 0}}));
  // The answer is remembered by the engine, so this second read needs no further box.
  EXPECT_EQ(Read(*engine, "I", removed), (Entries{{1, 0}}));
  ASSERT_EQ(boxes_.size(), 1U);
  EXPECT_EQ(boxes_[0],
            u"A single capital I without enclosure was found. Can this safely be interpreted as instrument 1.?");

  // A new engine does not share the earlier answer and asks again. A refusal is remembered too,
  // which makes two boxes over the whole test.
  auto refusing = Engine();
  AnswerBox(u"NoBtn");
  EXPECT_EQ(Read(*refusing, "I", removed), Entries{});
  EXPECT_EQ(Read(*refusing, "I", removed), Entries{});
  EXPECT_EQ(boxes_.size(), 2U);
}

TEST_F(PartMarkingsTest, MarkingsFillTheSlotsOfTheirStep) {
  struct Row {
    const char* name;
    std::string music;
    std::vector<std::tuple<std::string, int, int>> marks;  // text, position, height
    // Index into the step table. Half notes lie 2048 apart, so a fifth of the gap is 409.6: a
    // marking at 400 still belongs to step 0, one at 500 to step 1.
    int step;
    // Players is 0 where each part has its own chord note, 2 where two parts share a note and 1
    // where a part is alone. The slot order does not follow the order of creation: in the first
    // row "2." is added first, yet part 1 takes the first slot.
    Entries slots;  // (MarkedPart, MarkedPlayers) of the first slots of `step`
    int highest, lowest;
  } rows[] = {
      {"a part per chord note", "<c4 e4>/h <d4 f4>/h", {{"2.", 0, 10}, {"1.", 0, 30}}, 0, {{1, 0}, {2, 0}}, 2, 1},
      {"two markings over one note", "c4/h d4/h", {{"1.", 0, 30}, {"2.", 0, 10}}, 0, {{1, 2}, {2, 2}}, 2, 1},
      {"a lone part plays alone", "c4/h d4/h", {{"2.", 2048, 30}}, 1, {{2, 1}, {0, 0}}, 2, 2},
      {"a2 over one note", "c4/h d4/h", {{"a2", 0, 30}}, 0, {{0, 2}, {0, 0}}, 0, 2147483647},
      {"a marking near the first note lands on the leading rest's step", "r/q <c4 e4>/q r/h",
       {{"1.2.", 1024, 30}}, 0, {{1, 0}, {2, 0}}, 2, 1},
      // A step owns its markings from a fifth of the gap before it to a fifth of the gap after it.
      {"within a fifth of the gap after a step", "c4/h d4/h", {{"1.", 400, 30}}, 0, {{1, 1}, {0, 0}}, 1, 1},
      {"past a fifth of the gap, the next step's", "c4/h d4/h", {{"1.", 500, 30}}, 1, {{1, 1}, {0, 0}}, 1, 1},
      // The solo takes part 1; part 2, which moved into its place in the
      // list, is still read.
      {"solo, 1. and 2. at one step", "<c4 e4>/h d4/h", {{"solo", 0, 50}, {"1.", 0, 30}, {"2.", 0, 10}}, 0,
       {{1, 1}, {2, 0}}, 2, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto engine = StaffWithMarkings(row.music, row.marks);
    EXPECT_EQ(Slots(*engine, row.step, 2), row.slots);
    EXPECT_EQ(highest_, row.highest);
    EXPECT_EQ(minPart_, row.lowest);
  }
}

TEST_F(PartMarkingsTest, DeleteModeRemovesTheMarkingsTheOptionsName) {
  // The helper has already interpreted the markings once without deleting, so all four
  // expressions, definitions 1 to 4, are still there.
  auto engine = StaffWithMarkings("<c4 e4>/h d4/h", {{"1.", 0, 30}, {"a2", 2048, 30}, {"solo", 2048, 50}, {"ff", 0, -40}});
  LayerFrames frames{};
  // Loaded again because the helper freed its own frames.
  LoadLayers(0, 1, 1, frames, "");
  int lowest = 2147483647;
  // The fourth argument switches to deleting; the result is then 0 even though "1." names a part.
  EXPECT_EQ(engine->InterpretAssignments(1, 0, frames, true, 0, kEndOfMeasure, lowest, nullptr), 0);
  FreeLayers(frames);
  std::vector<int> left;
  for (const EDTScoreExpression2009& e : Expressions(1)) left.push_back(e.definition);
  EXPECT_EQ(left, (std::vector<int>{3, 4}));  // solo and ff stay
}

}  // namespace
