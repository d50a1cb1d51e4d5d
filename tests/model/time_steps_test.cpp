// The time-step table of a staff and measure: its steps and slots for the
// cases that shape it, its bound, the voice order and the duplicate columns;
// and the questions about the four layer frames it is built from.
#include "model/layer_frames.h"
#include "model/time_steps.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model_fixture.h"

namespace {

namespace fs = finale_standin;

// The four layers of slot 1, measure 1, freed when the test's scope ends.
struct Layers {
  // Loads in the constructor's body, after the initialisers below have set the frames to null. The
  // digits in skip name layers to leave unloaded.
  explicit Layers(std::string_view skip = "", int measure = 1) { held = LoadLayers(0, measure, 1, frames, skip); }
  ~Layers() { FreeLayers(frames); }
  // A copy would hold the same frame pointers and free them a second time.
  Layers(const Layers&) = delete;
  Layers& operator=(const Layers&) = delete;
  LayerFrames frames{};
  int held = 0;
};

// "0[1.0.2 1.0.1] 1024r[2.1.0]": each step's position, r when it holds only
// rests, and its slots as layer (1-4).entry.note; then the strands.
std::string Render(const TNInfo& t) {
  std::string out;
  // Stops at stepCount, so the step with the end mark isn't rendered.
  for (int s = 0; s < t.stepCount; ++s) {
    const TStepDesc& step = t.steps[static_cast<size_t>(s)];
    out += (s ? " " : "") + std::to_string(step.position) + (step.allRest ? "r[" : "[");
    for (int i = 0; i < step.slotCount; ++i) {
      // Layers are shown from 1, but entries and notes from 0, and note 0 is the lowest of its
      // chord: "1.0.2" is the top note of a triad in layer 1's first entry.
      const TStepSlot& slot = step.slots[static_cast<size_t>(i)];
      out += (i ? " " : "") + std::to_string(slot.layer + 1) + "." + std::to_string(slot.entryIndex) + "." +
             std::to_string(slot.noteIndex);
    }
    out += "]";
  }
  out += " |";
  // A strand is one voice of one layer. "L1V2 w1 b1 0-1" is layer 1's second voice, one slot wide,
  // with base slot 1, over steps 0 to 1.
  for (const TNInfoPart& p : t.parts)
    out += " L" + std::to_string(p.layer + 1) + "V" + std::to_string(p.voice + 1) + " w" + std::to_string(p.width) +
           " b" + std::to_string(p.baseSlot) + " " + std::to_string(p.firstStep) + "-" + std::to_string(p.lastStep);
  return out;
}

class TimeStepsTest : public ModelTest {
 protected:
  // Builds a one-measure score with a single staff. An empty string leaves its layer out but keeps
  // its place, so the third text is layer 3 even when the second is empty.
  static void Score(const std::vector<std::string>& layers) {
    testkit::ScoreBuilder b;
    b.Measures(1).Staff("Piano");
    for (size_t l = 0; l < layers.size(); ++l)
      if (!layers[l].empty()) b.Layer(static_cast<int>(l) + 1, layers[l]);
    b.Build();
  }
  // Shared by all rows and fills of a test, so anything a fill left behind would show up in the
  // next one.
  TNInfo table;
};

TEST_F(TimeStepsTest, StepsAndSlotsOfTheCasesThatShapeTheTable) {
  struct Row {
    const char* what;
    std::vector<std::string> layers;
    // In the row with 1022s, layer 2's notes start at 1022 and 2044. Step 1022 already takes layer
    // 1's note of 1024, and step 1024 keeps the one begun 2 before. Step 2048 drops the note from
    // 2044, though it lasts until 2051. In the last row the half note is repeated at 1024, because
    // it still sounds there.
    std::string table;
  } rows[] = {
      {"a whole rest", {"r/w"}, "0r[1.0.0] | L1V1 w1 b0 0-0"},
      {"a chord of three, from the top note down", {"<c4 e4 g4>/w"}, "0[1.0.2 1.0.1 1.0.0] | L1V1 w3 b0 0-0"},
      {"a grace note before a quarter at 0: the quarter moves to 1",
       {"c5/e@800000 d5/q r/q r/h"},
       "0[1.0.0] 1[1.1.0] 1024r[1.2.0] 2048r[1.3.0] | L1V1 w1 b0 0-3"},
      {"2 EDU before and ending later sounds; 4 before, ending 3 after, does not; 2 after sounds",
       {"c4/q d4/q e4/h", "r/1022 g4/1022 a4/7"},
       "0[1.0.0 2.0.0] 1022[1.1.0 2.1.0] 1024[1.1.0 2.1.0] 2044[1.1.0 2.2.0] 2048[1.2.0] | L1V1 w1 b0 0-4 L2V1 w1 b1 0-3"},
      {"a thirteenth note is dropped",
       {"<c4 d4 e4 f4 g4 a4 b4 c5 d5 e5 f5 g5>/w", "a5/w"},
       "0[1.0.11 1.0.10 1.0.9 1.0.8 1.0.7 1.0.6 1.0.5 1.0.4 1.0.3 1.0.2 1.0.1 1.0.0] | L1V1 w12 b0 0-0"},
      {"layer 2 where layer 1 has nothing starts at column 0",
       {"c4/q", "e4/q f4/q"},
       "0[1.0.0 2.0.0] 1024[2.1.0] | L1V1 w1 b0 0-0 L2V1 w1 b1 0-1"},
      {"a voice-2 run after a voice-1 entry is a strand of its own",
       {"c4/h {e4/q f4/q} g4/h"},
       "0[1.0.0 1.1.0] 1024[1.0.0 1.2.0] 2048[1.3.0] | L1V1 w1 b0 0-2 L1V2 w1 b1 0-1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Score(row.layers);
    Layers layers;
    // The span 0 to 4096 is the whole 4/4 measure at 1024 to a quarter. The four flags are, in
    // order: keep voices apart, keep layers apart, drop repeated columns, skip hidden entries.
    ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, "", true, true, false, false));
    EXPECT_EQ(Render(table), row.table);
    // The step after the last one carries the end mark in its slotCount, so the table needs room
    // for one step more than it counts.
    EXPECT_EQ(table.steps[static_cast<size_t>(table.stepCount)].slotCount, kStepEndMark);
  }
}

TEST_F(TimeStepsTest, TheFramesKeepTheirPositions) {
  Score({"c5/e@800000 d5/q r/q r/h"});
  Layers layers;
  // A copy of the entries themselves, since the frame only points at them and a change made by the
  // fill would otherwise alter both sides of the comparison.
  const std::vector<EXENTRY> before(layers.frames[0]->entries, layers.frames[0]->entries + layers.frames[0]->entryCount);
  ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, "", true, true, false, false));
  // Makes sure the shift from 0 to 1 really took place; without it the unchanged positions below
  // would prove nothing.
  ASSERT_EQ(table.steps[1].position, 1) << "the table sees the quarter just after the grace note";
  for (int i = 0; i < layers.frames[0]->entryCount; ++i) {
    SCOPED_TRACE(i);
    // The plus signs pass plain values, because EXPECT_EQ takes its arguments by reference.
    EXPECT_EQ(+layers.frames[0]->entries[i].position, +before[static_cast<size_t>(i)].position)
        << "a caller that saves the frame keeps the quarter on the beat";
  }
  ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, "", true, true, false, false));
  EXPECT_EQ(table.stepCount, 4) << "a second fill of the same frames builds the same table";
}

TEST_F(TimeStepsTest, EntriesWhoseStartsFallBackAreStillFound) {
  Score({"c4/q d4/q e4/q f4/q"});
  Layers layers;
  // A frame a tool reordered: the second entry starts after the third.
  layers.frames[0]->entries[1].position = 2048;
  // Entry 1 now starts at 2048 and entry 2 at 1024. A search that gave up at the first entry past
  // 1024 would never reach entry 2, so the fill can't rely on ascending starts.
  layers.frames[0]->entries[2].position = 1024;
  ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, "", true, true, false, false));
  EXPECT_EQ(Render(table), "0[1.0.0] 1024[1.2.0] 2048[1.1.0] 3072[1.3.0] | L1V1 w1 b0 0-3");
}

TEST_F(TimeStepsTest, AMeasureOfMorePositionsThanTheTableHoldsFails) {
  struct Row {
    int positions;
    // 199 positions are the most that fit, as the end mark takes a step as well. From 200 on the
    // fill must return false and not build a shortened table.
    bool built;
  } rows[] = {{199, true}, {200, false}, {250, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.positions);
    fs::NewDocument(u"Many");
    AddMeasures(1);
    fs::AddStaff({u"Snare", u"", 4, 0});
    // Each entry lasts 16 EDU, so even 250 of them end at 4000, inside the span. The number of
    // positions alone decides the result.
    std::vector<EXENTRY> entries(static_cast<size_t>(row.positions), fs::MakeEntry(16, {fs::MakeNote(0)}));
    fs::SetCell(1, 1, 0, entries);
    Layers layers;
    EXPECT_EQ(FillNInfo(table, 0, 4096, layers.frames, "", false, false, true, false), row.built);
    if (row.built) {
      EXPECT_EQ(table.stepCount, 199);
    }
  }
}

TEST_F(TimeStepsTest, UpperStrandsMoveInFrontOfLowerOnes) {
  struct Row {
    const char* what;
    std::vector<std::string> layers;
    // Each flag holds back only its own kind of move: the fourth row keeps layers apart, and the
    // higher voice 2 still goes first. A moved strand keeps its base slot, so "L2V1 w1 b1" can
    // stand in front while its note is in slot 0.
    bool voicesApart, layersApart;
    std::string table;
  } rows[] = {
      {"a higher layer 2 moves in front", {"c4/w", "g5/w"}, false, false, "0[2.0.0 1.0.0] | L2V1 w1 b1 0-0 L1V1 w1 b0 0-0"},
      {"layers kept apart", {"c4/w", "g5/w"}, false, true, "0[1.0.0 2.0.0] | L1V1 w1 b0 0-0 L2V1 w1 b1 0-0"},
      {"bit 0 marks the lower layer as the upper one", {"c4/w@1", "g5/w"}, false, false,
       "0[1.0.0 2.0.0] | L1V1 w1 b0 0-0 L2V1 w1 b1 0-0"},
      {"a higher voice 2 moves in front", {"c4/w {g5/w}"}, false, true, "0[1.1.0 1.0.0] | L1V2 w1 b1 0-0 L1V1 w1 b0 0-0"},
      {"voices kept apart", {"c4/w {g5/w}"}, true, false, "0[1.0.0 1.1.0] | L1V1 w1 b0 0-0 L1V2 w1 b1 0-0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Score(row.layers);
    Layers layers;
    ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, "", row.voicesApart, row.layersApart, false, false));
    EXPECT_EQ(Render(table), row.table);
  }
}

TEST_F(TimeStepsTest, ColumnsThatOnlyRepeatANeighbourGo) {
  // Layer 2's hidden rest is left out, so its strand pads measure 1's second
  // step with layer 1's note.
  Score({"<c4 e4>/q d4/q", "r/q@8000 g4/q"});
  Layers layers;
  ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, "", true, true, false, true));
  // With the columns kept, layer 1's single note at 1024 stands in both slots of its two-note
  // width, and layer 2 follows in slot 2.
  EXPECT_EQ(Render(table), "0[1.0.1 1.0.0] 1024[1.1.0 1.1.0 2.1.0] | L1V1 w2 b0 0-1 L2V1 w1 b2 0-1");
  ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, "", true, true, true, true));
  // Only the repeat at 1024 goes, as the two slots at 0 hold different notes. The strands still
  // show w2 and b2, the layout before the drop, so they no longer locate the slots of that step.
  EXPECT_EQ(Render(table), "0[1.0.1 1.0.0] 1024[1.1.0 2.1.0] | L1V1 w2 b0 0-1 L2V1 w1 b2 0-1");
  EXPECT_EQ(table.columnCount, 2);
}

TEST_F(TimeStepsTest, SkippedLayersAreNeitherLoadedNorFilled) {
  Score({"c4/w", "e4/w", "", "g4/w"});
  Layers layers("24");
  // Layers 1 and 3 are both loaded, yet held is 1: it counts layers that have entries, not frames
  // that aren't null.
  EXPECT_EQ(layers.held, 1);
  EXPECT_NE(layers.frames[0], nullptr);
  EXPECT_EQ(layers.frames[1], nullptr);
  EXPECT_NE(layers.frames[2], nullptr) << "an empty layer is loaded";
  EXPECT_EQ(layers.frames[3], nullptr);
  ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, "", true, true, false, false));
  EXPECT_EQ(Render(table), "0[1.0.0] | L1V1 w1 b0 0-0");
  Layers all;
  // Here layer 2 is loaded and left out only by the fill. No column is reserved for it, so layer 4
  // gets base slot 1.
  ASSERT_TRUE(FillNInfo(table, 0, 4096, all.frames, "2", true, true, false, false));
  EXPECT_EQ(Render(table), "0[1.0.0 4.0.0] | L1V1 w1 b0 0-0 L4V1 w1 b1 0-0");
  Layers missing("", 9);
  EXPECT_EQ(missing.held, 0);
  EXPECT_EQ(missing.frames, (LayerFrames{})) << "a measure Finale does not have gives no frames";
}

// The flags a fill found: every entry's, or'ed over the frames it was given,
// those of a layer it leaves out too; each fill starts afresh. The layers
// may also be named as a set: the same table either way.
TEST_F(TimeStepsTest, AFillTellsTheFlagsOfEveryEntryItWasGiven) {
  struct Row {
    const char* name;
    std::vector<std::string> layers;
    // The digits are given to the fill and not to the load, so a layer left out of the table still
    // has a frame whose flags count.
    std::string_view skip;
    uint32_t flags;
  } rows[] = {
      {"notes with note details and a rest", {"c4/h@400000 r/h"}, "", kEntryHasNotes | kEntryHasNoteDetails},
      {"articulations in a layer left out", {"c4/w", "", "e4/w@200000"}, "3",
       kEntryHasNotes | kEntryHasArticulations},
      {"rests alone", {"r/w"}, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Score(row.layers);
    Layers layers;
    ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, row.skip, false, true, true, true));
    // The mask keeps the three flags in question, since entries may carry others. The row of rests
    // comes last, so flags left over from the rows before it would show.
    EXPECT_EQ(table.entryFlags & (kEntryHasNotes | kEntryHasNoteDetails | kEntryHasArticulations), row.flags);
    const std::string byText = Render(table);
    // LayerDigits turns the text into the set form of the same argument.
    ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, LayerDigits(row.skip), false, true, true, true));
    EXPECT_EQ(Render(table), byText);
  }
}

// The ignore text as a user types it: digits 1 to 4 name layers, anything
// else (commas, spaces, other digits) names none.
TEST(LayerSkippedTest, OnlyTheDigitsOneToFourNameLayers) {
  struct Row {
    std::string_view text;
    std::array<bool, 4> skipped;
  };
  // Digits count from 1 and the layer argument from 0, so "3,4" skips layers 2 and 3 of the array.
  // A repeated digit does no more than a single one.
  const Row rows[] = {
      {"", {false, false, false, false}},     {"3,4", {false, false, true, true}},
      {"4 , 1", {true, false, false, true}},  {"1234", {true, true, true, true}},
      {"0,5,9", {false, false, false, false}}, {"22", {false, true, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    for (int layer = 0; layer < 4; ++layer)
      EXPECT_EQ(LayerSkipped(row.text, layer), row.skipped[static_cast<size_t>(layer)]) << "layer " << layer + 1;
  }
}

TEST_F(TimeStepsTest, SortingAStepPutsTheLowestNoteFirst) {
  Score({"<c4 e4 g4>/w", "d4/w"});
  Layers layers;
  ASSERT_TRUE(FillNInfo(table, 0, 4096, layers.frames, "", true, true, false, false));
  // Slots hold only indexes, so the sort needs the frames to look up the notes. Layer 2's d4 moves
  // between layer 1's c4 and e4, and the strands keep their old base slots, which no longer
  // describe the step.
  SortStep(table.steps[0], layers.frames);
  EXPECT_EQ(Render(table), "0[1.0.0 2.0.0 1.0.1 1.0.2] | L1V1 w3 b0 0-0 L2V1 w1 b3 0-0");
}

TEST_F(TimeStepsTest, WhereEntriesStartAndSoundAcrossStaves) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Flute")
      .Layer(1, "c5/h d5/h")
      .Layer(2, "r/q. e5/e r/h")
      .Staff("Cello", "bass")
      .Layer(1, "c3/q r/q c3/h")
      .Build();
  LayerFrames flute{};
  LayerFrames cello{};
  LoadLayers(0, 1, 1, flute, "");
  LoadLayers(0, 1, 2, cello, "");
  // These are copies of the frame pointers and own nothing, so they mustn't be used once flute and
  // cello are freed.
  const std::vector<LayerFrames> staves = {flute, cello};
  // Starts as true so that the false after the call shows that nextEDU sets it.
  bool brk = true;
  EXPECT_EQ(nextEDU(flute, 0, brk), 1536);
  EXPECT_FALSE(brk);
  EXPECT_EQ(nextEDU(flute, 2048, brk), kNoLaterEdu);
  // The start at 1024 is the cello's rest, so rests count as starts too. The flute alone has
  // nothing before 1536.
  EXPECT_EQ(nextEDU(staves, 0), 1024);
  EXPECT_EQ(nextEDU(staves, 2048), kNoLaterEdu);
  EXPECT_EQ(prevEDU(staves, 2048), 1536);
  EXPECT_EQ(prevEDU(flute, 1536), 0);
  // There is nothing before 0, so the search stays there.
  EXPECT_EQ(prevEDU(staves, 0), 0);
  EXPECT_TRUE(AllNotesStart(staves, 2048));
  EXPECT_FALSE(AllNotesStart(staves, 1024)) << "the flute's half note goes on";
  EXPECT_FALSE(AllRests(staves, 1024)) << "the flute sounds";
  EXPECT_FALSE(AllRests(std::vector<LayerFrames>{cello}, 1024 + 1023 + 1)) << "the cello's half note";
  EXPECT_TRUE(AllRests(std::vector<LayerFrames>{cello}, 1024));
  // Freed by hand, as these are bare frames without the Layers holder. The checks above are all
  // EXPECTs, so a failed one still gets here, where an ASSERT would return early.
  FreeLayers(flute);
  FreeLayers(cello);
  // FreeLayers also sets the pointers back to null.
  EXPECT_EQ(flute, (LayerFrames{}));
}

}  // namespace
