// The region walker through a recording subclass: what it visits and in which
// order (page chunk, slot, measure, layer, entry), the words of position
// flags each entry and measure gets, the successor handed with each entry,
// progress and cancel, and the regions that walk nothing.
#include "tools/lyrics/region_walker.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

namespace fs = finale_standin;

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

// Logs every call: "start", "m<measure>/<slot>:<flags>" at a measure's first
// layer, "e<entry>:<flags>><next>" per entry, "finish".
class Recorder : public CRegionEnum {
 public:
  bool refuse = false;
  std::vector<std::string> log;
  int layersStarted = 0;
  int layersEnded = 0;

 protected:
  void ProcessEntry(const EXENTRY& entry, const TEntryFlags& flags, const EXENTRY* next) override {
    log.push_back("e" + std::to_string(entry.entryNumber) + ":" + Hex(flags.Value()) + ">" +
                  std::to_string(next != nullptr ? next->entryNumber : 0));
  }
  void StartMeasure(const TEntryFlags& flags) override {
    ++layersStarted;
    if (curLayer() == 0)
      log.push_back("m" + std::to_string(curMeas()) + "/" + std::to_string(curSlotNum()) + ":" + Hex(flags.Value()));
  }
  void EndMeasure(const TEntryFlags&) override { ++layersEnded; }
  bool Start() override {
    log.push_back("start");
    return !refuse;
  }
  int Finish() override {
    log.push_back("finish");
    return 0x10007;
  }
};

EREGION Region(int firstMeasure, int32_t from, int lastMeasure, int32_t to, int firstSlot, int lastSlot) {
  EREGION region{};
  region.start = {0, static_cast<int16_t>(firstSlot), static_cast<int16_t>(firstMeasure), from};
  region.end = {0, static_cast<int16_t>(lastSlot), static_cast<int16_t>(lastMeasure), to};
  return region;
}

class RegionWalkerTest : public EngineTest {
 protected:
  // Twelve measures of 240 EVPU, two to a system and two systems to a page
  // (pages: 1-4, 5-8, 9-12); staff 1 holds four quarters a measure (entries
  // 4m-3 .. 4m), staff 2 nothing.
  void SetUp() override {
    EngineTest::SetUp();
    fs::SetLayoutGeometry({480, 2});
    std::string music;
    for (int m = 1; m <= 12; ++m) music += std::string(m > 1 ? " | " : "") + "c4/q d4/q e4/q f4/q";
    testkit::ScoreBuilder().Measures(12).Staff("Soprano").Layer(1, music).Staff("Alto").Build();
    FX_UpdateLayout(0, 0, kVersionCurrent);
  }
};

TEST_F(RegionWalkerTest, EachWalkVisitsItsEntriesWithTheirFlagsAndSuccessors) {
  struct Row {
    const char* what;
    EREGION region;
    std::vector<std::string> log;
  } rows[] = {
      {"one measure, beats 2 and 3: both region flags on the measure, the first entry passed starts the region "
       "though the frame has one before it",
       Region(2, 1024, 2, 2048, 1, 1),
       {"start", "m2/0:3200", "e6:3204>7", "e7:3208>8", "finish"}},
      {"the last entry of a frame is passed without a successor; the first of a system's first measure carries "
       "0x0100, of a page's first system 0x0400",
       Region(5, 3072, 6, 0, 1, 1),
       {"start", "m5/0:1500", "e20:1506>0", "m6/0:2200", "e21:2209>22", "finish"}},
      {"an empty frame: its measure is started and ended, no entry passed",
       Region(1, 0, 1, kEndOfMeasure, 2, 2),
       {"start", "m1/0:3500", "finish"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Recorder walker;
    EXPECT_EQ(walker.Enumerate(&row.region), 7) << "the low 16 bits of Finish";
    EXPECT_EQ(walker.log, row.log);
    EXPECT_EQ(walker.layersStarted, walker.layersEnded);
  }
}

// Three pages: each chunk runs over all slots before the next; the last
// measure of every page, the last page included, ends its system and page.
TEST_F(RegionWalkerTest, ARegionOverThreePagesIsWalkedChunkByChunkOverAllItsSlots) {
  Recorder walker;
  const EREGION region = Region(3, 0, 9, kEndOfMeasure, 1, 2);
  walker.Enumerate(&region);
  std::vector<std::string> measures;
  for (const std::string& line : walker.log)
    if (line[0] == 'm') measures.push_back(line);
  EXPECT_EQ(measures, (std::vector<std::string>{"m3/0:1100", "m4/0:a00", "m3/1:1100", "m4/1:a00",
                                                 "m5/0:500", "m6/0:200", "m7/0:100", "m8/0:a00",
                                                 "m5/1:500", "m6/1:200", "m7/1:100", "m8/1:a00",
                                                 "m9/0:2500", "m9/1:2500"}));
  EXPECT_EQ(walker.layersStarted, 14 * 4) << "layers 0 to 3 of every measure and slot";
  ASSERT_EQ(fs::MassEdits().size(), 1u);
  EXPECT_EQ(fs::MassEdits()[0].steps, 2 * 7);
  EXPECT_EQ(fs::MassEdits()[0].progress, 2 * 7);
  EXPECT_FALSE(fs::MassEdits()[0].endedCancelled);
}

TEST_F(RegionWalkerTest, ACancelStopsAtOnceAndFinishStillRuns) {
  fs::CancelMassEditAtProgressCall(2);
  Recorder walker;
  const EREGION region = Region(1, 0, 3, kEndOfMeasure, 1, 1);
  EXPECT_EQ(walker.Enumerate(&region), 7);
  EXPECT_EQ(walker.log, (std::vector<std::string>{"start", "m1/0:1500", "e1:1505>2", "e2:1500>3", "e3:1500>4",
                                                   "e4:1502>0", "finish"}));
  ASSERT_EQ(fs::MassEdits().size(), 1u);
  EXPECT_TRUE(fs::MassEdits()[0].endedCancelled);
}

// A refused start opens nothing; a region whose end lies before its start
// (slots or measures) walks nothing but still starts and finishes, and ends.
TEST_F(RegionWalkerTest, ARefusedStartOrAnEmptyRegionWalksNothing) {
  Recorder refused;
  refused.refuse = true;
  const EREGION region = Region(1, 0, 2, kEndOfMeasure, 1, 1);
  EXPECT_EQ(refused.Enumerate(&region), 0);
  EXPECT_EQ(refused.log, std::vector<std::string>{"start"});
  EXPECT_TRUE(fs::MassEdits().empty());

  for (const EREGION& empty : {Region(1, 0, 2, kEndOfMeasure, 2, 1), Region(3, 0, 2, kEndOfMeasure, 1, 1)}) {
    Recorder walker;
    EXPECT_EQ(walker.Enumerate(&empty), 7);
    EXPECT_EQ(walker.log, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(walker.layersStarted, 0);
  }
}

TEST(EntryFlags, TestsAreTrueWhenEveryBitOfTheirMaskIsSet) {
  struct Row {
    uint32_t value;
    bool firstSys, lastMeas, lastReg, firstRegMeas, lastRegMeas;
  } rows[] = {
      {0x0101, true, false, false, false, false},
      {0x0001, false, false, false, false, false},
      {0x0100, false, false, false, false, false},
      {0x000A, false, true, true, false, false},
      {0x3000, false, false, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    const TEntryFlags flags(row.value);
    EXPECT_EQ(flags.FirstSysEntry(), row.firstSys);
    EXPECT_EQ(flags.LastMeasEntry(), row.lastMeas);
    EXPECT_EQ(flags.LastRegEntry(), row.lastReg);
    EXPECT_EQ(flags.FirstRegMeas(), row.firstRegMeas);
    EXPECT_EQ(flags.LastRegMeas(), row.lastRegMeas);
  }
}

}  // namespace
