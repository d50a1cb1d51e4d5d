// What a distribution target keeps: the note of each chord size by its line
// among the parts of its source, single notes, and where the phrases its
// dynamics are aligned in end.
#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "host/window_state.h"
#include "message_box_driver.h"
#include "model/smart_shape_records.h"
#include "model/smart_shapes.h"
#include "model/text_expressions_2012.h"
#include "replaced_export.h"
#include "textexpr/text_expressions.h"
#include "tools/parts/part_distribution.h"
#include "tools/parts/process_parts.h"

namespace {

// Counts the reads of measure assignments of smart shapes ('otMx').
int& ShapeAssignmentReads() {
  static int reads = 0;
  return reads;
}
PFX_LoadEData& RealLoadEData() {
  static PFX_LoadEData real = nullptr;
  return real;
}
FXBOOL CountingLoadEData(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver) {
  if (tag == kTagSmartShapeMeasMark) ++ShapeAssignmentReads();
  return RealLoadEData()(tag, key, buffer, size, ver);
}

class TargetProcessingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Defaults(kUtilityMore28);
    std::copy(std::begin(run_.OptionValues), std::end(run_.OptionValues), std::begin(run_.ExtraValues[0]));
    Defaults(kUtilitySmartExplosion);
    run_.Utility = kUtilitySmartExplosion;
    testkit::ScoreBuilder().Measures(8).Staff("Horns").Staff("Horn 2").Staff("Horn 3").Build();
  }
  std::unique_ptr<TPartDistribution> Engine() { return std::make_unique<TPartDistribution>(run_); }
  // An engine whose group is staves 1..lastStaff over measures 1..lastMeasure.
  std::unique_ptr<TPartDistribution> EngineOverGroup(int16_t lastStaff, int16_t lastMeasure) {
    auto engine = Engine();
    EREGION group{};
    group.start = {0, 1, 1, 0};
    group.end = {0, lastStaff, lastMeasure, kEndOfMeasure};
    engine->InitGroup(group);
    return engine;
  }
  // The dynamics category, and the definitions as the engine loads them
  // before every run.
  static void LoadDynamicsDefinitions() {
    PutDynamicsCategory();
    TE->Load();
    TE2012->Load();
  }
  // Notes kept from chords of 2 to 7 notes.
  static std::vector<int> ChordNotes(const TOptionValues& settings) {
    std::vector<int> notes;
    for (int k = 2; k <= 7; ++k) notes.push_back(PartChordNoteRow(k).Value(settings));
    return notes;
  }
};

TEST_F(TargetProcessingTest, EachLineTakesItsNoteOfEveryChordSize) {
  struct Row {
    int parts, line;
    bool doubleBottom;
    std::vector<int> notes;  // chords of 2..7 notes
  } rows[] = {
      {2, 0, false, {1, 1, 1, 1, 1, 1}}, {2, 1, false, {2, 2, 3, 3, 4, 4}},
      {3, 0, false, {1, 1, 1, 1, 1, 1}}, {3, 1, false, {1, 2, 2, 2, 3, 3}},
      {3, 2, false, {2, 3, 3, 4, 5, 5}}, {2, 0, true, {1, 1, 1, 1, 1, 1}},
      {2, 1, true, {2, 2, 3, 3, 4, 4}},  {3, 1, true, {2, 2, 2, 2, 3, 3}},
      {3, 2, true, {2, 3, 3, 4, 5, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("parts " + std::to_string(row.parts) + ", line " + std::to_string(row.line) +
                 (row.doubleBottom ? ", doubling" : ""));
    kDistDoubleBottom.Slot(run_.OptionValues).Value = row.doubleBottom ? 1 : 0;
    auto engine = Engine();
    TRegionInfo region;
    for (int t = 0; t < row.parts; ++t) {
      region.Source[static_cast<size_t>(t)] = 1;
      region.Line[static_cast<size_t>(t)] = t;
    }
    region.LastTarget = row.parts - 1;
    engine->Regions = {region};
    TOptionValues settings;
    engine->ExtractionSettings(0, row.line, false, settings);
    EXPECT_EQ(ChordNotes(settings), row.notes);
    EXPECT_EQ(PartChordNoteRow(8).Value(settings), 0);
    EXPECT_EQ(kPartIgnoreLayers.Text(settings), "3,4");
  }
}

TEST_F(TargetProcessingTest, SingleNotesStayWhereTheLineIsFirstOrInUnison) {
  struct Row {
    const char* name;
    int line;
    bool unison, unisonIfDoubt, option1, otherSource;
    int keep;
  } rows[] = {
      {"the first line", 0, false, false, false, false, 1},
      {"a later line in unison", 1, true, true, false, false, 1},
      {"a later line in doubt, taken as unison", 1, false, true, true, false, 1},
      {"a later line in doubt, not taken", 1, false, true, false, false, 0},
      {"music of another source keeps nothing", 0, false, false, false, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kDistUnisonInDoubt.Slot(run_.OptionValues).Value = row.option1 ? 1 : 0;
    auto engine = Engine();
    TRegionInfo region;
    region.Source = {1, 1};
    region.Line = {0, 1};
    region.LastTarget = 1;
    region.Unison[static_cast<size_t>(row.line)] = row.unison;
    region.UnisonIfDoubt[static_cast<size_t>(row.line)] = row.unisonIfDoubt;
    engine->Regions = {region};
    TOptionValues settings;
    engine->ExtractionSettings(0, row.line, row.otherSource, settings);
    EXPECT_EQ(kPartCustomKeepSingle.Value(settings), row.keep);
    if (row.otherSource) {
      EXPECT_EQ(ChordNotes(settings), std::vector<int>(6, 0));
    }
  }
}

TEST_F(TargetProcessingTest, PhrasesEndWhereTheMeasureFlagsSaySo) {
  struct Row {
    const char* name;
    std::vector<uint32_t> flags;  // measures 1..
    bool phrases;
    int start, end;
  } rows[] = {
      {"equal words go on", {1, 1, 1, 1, 1, 1, 1, 1}, true, 1, 8},
      {"a long rest at the next measure's start ends the phrase", {0, 0, 7, 0, 0, 0, 0, 0}, true, 1, 2},
      {"a measure resting throughout stands alone", {0, 0, 7, 0, 0, 0, 0, 0}, true, 3, 3},
      {"after it a new phrase begins", {0, 0, 7, 0, 0, 0, 0, 0}, true, 4, 8},
      {"a start on a long rest after playing ends the phrase", {0, 2, 0, 0, 0, 0, 0, 0}, true, 1, 1},
      {"an end on a rest goes on into silence", {4, 7, 0, 0, 0, 0, 0, 0}, true, 1, 2},
      {"an end on a rest before more music ends", {4, 0, 0, 0, 0, 0, 0, 0}, true, 1, 1},
      {"words beyond the vector read as 0", {3}, true, 1, 8},
      {"without phrases the whole region", {0, 2, 7, 0}, false, 1, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kDistAlignPhrases.Slot(run_.OptionValues).Value = row.phrases ? 1 : 0;
    auto engine = Engine();
    EREGION region{};
    region.start = {0, 1, 1, 0};
    region.end = {0, 1, 8, kEndOfMeasure};
    engine->InitGroup(region);
    engine->MeasInfo[0].MeasureFlags = row.flags;
    EXPECT_EQ(engine->PhraseEnd(0, row.start), row.end);
  }
}

// A paste whose frames do not match the source entry by entry cannot be
// repaired: the run stops with the message naming the measure.
TEST_F(TargetProcessingTest, APasteWithAnotherEntryCountStopsTheRun) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Horns")
      .Layer(1, "c4/q d4/q e4/h | c4/h d4/h")
      .Staff("Horn 2")
      .Layer(1, "c4/q d4/q e4/h | c4/w")
      .Build();
  auto engine = Engine();
  EREGION region{};
  region.start = {0, 1, 1, 0};
  region.end = {0, 2, 2, kEndOfMeasure};
  engine->InitGroup(region);
  const EMUSICPOINT source{0, 1, 1, 0};
  const EMUSICPOINT target{0, 2, 1, kEndOfMeasure};
  EXPECT_TRUE(engine->RepairV2s(source, 1, target, 2));
  AnswerBox(u"OkBtn");
  EXPECT_FALSE(engine->RepairV2s(source, 2, target, 2));
  ASSERT_EQ(boxes_.size(), 1U);
  EXPECT_NE(boxes_[0].find(u"The error was detected in measure 2."), std::u16string::npos);
}

// Region 2 begins at beat 3 of measure 2. Horn 2 holds the music pasted
// from Horns over both regions; it is the lower part in region 1 and the
// upper one in region 2, so measure 2 is processed twice: up to beat 3 with
// region 1's settings, then with its own. When region 1 fed Horn 2 from
// another staff, the pasted music belongs to the wrong part there and
// nothing of it is kept.
TEST_F(TargetProcessingTest, ARegionStartingMidMeasureProcessesThatMeasureTwice) {
  struct Row {
    const char* name;
    int firstSource;  // Horn 2's source in region 1
    const char* measure2;
  } rows[] = {
      {"the same source: the part of each region", 1, "e4/h a4/h"},
      {"another source before: nothing of the first half", 2, "r/h a4/h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const char* music = "<c4 e4>/w | <e4 g4>/h <f4 a4>/h";
    testkit::ScoreBuilder().Measures(2).Staff("Horns").Layer(1, music).Staff("Horn 2").Layer(1, music).Build();
    kDistAlignDynamics.Slot(run_.OptionValues).Value = 0;
    auto engine = EngineOverGroup(2, 2);
    TRegionInfo first;
    first.StartMeasure = 1;
    first.EndMeasure = 2;
    first.EndEdu = 2048;
    first.LastTarget = 1;
    first.Source = {1, row.firstSource};
    first.Line = {0, row.firstSource == 1 ? 1 : 0};
    TRegionInfo second = first;
    second.StartMeasure = 2;
    second.StartEdu = 2048;
    second.EndEdu = kEndOfMeasure;
    second.Source = {1, 1};
    second.Line = {1, 0};
    engine->Regions = {first, second};
    engine->CurrentRegion = 1;
    engine->RunEnd = 1;
    engine->CurrentPart = 1;
    engine->Pasted = true;
    engine->SourcePoint = {0, 1, 2, 0};
    engine->TargetPoint = {0, 2, 2, kEndOfMeasure};
    ASSERT_TRUE(engine->ProcessTarget());
    EXPECT_EQ(testkit::MusicOf(2, 2), row.measure2);
    EXPECT_EQ(testkit::MusicOf(2, 1), "<c4 e4>/w") << "measure 1 is not this region's";
  }
}

// After the last region each target staff's dynamics are aligned phrase by
// phrase: measure 3 rests throughout, so measures 1-2 and 4-5 are aligned
// apart; with phrases off, the whole region as one (measure 3 alone is
// shorter than the restart after 4 empty measures). Staves before the
// targets are left alone.
TEST_F(TargetProcessingTest, TheFinalAlignmentAlignsEachTargetsPhrasesApart) {
  struct Row {
    const char* name;
    bool phrases;
    int targetOffset;
    bool apart;    // measures 1-2 and 4-5 aligned apart
    bool aligned;  // the staff's dynamics aligned at all
  } rows[] = {
      {"phrase by phrase", true, 0, true, true},
      {"the whole region", false, 0, false, true},
      {"a staff before the targets", true, 1, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder b;
    b.Measures(5).Staff("Horn 1").Layer(1, "c5/w | c5/w | r/w | c5/w | c5/w").Staff("Horn 2");
    const std::pair<int, int> dynamics[] = {{1, -200}, {2, -260}, {4, -180}, {5, -220}};
    int definition = 0;
    for (const auto& [measure, height] : dynamics) {
      b.TextExpression({.text = "p", .font = "Maestro", .size = 24, .category = 1, .placement = 2});
      b.Expression({.measure = measure, .staff = 1, .vOffset = height, .definition = ++definition});
    }
    b.Build();
    LoadDynamicsDefinitions();
    kDistAlignPhrases.Slot(run_.OptionValues).Value = row.phrases ? 1 : 0;
    auto engine = EngineOverGroup(2, 5);
    engine->TargetOffset = row.targetOffset;
    engine->MeasInfo[0].MeasureFlags = {0, 0, 7, 0, 0};
    engine->FinalAlign();
    const auto height = [](int measure) {
      const std::vector<EDTScoreExpression2009> found = Expressions(measure);
      return found.size() == 1 ? int{found[0].vOffset} : INT32_MIN;
    };
    if (!row.aligned) {
      EXPECT_EQ(std::vector<int>({height(1), height(2), height(4), height(5)}),
                std::vector<int>({-200, -260, -180, -220}));
      continue;
    }
    // Aligned to the farthest of each group.
    EXPECT_EQ(height(1), -260);
    EXPECT_EQ(height(2), -260);
    EXPECT_EQ(height(4), row.apart ? -220 : -260);
    EXPECT_EQ(height(5), row.apart ? -220 : -260);
  }
}

// Both target staves hold dynamics in the same measures; the first is
// aligned in two phrases, the second as one. Each staff's dynamics end
// where its own alignment puts them, whichever staff was aligned first.
TEST_F(TargetProcessingTest, TheFinalAlignmentAlignsEveryTargetStaffByItsOwnPhrases) {
  testkit::ScoreBuilder b;
  b.Measures(5)
      .Staff("Horn 1")
      .Layer(1, "c5/w | c5/w | r/w | c5/w | c5/w")
      .Staff("Horn 2")
      .Layer(1, "c4/w | c4/w | c4/w | c4/w | c4/w");
  const std::pair<int, int> heights[2][4] = {{{1, -200}, {2, -260}, {4, -180}, {5, -220}},
                                             {{1, -150}, {2, -170}, {4, -300}, {5, -160}}};
  int definition = 0;
  for (int staff = 1; staff <= 2; ++staff)
    for (const auto& [measure, height] : heights[staff - 1]) {
      b.TextExpression({.text = "p", .font = "Maestro", .size = 24, .category = 1, .placement = 2});
      b.Expression({.measure = measure, .staff = staff, .vOffset = height, .definition = ++definition});
    }
  b.Build();
  LoadDynamicsDefinitions();
  auto engine = EngineOverGroup(2, 5);
  engine->MeasInfo[0].MeasureFlags = {0, 0, 7, 0, 0};
  engine->MeasInfo[1].MeasureFlags = {0, 0, 0, 0, 0};
  engine->FinalAlign();
  const auto height = [](int measure, int staff) {
    for (const EDTScoreExpression2009& e : Expressions(measure))
      if (e.staff == staff) return int{e.vOffset};
    return INT32_MIN;
  };
  std::vector<int> first;
  std::vector<int> second;
  for (const int measure : {1, 2, 4, 5}) {
    first.push_back(height(measure, 1));
    second.push_back(height(measure, 2));
  }
  EXPECT_EQ(first, std::vector<int>({-260, -260, -220, -220}));
  EXPECT_EQ(second, std::vector<int>({-300, -300, -300, -300}));
}

// A step that processes its targets in place reads the measures' smart
// shapes and measure expressions for the first target and takes what it
// found empty for the others and the final alignment. The next step reads
// them again: Finale acts between steps. Here a hairpin and two dynamics
// come between two steps over the same two measures, and the second step
// caches the hairpin and aligns the dynamics.
TEST_F(TargetProcessingTest, AStepTakesEmptyMeasuresOnceAndTheNextStepReadsThemAgain) {
  testkit::ScoreBuilder b;
  b.Measures(2).Staff("Horn 1").Layer(1, "c5/w | c5/w").Staff("Horn 2").Layer(1, "c4/w | c4/w");
  b.TextExpression({.text = "p", .font = "Maestro", .size = 24, .category = 1, .placement = 2});
  b.Build();
  LoadDynamicsDefinitions();
  auto engine = EngineOverGroup(2, 2);
  engine->SourceCount = engine->StaffCount;
  TRegionInfo region;
  region.StartMeasure = 1;
  region.EndMeasure = 2;
  region.LastTarget = 1;
  region.Source[0] = 1;
  region.Source[1] = 2;
  FinaleFileChanged(engine->Document);
  // One step from the last target of the region to the end of the run.
  const auto step = [&] {
    engine->Regions = {region};
    engine->CurrentRegion = 0;
    engine->CurrentPart = 1;
    engine->ProcessPending = true;
    engine->GroupIndex = 0;
    for (TPartMeasInfo& info : engine->MeasInfo) info.MeasureFlags.clear();
    return engine->NextStep();
  };

  ReplacedExport counting("FX_LoadEData", &CountingLoadEData);
  RealLoadEData() = counting.Original<PFX_LoadEData>();
  ShapeAssignmentReads() = 0;
  EXPECT_FALSE(step()) << "the run ends after its last region";
  EXPECT_EQ(ShapeAssignmentReads(), 2) << "measures 1 and 2 once, not once per target and again at the end";
  EXPECT_EQ(SmS.Count(), 0);

  EDTSmartShapeNative hairpin{};
  hairpin.type = kShapeDecrescendo;
  hairpin.start.endPoint = {1, 1, 0};
  hairpin.end.endPoint = {1, 2, 1024};
  int number = 65535;
  ASSERT_TRUE(fx_createsmartshape(number, hairpin));
  CreateMeasureAssignmentRecordsAndCenterShapes(hairpin, number);
  for (const auto& [measure, height] : {std::pair{1, -200}, std::pair{2, -260}}) {
    EDTMeasureSpec2014 spec{};
    ASSERT_TRUE(fx_loadmeasurespec(static_cast<short>(measure), spec));
    spec.flags |= kMeasureHasExpressions;
    ASSERT_TRUE(fx_savemeasurespec(static_cast<short>(measure), spec));
    EDTScoreExpressionWrap dynamic{};
    dynamic.setdynumber(1);
    dynamic.staff = 1;
    dynamic.flags = kExprOneStaff;
    dynamic.vOffset = static_cast<int16_t>(height);
    int inci = -1;
    ASSERT_TRUE(dynamic.fxcreate(measure, inci));
  }
  EXPECT_FALSE(step());
  counting.Restore();
  EXPECT_EQ(SmS.Count(), 1) << "the hairpin made between the steps";
  const std::vector<EDTScoreExpression2009> first = Expressions(1);
  const std::vector<EDTScoreExpression2009> second = Expressions(2);
  ASSERT_EQ(first.size(), 1U);
  ASSERT_EQ(second.size(), 1U);
  EXPECT_EQ(first[0].vOffset, second[0].vOffset) << "the dynamics made between the steps are aligned";
}

}  // namespace
