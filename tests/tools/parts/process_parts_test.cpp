// Process extracted parts on small staves: which note each step keeps, the
// Standard tab's voice line, inheritance, the layers the music ends in, the
// per-measure results of a distribution target, and the run from the engine.
#include "tools/parts/process_parts.h"

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "host/scope_guard.h"
#include "model/layer_frames.h"
#include "model/time_steps.h"

namespace {

constexpr int kStandard = 1;
constexpr int kCustom = 2;

class ProcessPartsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetOptions();
  }
  // Both pages at their defaults.
  void ResetOptions() {
    Defaults(kUtilityMore28);
    std::copy(std::begin(run_.OptionValues), std::end(run_.OptionValues), std::begin(page_));
    Defaults(kUtilityProcessParts);
    std::copy(std::begin(run_.OptionValues), std::end(run_.OptionValues), std::begin(options_));
  }
  // ProcessParts on staff 1, measure 1, the whole measure.
  void Process(int mode, TPartMeasInfo* info = nullptr) {
    if (mode == kStandard) PrepareProcessPartSettings(options_, mode);
    EXPECT_FALSE(ProcessParts(0, 1, 1, 0, kEndOfMeasure, options_, page_, true, info, 0, mode));
  }
  static std::string Layers() {
    std::string all;
    for (int layer = 1; layer <= 4; ++layer) all += (layer > 1 ? " | " : "") + testkit::MusicOf(1, 1, layer);
    return all;
  }
  TOptionValues options_;
  TOptionValues page_;
};

TEST(PrepareProcessPartSettings, TheStandardVoiceLineBecomesTheCustomChoices) {
  struct Row {
    const char* name;
    int line, from, mode;
    std::vector<int> custom;  // the rows of 2 to 8 notes
  } rows[] = {
      {"line 1 from the top", 1, 0, 1, {1, 1, 1, 1, 1, 1, 5}},
      {"line 2 from the bottom", 2, 1, 1, {1, 2, 3, 4, 5, 6, 5}},
      {"line 4 from the top, limited to the chord", 4, 0, 1, {2, 3, 4, 4, 4, 4, 5}},
      {"line 0 becomes note 1", 0, 0, 1, {1, 1, 1, 1, 1, 1, 5}},
      {"other tabs change nothing", 2, 1, 2, {9, 9, 9, 9, 9, 9, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TOptionValues values;
    kPartVoiceLine.Slot(values).Value = row.line;
    kPartCountedFrom.Slot(values).Value = row.from;
    kPartKeepSingleNotes.Slot(values).Value = 0;
    kPartCustomKeepSingle.Slot(values).Value = 1;
    for (const NumberRow& chord : kPartChordNoteRows) chord.Slot(values).Value = 9;
    PartChordNoteRow(kPartMostChordNotes).Slot(values).Value = 5;
    EXPECT_TRUE(PrepareProcessPartSettings(values, row.mode));
    std::vector<int> custom;
    for (const NumberRow& chord : kPartChordNoteRows) custom.push_back(chord.Value(values));
    EXPECT_EQ(custom, row.custom);
    EXPECT_EQ(kPartCustomKeepSingle.Value(values), row.mode == 1 ? 0 : 1);
  }
}

TEST_F(ProcessPartsTest, EachStepKeepsTheChosenLine) {
  struct Row {
    const char* name;
    std::string music;
    int mode;
    std::vector<std::pair<OptionRow, int>> options;
    std::string result;
  } rows[] = {
      {"line 2 from the bottom: middle of three, top of two, a single note", "<c4 e4 g4>/q <c4 e4>/q c4/h",
       kStandard, {{kPartVoiceLine, 2}, {kPartCountedFrom, 1}}, "e4/q e4/q c4/h"},
      {"line 1 from the top", "<c4 e4 g4>/q <c4 e4>/q c4/h", kStandard, {}, "g4/q e4/q c4/h"},
      {"line 3 from the top, limited to a chord of two", "<c4 e4 g4>/q <c4 e4>/q c4/h", kStandard,
       {{kPartVoiceLine, 3}}, "c4/q c4/q c4/h"},
      {"eight notes take the Custom choice for eight", "<c4 d4 e4 f4 g4 a4 b4 c5>/w", kStandard,
       {{PartChordNoteRow(8), 3}}, "a4/w"},
      {"a chord of two with none chosen becomes a rest", "<c4 e4>/h c4/h", kCustom, {{PartChordNoteRow(2), 0}},
       "r/h c4/h"},
      {"the lower of two", "<c4 e4>/h <d4 f4>/h", kCustom, {{PartChordNoteRow(2), 2}}, "c4/h d4/h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetOptions();
    testkit::ScoreBuilder().Measures(1).Staff("Horn").Layer(1, row.music).Build();
    for (const auto& [option, value] : row.options) options_[option.field].Value = value;
    Process(row.mode);
    EXPECT_EQ(testkit::MusicOf(1, 1), row.result);
  }
}

TEST_F(ProcessPartsTest, ASingleNoteNotKeptBecomesAVisibleRest) {
  testkit::ScoreBuilder().Measures(1).Staff("Horn").Layer(1, "c4/h e4/h").Layer(2, "r/h@8000 g5/h").Build();
  kPartCustomKeepSingle.Slot(options_).Value = 0;
  kPartIgnoreLayers.Text(options_) = "2,3,4";
  kPageOptimizeRests.Slot(page_).Value = 0;
  kPageClearEmpty.Slot(page_).Value = 0;
  Process(kCustom);
  LoadedFrame frame(0, 1, 1, 0, 1);
  ASSERT_EQ(frame->entryCount, 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frame->entries[i].flags & (kEntryHasNotes | kEntryHidden), 0u);
  }
  EXPECT_EQ(testkit::MusicOf(1, 1, 2), "r/h@8000 g5/h") << "an ignored layer is left alone";
}

TEST_F(ProcessPartsTest, ANoteSoundingFromAnEarlierStepIsNotTouched) {
  // At beat 3 the chord of layer 2 is chosen (the second of three lines);
  // the whole note of layer 1 began at beat 1 and stays.
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Horn")
      .Layer(1, "c5/w")
      .Layer(2, "e4/h <g4 b4>/h")
      .Build();
  PartChordNoteRow(2).Slot(options_).Value = 1;
  PartChordNoteRow(3).Slot(options_).Value = 2;
  Process(kCustom);
  EXPECT_EQ(testkit::MusicOf(1, 1, 1), "c5/w");
  EXPECT_EQ(testkit::MusicOf(1, 1, 2), "r/h@8000 b4/h");
}

// A chord that still sounds where another layer's note or rest begins has a
// slot for each of its notes at that later step too, named by their places
// in the chord as it was read. The chord keeps, for its whole length, the
// note it kept where it began: not a note of zeros (C4 in C major) from a
// place its reduction emptied, nor, where the later step's line names a note
// it dropped, another note.
TEST_F(ProcessPartsTest, AChordStillSoundingKeepsTheNoteItKeptWhereItBegan) {
  struct Row {
    const char* name;
    const char* layer1;
    const char* layer2;
    int mode;
    std::vector<std::pair<OptionRow, int>> options;
    std::string result;  // the four layers
  } rows[] = {
      {"layer 2 moves under the chord: its top note", "<b4 d5 g5>/h a5/q g5/q", "g4/q g4/q r/h", kStandard, {},
       "g5/h a5/q g5/q |  |  | "},
      {"layer 2 moves under the chord: its middle note", "<b4 d5 g5>/h a5/q g5/q", "g4/q g4/q r/h", kStandard,
       {{kPartVoiceLine, 2}}, "d5/h a5/q g5/q |  |  | "},
      {"layer 2 began before the chord", "g5/q <b4 d5 g5>/h g5/q", "g4/h g4/h", kStandard, {},
       "g5/q g5/h g5/q |  |  | "},
      {"layer 2 holds rests only", "<b4 d5 g5>/h a5/q g5/q", "r/q r/q r/h", kStandard, {},
       "g5/h a5/q g5/q |  |  | "},
      {"the chord in layer 2, under layer 1's line", "g5/q a5/q b5/h", "<b4 d5>/h g4/h", kStandard,
       {{kPartVoiceLine, 2}}, "d5/h g4/h |  |  | "},
      // Four lines at beat 1 keep the top one, five at beat 2 the second: the
      // chord lost that note at beat 1, and layer 2's chord of beat 2 goes.
      {"a later step's line names a note the chord dropped", "<b4 d5 g5>/h a5/q g5/q", "g4/q <e4 g4>/q r/h",
       kCustom, {{PartChordNoteRow(4), 1}, {PartChordNoteRow(5), 2}}, "g5/h a5/q g5/q |  |  | "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetOptions();
    testkit::ScoreBuilder().Measures(1).Staff("Flutes").Layer(1, row.layer1).Layer(2, row.layer2).Build();
    for (const auto& [option, value] : row.options) options_[option.field].Value = value;
    Process(row.mode);
    EXPECT_EQ(Layers(), row.result);
  }
}

TEST_F(ProcessPartsTest, MusicLeftOnlyInLayer2IsSavedAsLayer1) {
  testkit::ScoreBuilder().Measures(1).Staff("Horn").Layer(1, "<c4 e4>/w").Layer(2, "g4/w").Build();
  PartChordNoteRow(3).Slot(options_).Value = 3;  // of three lines, the lowest: layer 2's
  Process(kCustom);
  EXPECT_EQ(Layers(), "g4/w |  |  | ");
}

// A step with fewer lines than the fullest (layer 2 rests hidden there)
// moves its choice up while its line's layer differs from the next step's:
// at beat 3 the lower note of layer 1's chord is chosen, but the next step
// keeps layer 2, so beat 3 keeps the upper note.
TEST_F(ProcessPartsTest, AThinStepMovesUpTowardsTheNextStepsLine) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Horn")
      .Layer(1, "<e5 g5>/h <e5 g5>/q <e5 g5>/q")
      .Layer(2, "c4/h r/q@8000 c4/q")
      .Build();
  PartChordNoteRow(2).Slot(options_).Value = 2;
  PartChordNoteRow(3).Slot(options_).Value = 3;
  Process(kCustom);
  EXPECT_EQ(Layers(), "c4/h g5/q c4/q |  |  | ");
}

TEST_F(ProcessPartsTest, WithInheritanceTheUpperEntryTakesTheKeptNoteOver) {
  for (const bool inherit : {true, false}) {
    SCOPED_TRACE(inherit);
    ResetOptions();
    testkit::ScoreBuilder().Measures(1).Staff("Horn").Layer(1, "e5/h r/h").Layer(2, "c4/h r/h").Build();
    const int32_t upper = finale_standin::GetCell(1, 1, 0)[0].entryNumber;
    const int32_t lower = finale_standin::GetCell(1, 1, 1)[0].entryNumber;
    PartChordNoteRow(2).Slot(options_).Value = 2;
    kPartInherit.Slot(options_).Value = inherit ? 1 : 0;
    Process(kCustom);
    EXPECT_EQ(Layers(), "c4/h r/h |  |  | ");
    EXPECT_EQ(+finale_standin::GetCell(1, 1, 0)[0].entryNumber, inherit ? upper : lower)
        << "the entry that keeps its articulations and slurs";
  }
}

// LeaveOnlyNote on the first step of a measure whose two layers start
// together, as the time steps order its slots (layer 1's notes, then layer
// 2's, top first): the layers as the step leaves them, and which layer's
// entry it returns with which note.
TEST_F(ProcessPartsTest, LeaveOnlyNoteKeepsOneNoteOfTheStep) {
  struct Row {
    const char* name;
    const char* layer1;
    const char* layer2;
    int kept;  // the slot kept, 1-based; 0 none
    bool inherit;
    const char* left1;  // the layers as left
    const char* left2;
    int resultLayer;  // 0 or 1
    int16_t resultDisplacement;
  } rows[] = {
      {"the top note of layer 1's chord", "<e5 g5>/w", "<c4 e4>/w", 1, false, "g5/w", "r/w@8000", 0, 11},
      {"a note of layer 2's chord", "<e5 g5>/w", "<c4 e4>/w", 3, false, "r/w@8000", "e4/w", 1, 2},
      {"none kept: the first slot's entry stands in", "<e5 g5>/w", "<c4 e4>/w", 0, false, "r/w@8000", "r/w@8000",
       0, 0},
      {"with inheritance the upper entry takes the kept note over", "e5/w", "c4/w", 2, true, "c4/w", "r/w@8000", 0,
       0},
      {"without it the upper entry becomes a hidden rest", "e5/w", "c4/w", 2, false, "r/w@8000", "c4/w", 1, 0},
      {"another part's same note passes its shown accidental on", "<f#5 a5>/w", "<d5 f#5@1000000>/w", 2, false,
       "f#5@1000000/w", "r/w@8000", 0, 10},
      {"a note with another alteration does not", "<f#5 a5>/w", "<d5 f5@1000000>/w", 2, false, "f#5/w",
       "r/w@8000", 0, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1).Staff("Horn").Layer(1, row.layer1).Layer(2, row.layer2).Build();
    LayerFrames frames{};
    ScopeGuard freeFrames([&frames] { FreeLayers(frames); });
    ASSERT_EQ(LoadLayers(0, 1, 1, frames, "3,4"), 2);
    auto table = std::make_unique<TNInfo>();
    ASSERT_TRUE(FillNInfo(*table, 0, kEndOfMeasure, frames, "3,4", false, true, true, true));
    ASSERT_GE(table->steps[0].slotCount, 2);
    EXENTRY* result = nullptr;
    const EXNOTE* note = LeaveOnlyNote(frames, table->steps[0], row.kept, row.inherit, result);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result, &frames[static_cast<size_t>(row.resultLayer)]->entries[0]);
    EXPECT_EQ(note, &result->notes[0]);
    EXPECT_EQ(note->displacement, row.resultDisplacement);
    for (EXTGF2005a* frame : {frames[0], frames[1]}) ASSERT_TRUE(FX_SaveTGF(frame, kVersionCurrent));
    EXPECT_EQ(testkit::MusicOf(1, 1, 1), row.left1);
    EXPECT_EQ(testkit::MusicOf(1, 1, 2), row.left2);
  }
}

TEST_F(ProcessPartsTest, AMeasureWithoutEntriesChangesNothing) {
  testkit::ScoreBuilder().Measures(1).Staff("Horn").Build();
  finale_standin::SetCell(1, 1, 0, {});
  LogFrames();
  TPartMeasInfo info;
  Process(kCustom, &info);
  EXPECT_EQ(info.MeasureFlags, std::vector<uint32_t>{7});
  EXPECT_TRUE(Frames().saves.empty());
  EXPECT_EQ(Frames().frees, static_cast<int>(Frames().loads.size()));
}

TEST_F(ProcessPartsTest, ATargetCollectsItsLowestPositionsAndFlags) {
  // Positions: 12 a step; a note shorter than a whole note counts two steps
  // lower before (room for a down stem); a floating rest at its first note
  // field. C4 is -120, E4 -96.
  struct Row {
    const char* name;
    std::string music;
    uint32_t flags;
    int32_t before, after;
  } rows[] = {
      {"a whole chord", "<c4 e4>/w", 0, -120, -96},
      {"a half rest first", "r/h <c4 e4>/h", kMeasureStartsResting, -144, -120},
      {"a half rest last", "<c4 e4>/h r/h", kMeasureEndsResting, -144, -120},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetOptions();
    testkit::ScoreBuilder().Measures(1).Staff("Horn").Layer(1, row.music).Build();
    kPageOptimizeRests.Slot(page_).Value = 0;
    TPartMeasInfo info;
    Process(kCustom, &info);
    EXPECT_EQ(info.MeasureFlags, std::vector<uint32_t>{row.flags});
    EXPECT_EQ(info.LowestBefore, row.before);
    EXPECT_EQ(info.LowestAfter, row.after);
  }
}

TEST_F(ProcessPartsTest, AGapOfAnIgnoredLayerSavesEveryFrameOnce) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Horn")
      .Layer(1, "r/w@8000")
      .Layer(2, "r/w@8000")
      .Layer(3, "g5/w")
      .Layer(4, "c4/w")
      .Build();
  kPartIgnoreLayers.Text(options_) = "3";
  LogFrames();
  Process(kCustom);
  EXPECT_EQ(Layers(), "c4/w |  | g5/w | ");
  std::vector<std::tuple<int, int, int>> saves = Frames().saves;
  std::sort(saves.begin(), saves.end());
  EXPECT_EQ(saves, (std::vector<std::tuple<int, int, int>>{{1, 1, 0}, {1, 1, 1}, {1, 1, 3}}));
}

// A frame is saved where its cell changes: a layer loaded empty that stays
// empty in its place is left as it is, while an emptied layer and an empty
// frame that takes another layer's place are saved.
TEST_F(ProcessPartsTest, AFrameLoadedEmptyIsSavedOnlyWhereItsCellChanges) {
  struct Row {
    const char* name;
    const char* layer1;
    const char* layer2;
    std::string music;
    std::vector<std::tuple<int, int, int>> saves;  // (measure, slot, layer)
  } rows[] = {
      {"layer 2 empty throughout", "<c4 e4>/w", "", "e4/w |  |  | ", {{1, 1, 0}}},
      {"layer 1 empty, layer 2's music moves up", "", "g4/w", "g4/w |  |  | ", {{1, 1, 0}, {1, 1, 1}}},
      {"layer 2 emptied of its rest", "<c4 e4>/w", "r/w", "e4/w |  |  | ", {{1, 1, 0}, {1, 1, 1}}},
  };
  for (const Row& row : rows) {
    for (const bool target : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (target ? ", a distribution target" : ""));
      ResetOptions();
      testkit::ScoreBuilder builder;
      builder.Measures(1).Staff("Horn");
      if (*row.layer1 != '\0') builder.Layer(1, row.layer1);
      if (*row.layer2 != '\0') builder.Layer(2, row.layer2);
      builder.Build();
      LogFrames();
      Frames() = FrameLog{};
      TPartMeasInfo info;
      Process(kCustom, target ? &info : nullptr);
      EXPECT_EQ(Layers(), row.music);
      std::vector<std::tuple<int, int, int>> saves = Frames().saves;
      std::sort(saves.begin(), saves.end());
      EXPECT_EQ(saves, row.saves);
      EXPECT_EQ(Frames().frees, static_cast<int>(Frames().loads.size()));
    }
  }
}

TEST_F(ProcessPartsTest, WithLayer1IgnoredAnEmptiedMeasureKeepsItsExpressions) {
  for (const bool layer1Ignored : {false, true}) {
    SCOPED_TRACE(layer1Ignored);
    ResetOptions();
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("Horn")
        .Layer(1, "r/w")
        .Layer(2, "r/w")
        .TextExpression({.text = "dolce"})
        .Expression({.measure = 1, .staff = 1, .definition = 1})
        .Build();
    kPartIgnoreLayers.Text(options_) = layer1Ignored ? "1,3,4" : "3,4";
    Process(kCustom);
    EDTScoreExpression2009 expression{};
    EXPECT_EQ(fx_loadscoreexpression2009(1, 0, expression), layer1Ignored)
        << "an empty measure loses the staff's expressions only when layer 1 tells it is empty";
  }
}

// From the engine: each frame of the loaded layers is loaded, saved and freed
// once (the ignored layers 3 and 4 never), and every measure is read with its
// own attributes: the marked rests merge in the plain measure and stay in the
// one whose attributes keep them.
TEST_F(ProcessPartsTest, FromTheEngineEachFrameOnceAndEachMeasureWithItsOwnAttributes) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Horn 1")
      .Layer(1, "r/e r/e c5/h. | r/e r/e c5/h.")
      .Layer(2, "c4/e c4/e c4/h. | c4/e c4/e c4/h.")
      .Staff("Horn 2")
      .Layer(1, "r/e r/e e5/h. | r/e r/e e5/h.")
      .Layer(2, "e4/e e4/e e4/h. | e4/e e4/e e4/h.")
      .Build();
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(1, spec));
  spec.flags12 |= 0x0040;  // rests of this measure are left as they are
  ASSERT_TRUE(fx_savemeasurespec(1, spec));
  Select(1, 0, 2, kEndOfMeasure, 1, 2);
  LogFrames();
  TFMisc kernel;
  std::copy(std::begin(options_), std::end(options_), std::begin(kernel.OptionValues));
  std::copy(std::begin(page_), std::end(page_), std::begin(kernel.ExtraValues[0]));
  ASSERT_EQ(kernel.Engine(kUtilityProcessParts, 1, 0, true, true), 1);
  FX_EndAllFinaleEdit();
  std::vector<std::tuple<int, int, int>> loads = Frames().loads;
  std::vector<std::tuple<int, int, int>> saves = Frames().saves;
  std::sort(loads.begin(), loads.end());
  std::sort(saves.begin(), saves.end());
  std::vector<std::tuple<int, int, int>> each;
  for (int measure = 1; measure <= 2; ++measure)
    for (int slot = 1; slot <= 2; ++slot)
      for (int layer = 0; layer < 2; ++layer) each.emplace_back(measure, slot, layer);
  EXPECT_EQ(loads, each);
  EXPECT_EQ(saves, each);
  EXPECT_EQ(Frames().frees, static_cast<int>(each.size()));
  EXPECT_EQ(testkit::MusicOf(1, 1), "r/e r/e c5/h.");
  EXPECT_EQ(testkit::MusicOf(1, 2), "r/q c5/h.");
  EXPECT_EQ(testkit::MusicOf(2, 1), "r/e r/e e5/h.");
  EXPECT_EQ(testkit::MusicOf(2, 2), "r/q e5/h.");
}

// From the engine, whose walk reads each measure's attributes once for all
// its staves: a staff measure left empty loses the staff's expressions, in
// a measure that holds expressions for other staves too; a measure left
// holding music keeps its own.
TEST_F(ProcessPartsTest, FromTheEngineAnEmptiedStaffMeasureLosesItsExpressions) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Horn 1")
      .Layer(1, "r/w | c5/w")
      .Staff("Horn 2")
      .Layer(1, "e5/w | e5/w")
      .TextExpression({.text = "dolce"})
      .Expression({.measure = 1, .staff = 1, .definition = 1})
      .Expression({.measure = 1, .staff = 2, .definition = 1})
      .Expression({.measure = 2, .staff = 1, .definition = 1})
      .Build();
  Select(1, 0, 2, kEndOfMeasure, 1, 2);
  TFMisc kernel;
  std::copy(std::begin(options_), std::end(options_), std::begin(kernel.OptionValues));
  std::copy(std::begin(page_), std::end(page_), std::begin(kernel.ExtraValues[0]));
  ASSERT_EQ(kernel.Engine(kUtilityProcessParts, 1, 0, true, true), 1);
  FX_EndAllFinaleEdit();
  EXPECT_EQ(testkit::MusicOf(1, 1), "");
  const std::vector<EDTScoreExpression2009> first = Expressions(1);
  ASSERT_EQ(first.size(), 1u) << "Horn 1's expression leaves the emptied measure";
  EXPECT_EQ(first[0].staff, 2);
  const std::vector<EDTScoreExpression2009> second = Expressions(2);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].staff, 1);
}

TEST_F(ProcessPartsTest, EachRunStartsItsEntryLinksAfresh) {
  testkit::ScoreBuilder().Measures(2).Staff("Horn").Layer(1, "<c4 e4>/h <d4 f4>/h | <e4 g4>/h c4/h").Build();
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  std::vector<size_t> sizes;
  for (int run = 0; run < 2; ++run) {
    TFMisc kernel;
    Defaults(kUtilityProcessParts);
    std::copy(std::begin(run_.OptionValues), std::end(run_.OptionValues), std::begin(kernel.OptionValues));
    Defaults(kUtilityMore28);
    std::copy(std::begin(run_.OptionValues), std::end(run_.OptionValues), std::begin(kernel.ExtraValues[0]));
    ASSERT_EQ(kernel.Engine(kUtilityProcessParts, 1, 0, true, true), 1);
    FX_EndAllFinaleEdit();
    sizes.push_back(Tools.EntryLinks.size());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 2}));
  const std::vector<EXENTRY> cell = finale_standin::GetCell(1, 2, 0);
  ASSERT_EQ(cell.size(), 2u);
  EXPECT_EQ(Tools.EntryLinks.back(), (TEntryLink{cell[0].entryNumber, cell[1].entryNumber}));
}

// The kept note's accidental loses its horizontal offset, whether the note
// was kept from a chord or stood alone; the record's other fields stay.
TEST_F(ProcessPartsTest, TheKeptNotesAccidentalReturnsToItsPlace) {
  testkit::ScoreBuilder().Measures(1).Staff("Horn").Layer(1, "<c4 e4>/h f4/h").Build();
  struct Row {
    const char* name;
    int entry;     // in the cell
    int note;      // whose record is written
  } rows[] = {{"the top note kept from a chord", 0, 1}, {"a single note", 1, 0}};
  std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  ASSERT_EQ(cell.size(), 2u);
  {
    LoadedFrame frame(0, 1, 1, 0, 1);
    ASSERT_NE(frame.get(), nullptr);
    for (const Row& row : rows) frame.get()->entries[row.entry].flags |= kEntryHasNoteDetails;
    ASSERT_TRUE(FX_SaveTGF(frame.get(), kVersionCurrent));
  }
  for (const Row& row : rows) {
    EDTAccidentalMods2012 mod{};
    mod.noteID = cell[static_cast<size_t>(row.entry)].notes[row.note].noteID;
    mod.hOffset = 12;
    mod.word6 = -40;
    ASSERT_TRUE(fx_addaccidentalmod(cell[static_cast<size_t>(row.entry)].entryNumber, mod));
  }
  Process(kCustom);
  EXPECT_EQ(testkit::MusicOf(1, 1), "e4/h@400000 f4/h@400000");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const EXENTRY& entry = cell[static_cast<size_t>(row.entry)];
    EDTAccidentalMods2012 mod{};
    short inci = 0;
    ASSERT_TRUE(fx_loadaccidentalmod(entry.entryNumber, entry.notes[row.note].noteID, mod, inci));
    EXPECT_EQ(mod.word6, 0);
    EXPECT_EQ(mod.hOffset, 12);
  }
}

// Every saved frame ends with its entries chained in frame order, also where
// the links were wrong before the run: in a frame whose order the run keeps
// (the store leaves its links alone) and in one whose rests merge.
TEST_F(ProcessPartsTest, SavedFramesAreChainedInFrameOrder) {
  struct Row {
    const char* name;
    std::string layer1, layer2, result;
  } rows[] = {
      {"the order kept", "c4/q d4/q e4/h", "r/w", "c4/q d4/q e4/h"},
      {"rests merged", "r/e r/e c5/h.", "c4/e c4/e c4/h.", "r/q c5/h."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetOptions();
    testkit::ScoreBuilder().Measures(1).Staff("Horn").Layer(1, row.layer1).Layer(2, row.layer2).Build();
    const std::vector<EXENTRY> before = finale_standin::GetCell(1, 1, 0);
    for (const EXENTRY& entry : before) {
      EDTEntry link{};
      ASSERT_TRUE(fx_loadentry(entry.entryNumber, link));
      link.next = before.front().entryNumber;  // every link names the first entry
      ASSERT_TRUE(fx_saveentry(entry.entryNumber, link));
    }
    Process(kCustom);
    EXPECT_EQ(testkit::MusicOf(1, 1), row.result);
    for (int layer = 0; layer < 2; ++layer) {
      const std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, static_cast<int16_t>(layer));
      for (size_t i = 0; i + 1 < cell.size(); ++i) {
        EDTEntry link{};
        ASSERT_TRUE(fx_loadentry(cell[i].entryNumber, link));
        const int32_t next = link.next;  // copied out: packed fields may be misaligned
        const int32_t following = cell[i + 1].entryNumber;
        EXPECT_EQ(next, following) << "layer " << layer + 1 << ", entry " << i;
      }
    }
  }
}

// The music a run leaves, fingerprinted over every field of every entry of
// every cell (entry numbers aside) on a score that holds chords, ties, a
// tuplet, rests, voice 2, hidden entries and an ignored layer, with option
// sets that take the Standard and Custom paths, inheritance, single notes
// dropped, every layer loaded and the page's choices turned round; the last
// row walks the staves as a distribution target, with the measure results in
// the fingerprint. The fingerprints were taken before the walk was made
// cheaper and hold it to the same output; they were taken again when Finale
// came to time a saved triplet exactly, which changed the positions and
// actual durations of its entries and nothing else, and when a chord still
// sounding at a later step came to keep the note it kept where it began:
// in the rows that keep the top line, Horn 1's chord of measure 3, held
// where layer 2 moves, had become a note of zeros (C4) and is B4 again.
TEST_F(ProcessPartsTest, TheMusicARunLeavesIsTheSameAsBefore) {
  constexpr int kStaves = 3;
  constexpr int kMeasures = 4;
  struct Row {
    const char* name;
    int mode;
    std::vector<std::pair<OptionRow, int>> options;
    std::vector<std::pair<OptionRow, int>> page;
    const char* ignore;  // null: the default
    bool target;         // ProcessParts per staff and measure with measure results
    const char* digest;
  } rows[] = {
      {"the Standard tab's defaults", kStandard, {}, {}, nullptr, false, "b89e729859741dc9"},
      {"line 2 from the bottom", kStandard, {{kPartVoiceLine, 2}, {kPartCountedFrom, 1}}, {}, nullptr, false, "37abba3aa4b4c9da"},
      {"Custom, lower notes, inheritance", kCustom,
       {{PartChordNoteRow(2), 2}, {PartChordNoteRow(3), 3}, {PartChordNoteRow(4), 0}, {kPartInherit, 1}}, {},
       nullptr, false, "2806c581be17eb9b"},
      {"single notes dropped, every layer loaded", kCustom, {{kPartCustomKeepSingle, 0}}, {}, "", false, "b9d20f5ff8546545"},
      {"voice order, rests kept, measures kept, hidden entries counted", kStandard, {},
       {{kPageVoiceOrder, 1}, {kPageOptimizeRests, 0}, {kPageClearEmpty, 0}, {kPageIgnoreHidden, 0}}, "4", false,
       "6987596e175990a0"},
      {"a distribution target", kCustom, {{PartChordNoteRow(3), 2}}, {}, nullptr, true, "9098f6c681b4f5d2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetOptions();
    testkit::ScoreBuilder()
        .Measures(kMeasures)
        .Staff("Horn 1")
        .Layer(1, "<c4 e4 g4>/q <d4 f4>/q~ <d4 f4>/q r/q | 3:2(<c4 e4>/e d4/e <e4 g4>/e) c4/q@8000 <f4 a4>/h | "
                  "c5/h {e4/q f4/q} <g4 b4>/h | r/w")
        .Layer(2, "c4/q c4/q r/h | e4/h <c4 g4>/h | r/h d4/q d4/q | <c4 e4>/w")
        .Staff("Horn 2")
        .Layer(1, "r/e r/e <c4 e4>/q r/h | <f#4 a4>/q. b4/e r/h | r/w | <c4 e4 g4 b4>/h r/h")
        .Layer(2, "c4/e c4/e c4/h. | r/h <d4 f4>/h | <e4 g4>/h~ <e4 g4>/h | r/w@8000")
        .Layer(3, "g5/w | r/w | g5/w | g5/w")
        .Staff("Horn 3", "bass")
        .Layer(1, "r/w@8000 | r/w@8000 | c3/w | r/w")
        .Layer(2, "<c3 e3>/h <d3 f3>/h | r/w | r/w | <bb2 d3 f3>/w")
        .Build();
    for (const auto& [option, value] : row.options) options_[option.field].Value = value;
    for (const auto& [option, value] : row.page) page_[option.field].Value = value;
    if (row.ignore != nullptr) kPartIgnoreLayers.Text(options_) = row.ignore;
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, size_t size) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    if (row.target) {
      PrepareProcessPartSettings(options_, row.mode);
      TPartMeasInfo info;
      for (int staff = 1; staff <= kStaves; ++staff)
        for (int measure = 1; measure <= kMeasures; ++measure)
          EXPECT_FALSE(ProcessParts(0, measure, staff, 0, kEndOfMeasure, options_, page_, true, &info, staff, 2));
      mix(&info.LowestBefore, sizeof info.LowestBefore);
      mix(&info.LowestAfter, sizeof info.LowestAfter);
      mix(info.MeasureFlags.data(), info.MeasureFlags.size() * sizeof(uint32_t));
    } else {
      Select(1, 0, kMeasures, kEndOfMeasure, 1, kStaves);
      TFMisc kernel;
      std::copy(std::begin(options_), std::end(options_), std::begin(kernel.OptionValues));
      std::copy(std::begin(page_), std::end(page_), std::begin(kernel.ExtraValues[0]));
      kernel.Mode = row.mode;  // the tab the run was started from
      ASSERT_EQ(kernel.Engine(kUtilityProcessParts, 1, 0, true, true), 1);
      FX_EndAllFinaleEdit();
    }
    std::string music;
    for (int16_t staff = 1; staff <= kStaves; ++staff)
      for (int16_t measure = 1; measure <= kMeasures; ++measure)
        for (int16_t layer = 0; layer < 4; ++layer) {
          std::vector<EXENTRY> entries = finale_standin::GetCell(staff, measure, layer);
          for (EXENTRY& entry : entries) entry.entryNumber = 0;
          mix(entries.data(), entries.size() * sizeof(EXENTRY));
          const size_t count = entries.size();
          mix(&count, sizeof count);
          music += std::to_string(staff) + "." + std::to_string(measure) + "." + std::to_string(layer + 1) + " " +
                   testkit::MusicOf(staff, measure, layer + 1) + "\n";
        }
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
    EXPECT_EQ(std::string(digest), row.digest) << music;
  }
}

}  // namespace
