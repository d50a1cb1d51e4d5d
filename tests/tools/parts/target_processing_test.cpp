// What a distribution target keeps: the note of each chord size by its line
// among the parts of its source, single notes, and where the phrases its
// dynamics are aligned in end.
#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "message_box_driver.h"
#include "tools/parts/part_distribution.h"
#include "tools/parts/process_parts.h"

namespace {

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

}  // namespace
