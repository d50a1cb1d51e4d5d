// Recording a run's reads and writes (finale_run_recording.h): each piece
// once in the order first reached, every call counted, nothing while off.
#include <finale_run_recording.h>

#include "finale_test_support.h"

namespace {

using namespace finale_standin;

struct Calls {
  PFX_LoadTGF load = RequiredHostFunction<PFX_LoadTGF>("FX_LoadTGF");
  PFX_SaveTGF save = RequiredHostFunction<PFX_SaveTGF>("FX_SaveTGF");
  PFX_FreeTGF free = RequiredHostFunction<PFX_FreeTGF>("FX_FreeTGF");
  PFX_LoadEData loadData = RequiredHostFunction<PFX_LoadEData>("FX_LoadEData");
  PFX_SaveEData saveData = RequiredHostFunction<PFX_SaveEData>("FX_SaveEData");
  PFX_CreateEData createData = RequiredHostFunction<PFX_CreateEData>("FX_CreateEData");
  PFX_DeleteEData deleteData = RequiredHostFunction<PFX_DeleteEData>("FX_DeleteEData");
  PFX_NextEData nextData = RequiredHostFunction<PFX_NextEData>("FX_NextEData");
  PFX_ExecuteMenuItem menu = RequiredHostFunction<PFX_ExecuteMenuItem>("FX_ExecuteMenuItem");
};

class RunRecordingTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    MakeScore(3, 2);
    SetCell(1, 1, 0, {MakeEntry(1024, {MakeNote(0)})});
    SetCell(2, 2, 0, {MakeEntry(1024, {MakeNote(2)})});
  }
  // Loads the frame of (slot, measure, layer 0), saves it when asked, frees it.
  void Frame(int16_t slot, int16_t measure, bool save = false) {
    EXTGF2005a* frame = fx.load(0, slot, measure, 0, 1, kVersionCurrent);
    ASSERT_NE(frame, nullptr);
    if (save) {
      ASSERT_TRUE(fx.save(frame, kVersionCurrent));
    }
    fx.free(frame, kVersionCurrent);
  }
  Calls fx;
};

TEST_F(RunRecordingTest, NotesEachFrameAndCellOnceInTheOrderFirstReached) {
  StartRecordingRun();
  Frame(2, 2);
  Frame(1, 1, true);
  Frame(2, 2, true);
  Frame(1, 1, true);
  const RunRecording run = StopRecordingRun();
  ASSERT_EQ(run.frames.size(), 2u);
  EXPECT_EQ(run.frames[0].staff, 2);
  EXPECT_EQ(run.frames[0].measure, 2);
  EXPECT_EQ(run.frames[1].staff, 1);
  EXPECT_EQ(run.frames[1].slot, 1);
  ASSERT_EQ(run.savedCells.size(), 2u);
  EXPECT_EQ(run.savedCells[0].staff, 1);
  EXPECT_EQ(run.savedCells[1].staff, 2);
  EXPECT_EQ(run.frameLoads, 4);
  EXPECT_EQ(run.frameSaves, 3);
}

TEST_F(RunRecordingTest, NotesRecordsReadFoundByWalkingAndMissed) {
  const std::vector<uint8_t> body(8, 1);
  PutRecord(kTagMeasureLock, OtherKey(2), body);
  PutRecord(kTagMeasureLock, OtherKey(3), body);
  StartRecordingRun();
  std::vector<uint8_t> buffer(8);
  uint32_t size = 8;
  EXPECT_TRUE(fx.loadData(kTagMeasureLock, K(OtherKey(2)), buffer.data(), &size, kVersionCurrent));
  size = 0;
  EXPECT_TRUE(fx.loadData(kTagMeasureLock, K(OtherKey(2)), nullptr, &size, kVersionCurrent));  // the same record
  EDataID key = OtherKey(2);
  size = 8;
  EXPECT_TRUE(fx.nextData(kTagMeasureLock, &key, buffer.data(), &size, kVersionCurrent));  // finds 3
  EXPECT_FALSE(fx.nextData(kTagMeasureLock, &key, buffer.data(), &size, kVersionCurrent));  // none after 3
  size = 8;
  EXPECT_FALSE(fx.loadData(kTagMeasureLock, K(OtherKey(9)), buffer.data(), &size, kVersionCurrent));
  const RunRecording run = StopRecordingRun();
  ASSERT_EQ(run.records.size(), 4u);
  struct Row {
    uint16_t cmper;
    uint32_t capacity;
    bool missed;
  };
  const Row expected[] = {{2, 8, false}, {3, 8, false}, {3, 8, true}, {9, 8, false}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.records[i].tag, kTagMeasureLock);
    EXPECT_EQ(run.records[i].key.other.cmper, expected[i].cmper);
    EXPECT_EQ(run.records[i].capacity, expected[i].capacity);
    EXPECT_EQ(run.records[i].missed, expected[i].missed);
  }
  EXPECT_EQ(run.recordReads, 5);
}

TEST_F(RunRecordingTest, NotesRecordsWrittenAtTheKeysTheyGot) {
  const std::vector<uint8_t> body(8, 1);
  PutRecord(kTagMeasureLock, OtherKey(1), body);
  StartRecordingRun();
  EXPECT_TRUE(fx.saveData(kTagMeasureLock, K(OtherKey(1)), body.data(), 8, kVersionCurrent));
  EXPECT_TRUE(fx.saveData(kTagMeasureLock, K(OtherKey(1)), body.data(), 8, kVersionCurrent));
  EDataID made = OtherKey(0xFFFF);
  EXPECT_TRUE(fx.createData(kTagMeasureLock, &made, body.data(), 8, kVersionCurrent));
  EXPECT_TRUE(fx.deleteData(kTagMeasureLock, K(OtherKey(1)), kVersionCurrent));
  EXPECT_FALSE(fx.deleteData(kTagMeasureLock, K(OtherKey(7)), kVersionCurrent));  // none there: not a write
  const RunRecording run = StopRecordingRun();
  ASSERT_EQ(run.writtenRecords.size(), 2u);
  EXPECT_EQ(run.writtenRecords[0].key.other.cmper, 1);
  EXPECT_EQ(run.writtenRecords[1].key.other.cmper, made.other.cmper);
  EXPECT_EQ(run.recordWrites, 4);
}

TEST_F(RunRecordingTest, NothingIsNotedWhileOffOrAfterTheRecordingEnds) {
  Frame(1, 1);
  StartRecordingRun();
  Frame(1, 1);
  EXPECT_EQ(StopRecordingRun().frameLoads, 1);
  Frame(1, 1);
  const RunRecording none = StopRecordingRun();
  EXPECT_EQ(none.frameLoads, 0);
  EXPECT_TRUE(none.frames.empty());
}

TEST_F(RunRecordingTest, ResetEndsTheRecording) {
  StartRecordingRun();
  Reset();
  MakeScore(1, 1);
  Frame(1, 1);
  EXPECT_EQ(StopRecordingRun().frameLoads, 0);
}

}  // namespace

// A run that hands the document to Finale's spacing between two walks: the
// recording is cut there, each piece noting its own frames once, and the
// receiver's own look at the document is not noted.
TEST_F(RunRecordingTest, CutsWhereTheRunHandsTheDocumentToACommandThatChangesIt) {
  std::vector<RunRecording> pieces;
  StartRecordingRun([&](RunRecording piece) {
    Frame(2, 2);  // the receiver's look: not part of the run
    pieces.push_back(std::move(piece));
  });
  Frame(1, 1, true);
  Frame(2, 2);
  fx.menu(33005, kVersionCurrent);  // the Selection tool: no cut
  fx.menu(33000, kVersionCurrent);  // the layout update: cut
  fx.menu(12106, kVersionCurrent);  // the respacing: cut, nothing in between
  Frame(1, 1, true);
  Frame(1, 1);
  pieces.push_back(StopRecordingRun());
  ASSERT_EQ(pieces.size(), 3u);
  ASSERT_EQ(pieces[0].frames.size(), 2u);
  EXPECT_EQ(pieces[0].frames[0].staff, 1);
  EXPECT_EQ(pieces[0].frames[1].staff, 2);
  EXPECT_EQ(pieces[0].frameLoads, 2);
  EXPECT_EQ(pieces[0].savedCells.size(), 1u);
  EXPECT_TRUE(pieces[1].frames.empty());
  EXPECT_EQ(pieces[1].frameLoads, 0);
  ASSERT_EQ(pieces[2].frames.size(), 1u);
  EXPECT_EQ(pieces[2].frames[0].staff, 1);
  EXPECT_EQ(pieces[2].frameLoads, 2);
  ASSERT_EQ(pieces[2].savedCells.size(), 1u);
  EXPECT_EQ(pieces[2].frameSaves, 1);
  EXPECT_EQ(ExecutedMenuItems(), (std::vector<int32_t>{33005, 33000, 12106}));
}

TEST_F(RunRecordingTest, OnlyTheCommandsThatChangeTheDocumentCutAndOnlyWithAReceiver) {
  struct Row {
    int32_t command;
    bool cuts;
  };
  const Row rows[] = {{33017, true},  {33000, true},  {12106, true},  {16028, true},
                      {16021, true},  {33005, false}, {10601, false}, {10602, false}, {33019, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    int cuts = 0;
    StartRecordingRun([&cuts](const RunRecording&) { ++cuts; });
    Frame(1, 1);
    fx.menu(row.command, kVersionCurrent);
    Frame(1, 1);
    const RunRecording last = StopRecordingRun();
    EXPECT_EQ(cuts, row.cuts ? 1 : 0);
    EXPECT_EQ(last.frameLoads, row.cuts ? 1 : 2);
    StartRecordingRun();  // no receiver: the run is recorded whole
    Frame(1, 1);
    fx.menu(row.command, kVersionCurrent);
    Frame(1, 1);
    EXPECT_EQ(StopRecordingRun().frameLoads, 2);
  }
}
